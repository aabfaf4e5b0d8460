// The Front Panel tab's views: panels, current limit, board types, accessibility and look.

#include "KelvraWidgets/ExpandingLabel.h"
#include "KelvraWidgets/FixedLabel.h"
#include "KelvraWidgets/OSRComboBox.h"
#include "KelvraWidgets/OutputLCD.h"
#include "KelvraWidgets/RGIconToggleButton.h"
#include "KelvraWidgets/RangeComboBox.h"
#include "KelvraWidgets/Themes.h"
#include "KelvraWidgets/VoltSpinBox.h"
#include "support/WidgetText.h"
#include "views/front_panel/ComplianceLabel.h"
#include "views/front_panel/ControlPanelView.h"
#include "views/front_panel/CurrentLimitSpinBox.h"
#include "views/front_panel/SmuPanelView.h"
#include "views/front_panel/VsensePanelView.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

using widgettext::entries;

namespace {

// Greek small mu, which the range and limit texts use; displaysFillReadingTexts passes the
// separate micro sign U+00B5 as a unit and expects it back as given.
const QString micro = QStringLiteral("\u03BC");

// The display was given the text (its value is the number the text reads as, 0 for
// "--.---") and names it for assistive tools.
bool lcdShows(OutputLCD* lcd, const QString& text)
{
    bool isNumber = false;
    const double number = text.toDouble(&isNumber);
    if (lcd->accessibleName() != text || lcd->value() != (isNumber ? number : 0.0)) {
        qWarning() << "the display shows" << lcd->accessibleName() << lcd->value() << "instead of" << text;
        return false;
    }
    return true;
}

// Start-up properties for one unit. Firmware and board default to "2.4.1" and "full", which the
// tests show giving the newer range names and both channel pairs enabled; callers vary only these
// two.
models::SmuProperties properties(const QString& firmware = QStringLiteral("2.4.1"),
                                 const QString& board = QStringLiteral("full"))
{
    models::SmuProperties p;
    p.board_type = board;
    p.smu_info = {QStringLiteral("1.2.0"), firmware, QStringLiteral("02:4B:00:00:04:D2")};
    p.smu1 = {false, 1.5, 2, 6, 10.0, 0.0225};
    p.smu2 = {false, -2.0, 3, 9, 5.0, 0.001};
    p.vs1 = {false, 3};
    p.vs2 = {false, 8};
    return p;
}

}  // namespace

class TestFrontPanel : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests: loads the font and the light theme that the look and layout
    // checks assume; layoutFits switches theme and puts the light one back.
    void initTestCase()
    {
        addOpenSans();
        applyLightTheme(*qApp);
    }

    // Qt style sheet type selectors match the meta-object class name, so each view class must
    // report its own name and not its base class's.
    void classNamesForTheStylesheets()
    {
        ControlPanelView view;
        QCOMPARE(view.metaObject()->className(), "ControlPanelView");
        QCOMPARE(view.smu_1_view->metaObject()->className(), "SmuPanelView");
        QCOMPARE(view.vsense_1_view->metaObject()->className(), "VsensePanelView");
        QCOMPARE(view.smu_1_view->compliance_label->metaObject()->className(), "ComplianceLabel");
        QCOMPARE(view.smu_1_view->current_limit_spinbox->metaObject()->className(), "CurrentLimitSpinBox");
    }

    // A fresh view is disabled and every panel idle: power off, zero volts, the first and largest
    // current range with its limit at that range's top of 225.00 mA, the 4096 sample rate, no
    // compliance text and placeholder displays.
    void startsDisabledAndIdle()
    {
        ControlPanelView view;
        QVERIFY(!view.isEnabled());
        QCOMPARE(view.board_type, QStringLiteral("full"));
        for (SmuPanelView* panel : {view.smu_1_view, view.smu_2_view}) {
            QCOMPARE(panel->smu_label->text(), QStringLiteral("SMU %1").arg(panel->smu_number));
            QVERIFY(!panel->power_button->isChecked());
            QCOMPARE(panel->voltage_spinbox->text(), QStringLiteral("0.000 V"));
            QCOMPARE(panel->volt_limit_spinbox->text(), QStringLiteral("0.000 V"));
            QCOMPARE(panel->current_limit_spinbox->text(), QStringLiteral("225.00 mA"));
            QCOMPARE(entries(panel->i_range_box), QStringList({"200 mA", "20 mA", "2000 " + micro + "A",
                                                               "200 " + micro + "A", "20 " + micro + "A"}));
            QCOMPARE(panel->i_range_box->currentIndex(), 0);
            QCOMPARE(panel->osr_box->currentText(), QStringLiteral("4096"));
            QVERIFY(panel->compliance_label->text().isEmpty());
            QVERIFY(lcdShows(panel->voltage_lcd, "--.---"));
            QVERIFY(lcdShows(panel->current_lcd, "--.---"));
            QCOMPARE(panel->voltage_unit->text(), QStringLiteral("V"));
            QCOMPARE(panel->current_unit->text(), QStringLiteral("A"));
            QCOMPARE(panel->power_button->toolTip(), QStringLiteral("Turn SMU %1 on or off.").arg(panel->smu_number));
            QCOMPARE(panel->power_button->statusTip(), panel->power_button->toolTip());
            QCOMPARE(panel->current_limit_spinbox->statusTip(),
                     QStringLiteral("Set the maximum allowed current for SMU %1.").arg(panel->smu_number));
        }
        for (VsensePanelView* panel : {view.vsense_1_view, view.vsense_2_view}) {
            QCOMPARE(panel->vsense_label->text(), QStringLiteral("Vsense %1").arg(panel->vs_number));
            QVERIFY(!panel->power_button->isChecked());
            QCOMPARE(panel->osr_box->currentText(), QStringLiteral("4096"));
            QVERIFY(lcdShows(panel->voltage_lcd, "--.---"));
            QCOMPARE(panel->osr_box->toolTip(),
                     QStringLiteral("Set the sampling rate of Vsense %1.").arg(panel->vs_number));
        }
    }

    // One row per firmware generation and range position; only the first range differs between
    // them (a top of 225 against 165 mA). Each range's minimum, unit and decimals fix how finely
    // the limit can be set, e.g. the third range runs from 1.0 to 2250.0 μA in steps of 1 with one
    // decimal.
    void currentLimitBounds_data()
    {
        QTest::addColumn<bool>("newRanges");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");

        for (const bool newer : {true, false}) {
            const char* firmware = newer ? "newer" : "older";
            QTest::addRow("%s, 1st", firmware) << newer << 0 << " mA" << 2 << 0.1 << (newer ? 225.0 : 165.0);
            QTest::addRow("%s, 2nd", firmware) << newer << 1 << " mA" << 3 << 0.01 << 22.5;
            QTest::addRow("%s, 3rd", firmware) << newer << 2 << " " + micro + "A" << 1 << 1.0 << 2250.0;
            QTest::addRow("%s, 4th", firmware) << newer << 3 << " " + micro + "A" << 2 << 0.1 << 225.0;
            QTest::addRow("%s, 5th", firmware) << newer << 4 << " " + micro + "A" << 3 << 0.01 << 22.5;
        }
    }

    void currentLimitBounds()
    {
        QFETCH(bool, newRanges);
        QFETCH(int, position);
        QFETCH(QString, suffix);
        QFETCH(int, decimals);
        QFETCH(double, minimum);
        QFETCH(double, maximum);

        SmuPanelView panel(1);
        // setCurrentRanges switches the list between the newer and older names; the first entry
        // tells them apart, and the count stays five either way.
        panel.setCurrentRanges(newRanges);
        QCOMPARE(panel.i_range_box->itemText(0), newRanges ? QStringLiteral("200 mA") : QStringLiteral("150 mA"));
        QCOMPARE(panel.i_range_box->count(), 5);
        // Start from another range so that the change is a real one.
        panel.i_range_box->setCurrentIndex(position == 4 ? 0 : 4);
        // The index set just before is 4, or 0 when 4 is the target, because a fresh panel starts
        // at 0 and setting the index it already has would emit nothing.
        panel.i_range_box->setCurrentIndex(position);

        CurrentLimitSpinBox* limit = panel.current_limit_spinbox;
        QCOMPARE(limit->suffix(), suffix);
        QCOMPARE(limit->decimals(), decimals);
        QCOMPARE(limit->minimum(), minimum);
        QCOMPARE(limit->maximum(), maximum);
        QCOMPARE(limit->singleStep(), 1.0);
        // A range change moves the limit to the new range's top. displayedValue is in the suffix's
        // unit while value is in amps, so 22.5 shown in mA is 0.0225 A, and shown in μA is
        // 0.0000225 A. Only the milli suffix contains 'm', which picks the divisor.
        QCOMPARE(limit->displayedValue(), maximum);
        QCOMPARE(limit->value(), maximum / (suffix.contains('m') ? 1e3 : 1e6));
    }

    // Every range change announces the limit once, and what it announces is already in the
    // new range's unit: no receiver may read 22.5 as μA or miss 225 μA becoming 225 mA.
    void rangeChangeAnnouncesTheNewLimitOnce_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("20 mA to 2000 uA") << 1 << 2;
        QTest::newRow("2000 uA to 20 mA") << 2 << 1;
        QTest::newRow("200 uA to 200 mA") << 3 << 0;
        QTest::newRow("200 mA to 20 uA") << 0 << 4;
    }

    void rangeChangeAnnouncesTheNewLimitOnce()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        SmuPanelView panel(1);
        panel.i_range_box->setCurrentIndex(from);
        QList<double> announcedAmps;
        // Connected only after the starting range is set, so that just the change under test is
        // counted; each emission records the limit in amps at that moment.
        connect(panel.current_limit_spinbox, &QDoubleSpinBox::valueChanged, this,
                [&] { announcedAmps << panel.current_limit_spinbox->value(); });
        panel.i_range_box->setCurrentIndex(to);
        QCOMPARE(announcedAmps.size(), 1);
        // The tops of the five newer ranges in amps, by position. Going from 20 mA to 2000 μA must
        // announce 0.00225 A, and with exactly one emission no value in the old unit can slip out
        // first.
        const double fullScale[] = {0.225, 0.0225, 0.00225, 0.000225, 0.0000225};
        QCOMPARE(announcedAmps.first(), fullScale[to]);
    }

    void startUpProperties_data()
    {
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<int>("range");
        QTest::addColumn<double>("limit");
        QTest::addColumn<QString>("rangeText");
        QTest::addColumn<QString>("limitText");

        // Ranges are 1-based here: range 3 picks the third entry, 2000 μA, where a 1 mA limit
        // shows as 1000.0 μA with that range's one decimal. A 0.25 A limit on range 1 is held to
        // the top: 225.00 mA, or 165.00 mA on the older 150 mA range that firmware 2.3.9 gets, as
        // does a firmware text that is no version number.
        QTest::newRow("third range, 1 mA") << "2.4.1" << 3 << 0.001 << "2000 " + micro + "A"
                                           << "1000.0 " + micro + "A";
        QTest::newRow("third range, 2 mA") << "2.4.0" << 3 << 0.002 << "2000 " + micro + "A"
                                           << "2000.0 " + micro + "A";
        QTest::newRow("0.25 A on range 1") << "2.4.1" << 1 << 0.25 << "200 mA"
                                           << "225.00 mA";
        QTest::newRow("0.25 A on range 1, older firmware") << "2.3.9" << 1 << 0.25 << "150 mA"
                                                           << "165.00 mA";
        QTest::newRow("second range, 22.5 mA") << "2.4.1" << 2 << 0.0225 << "20 mA"
                                               << "22.500 mA";
        QTest::newRow("firmware not a version") << "unknown" << 1 << 0.2 << "150 mA"
                                                << "165.00 mA";
    }

    void startUpProperties()
    {
        QFETCH(QString, firmware);
        QFETCH(int, range);
        QFETCH(double, limit);
        QFETCH(QString, rangeText);
        QFETCH(QString, limitText);

        ControlPanelView view;
        models::SmuProperties unit = properties(firmware);
        unit.smu1.i_range = range;
        unit.smu1.i_limit = limit;
        // Applying the properties also enables the view and, since the board is full, the second
        // SMU.
        view.setStartUpProperties(unit);

        SmuPanelView* panel = view.smu_1_view;
        QCOMPARE(panel->i_range_box->currentText(), rangeText);
        QCOMPARE(panel->current_limit_spinbox->text(), limitText);
        QVERIFY(view.isEnabled());
        QVERIFY(view.smu_2_view->isEnabled());
    }

    void settingsRoundTrip()
    {
        ControlPanelView view;
        models::SmuProperties unit = properties();
        unit.smu1.enabled = true;
        unit.vs2.enabled = true;
        view.setStartUpProperties(unit);
        // getSettings must give back exactly what setStartUpProperties received, including the
        // enabled flags set above; the -2.0 V of the second SMU also reads "-2.000 V" in its
        // field.
        QCOMPARE(view.smu_1_view->getSettings(), unit.smu1);
        QCOMPARE(view.smu_2_view->getSettings(), unit.smu2);
        QCOMPARE(view.vsense_1_view->getSettings(), unit.vs1);
        QCOMPARE(view.vsense_2_view->getSettings(), unit.vs2);
        QCOMPARE(view.smu_2_view->voltage_spinbox->text(), QStringLiteral("-2.000 V"));
        QCOMPARE(view.vsense_2_view->osr_box->currentText(), QStringLiteral("16384"));

        // Out-of-bounds values are clamped to the fields.
        models::SmuChannelSettings wild{false, 25.0, 5, 9, -20.0, 1.0};
        // 25.0 V is clamped to 10.5 and -20.0 V to -10.5 in the voltage limit. Range 5 selects the
        // fifth range, 20 μA, and a 1.0 A limit is held to that range's 22.500 μA top.
        view.smu_1_view->setSettings(wild);
        QCOMPARE(view.smu_1_view->voltage_spinbox->value(), 10.5);
        QCOMPARE(view.smu_1_view->volt_limit_spinbox->value(), -10.5);
        QCOMPARE(view.smu_1_view->current_limit_spinbox->text(), QStringLiteral("22.500 ") + micro + "A");
    }

    // In these rows, trailing zeros pad a reading to six characters: 1.2 becomes 1.2000, 12.0
    // becomes 12.000 and 0.0 becomes 0.0000. -500.0 and -12.345 already have six or more
    // characters and come through as given.
    void displaysFillReadingTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1.2") << "1.2"
                             << "1.2000";
        QTest::newRow("-500.0") << "-500.0"
                                << "-500.0";
        QTest::newRow("12.0") << "12.0"
                              << "12.000";
        QTest::newRow("-12.345") << "-12.345"
                                 << "-12.345";
        QTest::newRow("0.0") << "0.0"
                             << "0.0000";
    }

    void displaysFillReadingTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        ControlPanelView view;
        view.resize(1055, 590);
        view.setEnabled(true);
        // Unit texts are shown as passed, whatever their prefix, and each display gets the same
        // reading text.
        view.smu_1_view->updateLcd(text, "mV", text, QStringLiteral("\u00B5A"));
        view.vsense_1_view->updateLcd(text, "kV");
        QVERIFY(lcdShows(view.smu_1_view->voltage_lcd, shown));
        QVERIFY(lcdShows(view.smu_1_view->current_lcd, shown));
        QVERIFY(lcdShows(view.vsense_1_view->voltage_lcd, shown));
        QCOMPARE(view.smu_1_view->voltage_unit->text(), QStringLiteral("mV"));
        QCOMPARE(view.smu_1_view->current_unit->text(), QStringLiteral("\u00B5A"));
        QCOMPARE(view.vsense_1_view->voltage_unit->text(), QStringLiteral("kV"));

        // resetLcd brings back the placeholder and the bare V and A units as well.
        view.smu_1_view->resetLcd();
        view.vsense_1_view->resetLcd();
        QVERIFY(lcdShows(view.smu_1_view->voltage_lcd, "--.---"));
        QCOMPARE(view.smu_1_view->current_unit->text(), QStringLiteral("A"));
        QCOMPARE(view.vsense_1_view->voltage_unit->text(), QStringLiteral("V"));
    }

    void complianceAndToggling()
    {
        SmuPanelView panel(2);
        panel.power_button->setChecked(true);
        panel.updateLcd("1.0", "V", "2.0", "mA");
        // The spies attach after the setup, so switching on above is not counted.
        QSignalSpy toggled(panel.power_button, &QAbstractButton::toggled);
        QSignalSpy clicked(panel.power_button, &QAbstractButton::clicked);

        // A compliance trip switches the button off in code: toggled fires once, the label reads
        // Overcurrent and both displays drop to the placeholder.
        panel.setCompliance(true);
        QCOMPARE(panel.compliance_label->text(), QStringLiteral("Overcurrent"));
        QVERIFY(!panel.power_button->isChecked());
        QVERIFY(lcdShows(panel.voltage_lcd, "--.---"));
        QVERIFY(lcdShows(panel.current_lcd, "--.---"));
        QCOMPARE(toggled.size(), 1);
        QCOMPARE(clicked.size(), 0);  // a trip is no user click: nothing is requested here

        // Switching on from the legend: the state, then a click without a checked state.
        panel.toggleSmu(true);
        QVERIFY(panel.power_button->isChecked());
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().first().toBool(), false);
        // Switching on also clears the compliance text.
        QVERIFY(panel.compliance_label->text().isEmpty());

        panel.setCompliance(true);
        // Switching off still emits a click but leaves the Overcurrent text; setCompliance(false)
        // then clears it.
        panel.toggleSmu(false);
        QCOMPARE(clicked.size(), 2);
        QCOMPARE(panel.compliance_label->text(), QStringLiteral("Overcurrent"));
        panel.setCompliance(false);
        QVERIFY(panel.compliance_label->text().isEmpty());

        VsensePanelView vsense(1);
        QSignalSpy vsenseClicked(vsense.power_button, &QAbstractButton::clicked);
        // toggleVsense behaves the same way for a Vsense panel: the button is checked and one
        // click is emitted.
        vsense.toggleVsense(true);
        QVERIFY(vsense.power_button->isChecked());
        QCOMPARE(vsenseClicked.size(), 1);
    }

    void mirrorOperationsOnlySet()
    {
        SmuPanelView panel(1);
        QSignalSpy voltage(panel.voltage_spinbox, &QDoubleSpinBox::valueChanged);
        QSignalSpy range(panel.i_range_box, &QComboBox::currentIndexChanged);
        // Repeating the same voltage or range emits one signal, not two. Here the range is a list
        // position: 3 is the fourth range, 200 μA, whose top of 225.00 μA becomes the limit.
        panel.changeVoltage(2.5);
        panel.changeVoltage(2.5);
        panel.changeIRange(3);
        panel.changeIRange(3);
        QCOMPARE(voltage.size(), 1);
        QCOMPARE(range.size(), 1);
        QCOMPARE(panel.current_limit_spinbox->text(), QStringLiteral("225.00 ") + micro + "A");
    }

    void disablingClearsEveryPanel()
    {
        ControlPanelView view;
        models::SmuProperties unit = properties();
        unit.smu1.enabled = true;
        unit.smu2.enabled = true;
        unit.vs1.enabled = true;
        unit.vs2.enabled = true;
        view.setStartUpProperties(unit);
        view.smu_1_view->updateLcd("1.0", "V", "1.0", "mA");
        view.vsense_2_view->updateLcd("3.3", "V");
        // Compliance is set once through setCompliance and once by writing the label directly;
        // disabling must clear both.
        view.smu_2_view->setCompliance(true);
        view.smu_1_view->compliance_label->setText("Overcurrent");

        // Disabling the whole view turns every power button off, clears the compliance text and
        // resets every display.
        view.setEnabled(false);
        QVERIFY(!view.isEnabled());
        for (SmuPanelView* panel : {view.smu_1_view, view.smu_2_view}) {
            QVERIFY(!panel->power_button->isChecked());
            QVERIFY(panel->compliance_label->text().isEmpty());
            QVERIFY(lcdShows(panel->voltage_lcd, "--.---"));
            QVERIFY(lcdShows(panel->current_lcd, "--.---"));
        }
        for (VsensePanelView* panel : {view.vsense_1_view, view.vsense_2_view}) {
            QVERIFY(!panel->power_button->isChecked());
            QVERIFY(lcdShows(panel->voltage_lcd, "--.---"));
        }
    }

    void halfBoardKeepsSecondChannelsDisabled()
    {
        ControlPanelView view;
        // A half board enables only the first SMU and the first Vsense panel. Re-enabling the view
        // after a disable keeps the second pair off, and a later full board enables them again.
        view.setStartUpProperties(properties("2.4.1", "half"));
        QCOMPARE(view.board_type, QStringLiteral("half"));
        QVERIFY(view.smu_1_view->isEnabled());
        QVERIFY(view.vsense_1_view->isEnabled());
        QVERIFY(!view.smu_2_view->isEnabled());
        QVERIFY(!view.vsense_2_view->isEnabled());

        view.setEnabled(false);
        view.setEnabled(true);
        QVERIFY(view.smu_1_view->isEnabled());
        QVERIFY(!view.smu_2_view->isEnabled());
        QVERIFY(!view.vsense_2_view->isEnabled());

        view.setStartUpProperties(properties("2.4.1", "full"));
        QVERIFY(view.smu_2_view->isEnabled());
        QVERIFY(view.vsense_2_view->isEnabled());
    }

    void updateThemeTintsThePowerButtons()
    {
        ControlPanelView view;
        // updateTheme hands the theme name to each of the four power buttons and gives them a tint
        // that is fixed per theme; the dark tint is checked on one button.
        view.updateTheme("light");
        for (RGIconToggleButton* button : {view.smu_1_view->power_button, view.smu_2_view->power_button,
                                           view.vsense_1_view->power_button, view.vsense_2_view->power_button}) {
            QCOMPARE(button->theme(), QStringLiteral("light"));
            QCOMPARE(button->tint(), QColor("#A5113F"));
        }
        view.updateTheme("dark");
        QCOMPARE(view.vsense_2_view->power_button->tint(), QColor("#C3144B"));
    }

    // Every control is named for assistive tools and reached by Tab, in reading order
    // within each panel; the displays carry their text and say what they show.
    void reachableAndNamed()
    {
        ControlPanelView view;
        view.setStartUpProperties(properties());
        view.resize(1055, 590);
        view.show();
        // Shown and exposed, so that focus and Tab traversal work on a real window.
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QList<QWidget*> controls;
        // Counted are widgets that take Tab focus themselves and live in the view's window.
        // Children of spin boxes and combo boxes are skipped, since the box itself is the control.
        for (QWidget* widget : view.findChildren<QWidget*>()) {
            // A list's pop-up is a window of its own, reached through its list.
            if ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && widget->window() == &view &&
                !qobject_cast<QWidget*>(widget->parent())->inherits("QAbstractSpinBox") &&
                !qobject_cast<QWidget*>(widget->parent())->inherits("QComboBox")) {
                controls << widget;
                QVERIFY2(!widget->accessibleName().isEmpty(), widget->metaObject()->className());
            }
        }
        // Six controls in each SMU panel and two in each Vsense panel, sixteen in all.
        QCOMPARE(controls.size(), 2 * 6 + 2 * 2);

        QList<QWidget*> reached;
        view.smu_1_view->voltage_spinbox->setFocus();
        // Tab is pressed at most 40 times, so a focus loop that misses a control ends in a failed
        // count instead of hanging; each control is recorded on its first visit.
        for (int step = 0; step < 40 && reached.size() < controls.size(); ++step) {
            QWidget* focused = QApplication::focusWidget();
            if (controls.contains(focused) && !reached.contains(focused)) {
                reached << focused;
            }
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        QCOMPARE(reached.size(), controls.size());
        const QList<QWidget*> firstPanel{view.smu_1_view->voltage_spinbox,
                                         view.smu_1_view->i_range_box,
                                         view.smu_1_view->osr_box,
                                         view.smu_1_view->power_button,
                                         view.smu_1_view->volt_limit_spinbox,
                                         view.smu_1_view->current_limit_spinbox};
        QCOMPARE(reached.mid(0, 6), firstPanel);

        QCOMPARE(view.smu_1_view->voltage_spinbox->accessibleName(), QStringLiteral("Output Voltage"));
        QCOMPARE(view.smu_2_view->current_limit_spinbox->accessibleName(), QStringLiteral("Current Limit"));
        QCOMPARE(view.smu_2_view->current_limit_spinbox->accessibleDescription(),
                 QStringLiteral("Set the maximum allowed current for SMU 2."));
        QCOMPARE(view.smu_1_view->power_button->accessibleName(), QStringLiteral("Turn SMU 1 on or off."));
        QCOMPARE(view.vsense_2_view->osr_box->accessibleName(), QStringLiteral("Sampling Rate"));

        QCOMPARE(view.smu_1_view->voltage_lcd->accessibleDescription(), QStringLiteral("SMU 1 voltage"));
        QCOMPARE(view.smu_2_view->current_lcd->accessibleDescription(), QStringLiteral("SMU 2 current"));
        QCOMPARE(view.vsense_1_view->voltage_lcd->accessibleDescription(), QStringLiteral("Vsense 1 voltage"));
        // Display names follow the padded reading text: 1.5 is named 1.5000, and -12.345 stays as
        // it is.
        view.smu_1_view->updateLcd("1.5", "V", "-12.345", "mA");
        QCOMPARE(view.smu_1_view->voltage_lcd->accessibleName(), QStringLiteral("1.5000"));
        QCOMPARE(view.smu_1_view->current_lcd->accessibleName(), QStringLiteral("-12.345"));
    }

    // At the smallest tab page (the minimum window less its bars) and maximised, in both
    // themes, no control is squeezed below the size it needs and none overlaps another.
    void layoutFits_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QSize>("size");
        for (const char* theme : {"light", "dark"}) {
            QTest::addRow("%s, smallest", theme) << QString::fromLatin1(theme) << QSize(1055, 590);
            QTest::addRow("%s, maximised", theme) << QString::fromLatin1(theme) << QSize(1900, 940);
        }
    }

    void layoutFits()
    {
        QFETCH(QString, theme);
        QFETCH(QSize, size);
        // The theme goes both to the application and to the view.
        installTheme(*qApp, theme);
        ControlPanelView view;
        view.updateTheme(theme);
        view.setStartUpProperties(properties());
        view.resize(size);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        for (QFrame* panel : QList<QFrame*>{view.smu_1_view, view.smu_2_view, view.vsense_1_view, view.vsense_2_view}) {
            // Each panel must lie wholly inside the view, and each visible direct child wholly
            // inside its panel.
            QVERIFY(view.rect().contains(panel->geometry()));
            QList<QWidget*> children;
            for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (child->isVisible()) {
                    children << child;
                }
            }
            for (QWidget* child : children) {
                const QString name =
                    QString::fromLatin1(child->metaObject()->className()) + " in " + panel->metaObject()->className();
                QVERIFY2(panel->rect().contains(child->geometry()), qPrintable(name + " leaves its panel"));
                // A child counts as squeezed if it is narrower or lower than the larger of its
                // minimum size hint and its explicit minimum size.
                const QSize needed = child->minimumSizeHint().expandedTo(child->minimumSize());
                QVERIFY2(child->width() >= needed.width() && child->height() >= needed.height(),
                         qPrintable(name + " is squeezed"));
                // Every pair is compared in both directions; a child is skipped only against
                // itself.
                for (QWidget* other : children) {
                    QVERIFY2(other == child || !child->geometry().intersects(other->geometry()),
                             qPrintable(name + " overlaps " + other->metaObject()->className()));
                }
            }
        }
        // Restores the theme initTestCase set, so that later tests don't inherit the dark one.
        applyLightTheme(*qApp);
    }
};

QTEST_MAIN(TestFrontPanel)
#include "test_front_panel.moc"
