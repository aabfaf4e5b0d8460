/*
 * Exercises the IV-curve tab's Qt widgets: the composite view, the settings, button and selection
 * views, and the plot view with its log-current ticker and legend. Helpers in the anonymous
 * namespace build curve families from closed-form device models, switch the application theme, and
 * render a plot to an image for pixel comparisons. Each private slot runs as one Qt Test case, and
 * each `_data` slot feeds rows to the slot of the same name. Tests that need file or text dialogs
 * pass a shared `ScriptedDialogs` to the view. That object supplies the answer and records each
 * question in its `asked` list. Some tests change the application-wide theme and then switch it
 * back to light.
 */
#include "KelvraPlotWidgets/CustomisableLegend.h"
#include "KelvraPlotWidgets/FastLineCurve.h"
#include "KelvraPlotWidgets/LegendKeyItem.h"
#include "KelvraPlotWidgets/PlotContextMenu.h"
#include "KelvraPlotWidgets/RichLegendItem.h"
#include "KelvraPlotWidgets/SingleYPlot.h"
#include "KelvraWidgets/AutoSizeControlButton.h"
#include "KelvraWidgets/FamilyPalette.h"
#include "KelvraWidgets/OSRComboBox.h"
#include "KelvraWidgets/RangeComboBox.h"
#include "KelvraWidgets/Themes.h"
#include "KelvraWidgets/TimeSpinBox.h"
#include "KelvraWidgets/VoltSpinBox.h"
#include "support/ScriptedDialogs.h"
#include "support/WidgetText.h"
#include "views/iv_curve/IVCurveButtonView.h"
#include "views/iv_curve/IVCurveControlView.h"
#include "views/iv_curve/IVCurveLogTicker.h"
#include "views/iv_curve/IVCurvePlotView.h"
#include "views/iv_curve/IVCurveSelectionView.h"
#include "views/iv_curve/IVCurveSettingView.h"
#include "views/iv_curve/IVCurveUtilityView.h"
#include "views/iv_curve/IVCurveView.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using widgettext::entries;

namespace {

// Adds three curves to `plot` and returns their list entries (curve, label, colour) in order. The
// middle label, "Cell (2)", has parentheses, which the selection dialog test reads back unchanged.
IVCurveList threeCurves(IVCurvePlotView& plot)
{
    IVCurveList curves;
    for (const QString& label :
         {QStringLiteral("Measurement 1"), QStringLiteral("Cell (2)"), QStringLiteral("Measurement 3")}) {
        // The hue comes from how many curves are already in the list, giving hues 36, 72 and 108
        // for the three labels.
        const QColor colour = QColor::fromHsv(36 * (curves.size() + 1), 255, 200);
        curves << IVCurveListEntry{plot.addPlot(label, colour), label, colour};
    }
    return curves;
}

// A transistor's output curves: the drain swept from 0 to 5 V at gate voltages from 2.8 V up
// by 0.2 V, the drain current rising steeply and then flattening.
models::IVCurveMap outputCurve(double gate)
{
    models::IVCurveMap curve;
    // Overdrive is the gate voltage above 2.6 V. For example, gate 3.4 V gives 0.8, and the
    // smallest gate used, 2.8 V, gives 0.2.
    const double overdrive = gate - 2.6;
    // 51 points: drain 0.0 to 5.0 V in 0.1 V steps.
    for (int k = 0; k <= 50; ++k) {
        const double drain = 0.1 * k;
        // Below the knee the current follows 2·Vov·Vd − Vd². At Vd = Vov this equals Vov², close
        // to the saturated value. With Vov 0.8 the linear term is 0.64 and the saturated one is
        // 0.64 × 1.016, so the curve joins almost without a step.
        const double linear = 2.0 * overdrive * drain - drain * drain;
        const double saturated = overdrive * overdrive * (1.0 + 0.02 * drain);
        // Scaling by 0.5e-3 gives amps. Gate 3.4 V at drain 5 V gives 0.5e-3 × 0.64 × 1.1 =
        // 3.52e-4 A.
        curve.append(drain, 0.5e-3 * (drain < overdrive ? linear : saturated));
    }
    return curve;
}

// Its transfer curves: the gate swept from 0 to 3 V at drain voltages from 0.1 V up by 0.5 V,
// the gate's leakage as the curve and the drain current, recorded, as the dashed one.
models::IVCurveMap transferCurve(double drain)
{
    models::IVCurveMap curve;
    // 61 points: gate 0.00 to 3.00 V in 0.05 V steps.
    for (int k = 0; k <= 60; ++k) {
        const double gate = 0.05 * k;
        const double overdrive = gate - 0.8;
        // The current is exponential below the 0.8 V knee and equals 1e-9 exactly at it. At gate
        // 0, exp(−0.8/0.06) makes it about 1.6e-15 A, so this family spans many decades on the log
        // axis.
        const double below = 1e-9 * std::exp(overdrive / 0.06);
        // The 1e-9 offset makes the branch above the knee start where the exponential one ends, so
        // the curve has no jump at overdrive 0.
        const double above = 0.5e-3 * std::min(overdrive * overdrive, 2.0 * overdrive * drain) + 1e-9;
        // The primary curve, gate leakage, is 1e-10 + 2e-9·gate². It is never zero, so every point
        // survives the Log |I| view. At 3 V it reaches 1.81e-8 A.
        curve.append(gate, 1e-10 + 2e-9 * gate * gate);
        // The secondary series, drawn dashed, carries the drain current. It stays at or above 1e-9
        // once above the knee.
        curve.appendSecondary(drain, overdrive < 0.0 ? below : std::max(above, 1e-9));
    }
    return curve;
}

// Any name other than "dark" applies the light theme.
void applyTheme(const QString& theme)
{
    if (theme == QLatin1String("dark")) {
        applyDarkTheme(*qApp);
    } else {
        applyLightTheme(*qApp);
    }
}

QImage shot(SingleYPlot* plot)
{
    plot->replot(QCustomPlot::rpImmediateRefresh);
    return plot->toPixmap(plot->width(), plot->height(), 1.0).toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// Each private slot is one test case. A slot named X_data supplies the rows that QFETCH reads in
// slot X.
class TestIVCurveViews : public QObject {
    Q_OBJECT

private slots:
    // SMU 2 is selected on a full board, then the board becomes half and full again. The test
    // expects both sources listed but the selection back at index 0, not the earlier choice.
    void boardTypeDecidesTheVoltageSources()
    {
        IVCurveView view;
        QComboBox* sources = view.iv_curve_control->setting_view->voltage_source_box;
        view.setBoardType(QStringLiteral("full"));
        sources->setCurrentIndex(1);
        view.setBoardType(QStringLiteral("half"));
        QCOMPARE(entries(sources), QStringList{"SMU 1"});
        view.setBoardType(QStringLiteral("full"));
        QCOMPARE(entries(sources), (QStringList{"SMU 1", "SMU 2"}));
        QCOMPARE(sources->currentIndex(), 0);
        // The secondary voltage stays available on a half board.
        view.setBoardType(QStringLiteral("half"));
        QVERIFY(view.iv_curve_control->setting_view->secondary_v_spinbox->isEnabledTo(&view));
    }

    // Pins the codes `getSettings` reports for the combo box texts. "Autorange" at index 0 gives
    // range code 0, "20 μA" gives 5, OSR "2048" gives 5, and OSR code 9 shows as "32768".
    void settingsAreTheUnitsCodes()
    {
        IVCurveSettingView view;
        QCOMPARE(view.current_range_box->itemText(0), QStringLiteral("Autorange"));
        QCOMPARE(view.getSettings().current_range, 0);
        view.current_range_box->setCurrentText(QStringLiteral("20 \u03BCA"));
        QCOMPARE(view.getSettings().current_range, 5);
        view.osr_box->setCurrentText(QStringLiteral("2048"));
        QCOMPARE(view.getSettings().osr, 5);
        // The settle time takes 0 although its field type starts at 0.1 s.
        view.settle_time_spinbox->setValue(0.0);
        QCOMPARE(view.settle_time_spinbox->value(), 0.0);
        QCOMPARE(view.label_line_edit->placeholderText(), QStringLiteral("Optional"));
        QVERIFY(view.hysteresis_no->isChecked());

        // Every field is set to a non-default value so that a field `setSettings` skipped would
        // make the struct comparison below fail.
        models::IVCurveSettings settings;
        settings.current_range = 3;
        settings.osr = 9;
        settings.start_voltage = -2.5;
        settings.end_voltage = 2.5;
        settings.step_voltage = 0.125;
        settings.settle_time = 1.5;
        settings.hysteresis = true;
        settings.secondary_voltage = 0.75;
        // Combo index 1 is read back as voltage source 2, so the reported source is the index plus
        // one.
        view.voltage_source_box->setCurrentIndex(1);
        view.label_line_edit->setText(QStringLiteral("Kept"));
        view.setSettings(settings);
        models::IVCurveSettings shown = view.getSettings();
        // Voltage source and label are left alone.
        QCOMPARE(shown.voltage_source, 2);
        QCOMPARE(shown.plot_label, QStringLiteral("Kept"));
        // The two fields `setSettings` leaves alone are copied into the expected struct, so the
        // one comparison then covers all the rest.
        settings.voltage_source = 2;
        settings.plot_label = QStringLiteral("Kept");
        QCOMPARE(shown, settings);
        QCOMPARE(view.osr_box->currentText(), QStringLiteral("32768"));
    }

    void duringASweepOnlyCancelIsUsable()
    {
        IVCurveView view;
        // A new view starts disabled and has to be enabled before `enableUI` has a visible effect.
        QVERIFY(!view.isEnabled());
        view.setEnabled(true);
        // `enableUI(false)` is the running-sweep state: Start, the settings, the utility buttons
        // and the plot are disabled, while Stop stays usable.
        view.enableUI(false);
        IVCurveControlView* control = view.iv_curve_control;
        QVERIFY(!control->button_view->start_button->isEnabled());
        QVERIFY(control->button_view->stop_button->isEnabled());
        QVERIFY(!control->setting_view->isEnabled());
        QVERIFY(!control->utility_view->isEnabled());
        QVERIFY(!view.iv_curve_plot->isEnabled());
        view.enableUI(true);
        QVERIFY(control->button_view->start_button->isEnabled());
        QVERIFY(control->setting_view->isEnabled());
        QVERIFY(view.iv_curve_plot->isEnabled());
    }

    // Walks every visible child that can take focus. Each must have an accessible name and accept
    // Tab focus, and the count of such widgets must match the layout.
    void everyControlHasANameAndIsReachable()
    {
        IVCurveView view;
        view.setEnabled(true);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        int focusable = 0;
        for (QWidget* widget : view.findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->focusPolicy() == Qt::NoFocus) {
                continue;
            }
            // Parts of a spin box or combo box are named through their owner.
            if (qobject_cast<QLineEdit*>(widget) && qobject_cast<QAbstractSpinBox*>(widget->parentWidget())) {
                continue;
            }
            ++focusable;
            // The class name is the failure message, so a failing check points at the widget type.
            QVERIFY2(!widget->accessibleName().isEmpty(), widget->metaObject()->className());
            QVERIFY2(widget->focusPolicy() & Qt::TabFocus, widget->metaObject()->className());
        }
        // Start, Cancel, ten settings fields (hysteresis as two), the secondary voltage's Step
        // and the secondary current's box, four curve buttons, the plot. The secondary
        // start, end and step stay hidden until Step is ticked.
        QCOMPARE(focusable, 2 + 13 + 4 + 1);
        QCOMPARE(view.iv_curve_control->setting_view->step_v_spinbox->accessibleName(), QStringLiteral("Voltage Step"));
        QCOMPARE(view.iv_curve_control->setting_view->step_v_spinbox->toolTip(),
                 QStringLiteral("The voltage step to use between the start and end voltage."));
        QCOMPARE(view.iv_curve_control->utility_view->save_button->accessibleName(),
                 QStringLiteral("Select IV data to save to file."));
        QCOMPARE(view.iv_curve_control->utility_view->load_button->accessibleName(),
                 QStringLiteral("Load curves saved from this tab (Ctrl+O on the plot)."));
        QCOMPARE(view.iv_curve_plot->plot->accessibleName(), QStringLiteral("IV Curves"));
        // The plot menu's own entries say what they do too.
        for (QAction* action : view.iv_curve_plot->plot->contextMenu()->actions()) {
            // Separators, submenu holders and the view-all entry are exempt. Every other menu
            // action needs a tooltip that says more than its text.
            if (!action->isSeparator() && action->menu() == nullptr &&
                action != view.iv_curve_plot->plot->contextMenu()->viewAllAction()) {
                QVERIFY2(!action->toolTip().isEmpty() && action->toolTip() != action->text(),
                         qPrintable(action->text()));
            }
        }
        QCOMPARE(view.iv_curve_control->button_view->progress_bar->accessibleName(), QStringLiteral("Sweep progress"));
    }

    void progressShowsPointsOfPointsPlanned()
    {
        IVCurveButtonView buttons;
        buttons.show();
        // The progress bar stays hidden until a sweep reports progress.
        QVERIFY(!buttons.progress_bar->isVisible());
        buttons.showProgress(12, 101);
        QVERIFY(buttons.progress_bar->isVisible());
        // The text is "done of planned points", here 12 of 101.
        QCOMPARE(buttons.progress_bar->text(), QStringLiteral("12 of 101 points"));
        buttons.hideProgress();
        QVERIFY(!buttons.progress_bar->isVisible());
    }

    void selectionDialogs_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("accept");
        QTest::addColumn<bool>("single");
        // Type codes passed to the dialog: 0 delete, 1 save, 2 rename. Only rename selects a
        // single measurement and so has no Select All button.
        QTest::newRow("delete") << 0 << "Select Measurements to Delete"
                                << "Delete" << false;
        QTest::newRow("save") << 1 << "Select Measurements to Save"
                              << "Save" << false;
        QTest::newRow("rename") << 2 << "Select Measurement to Rename"
                                << "Rename" << true;
    }

    void selectionDialogs()
    {
        QFETCH(int, type);
        QFETCH(QString, title);
        QFETCH(QString, accept);
        QFETCH(bool, single);
        IVCurvePlotView plot;
        QWidget parent;
        // The dialog is parented to a stack widget, so it is destroyed with `parent` at the end of
        // the test.
        auto* dialog = new IVCurveSelectionView(&parent, threeCurves(plot), type);
        dialog->show();
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(dialog->accept_button->text(), accept);
        QVERIFY(dialog->isModal());
        QVERIFY(dialog->list_widget->alternatingRowColors());
        QCOMPARE(dialog->list_widget->count(), 3);
        QCOMPARE(dialog->list_widget->item(1)->text(), QStringLiteral("Cell (2)"));
        QCOMPARE(dialog->select_all_button->isVisible(), !single);
        if (!single) {
            // Left of the accept button.
            QVERIFY(dialog->select_all_button->x() < dialog->accept_button->x());
        }
        QSignalSpy messages(dialog, &IVCurveSelectionView::message_signal);
        QSignalSpy selected(dialog, &IVCurveSelectionView::selected_items);

        // Accepting with nothing selected emits one message and leaves the dialog open, so the
        // user can still pick.
        QTest::mouseClick(dialog->accept_button, Qt::LeftButton);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.constFirst().constFirst().toString(), QStringLiteral("No measurement selected."));
        QVERIFY(dialog->isVisible());

        // Clicks toggle entries in the multiple-selection dialogs; rename keeps one.
        const auto click = [dialog](int row) {
            QListWidget* list = dialog->list_widget;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        };
        // Row 2, then row 0. The multiple-selection dialogs keep both and emit them in list order.
        // Rename keeps only the last click, "Measurement 1".
        click(2);
        click(0);
        QTest::mouseClick(dialog->accept_button, Qt::LeftButton);
        QCOMPARE(selected.count(), 1);
        // The first signal argument is the list of selected labels.
        QCOMPARE(selected.constFirst().constFirst().toStringList(),
                 single ? QStringList{"Measurement 1"} : (QStringList{"Measurement 1", "Measurement 3"}));
        QVERIFY(!dialog->isVisible());
    }

    // A label of a hundred thousand characters: the list holds it whole, and the dialog
    // stays the size of a dialog.
    void aHugeLabelStaysInsideTheCurveList()
    {
        IVCurvePlotView plot;
        const QString huge = QStringLiteral("Long ") + QString(100000, QLatin1Char('L'));
        IVCurveList curves = threeCurves(plot);
        curves << IVCurveListEntry{plot.addPlot(huge, Qt::blue), huge, Qt::blue};
        // The dialog has no parent, so it is a top-level window that is laid out and exposed on
        // its own. It is closed at the end.
        auto* dialog = new IVCurveSelectionView(nullptr, curves, 1);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->list_widget->item(3)->text(), huge);
        // The tooltip carries the label too. The test checks only its opening characters.
        QVERIFY(dialog->list_widget->item(3)->toolTip().contains(QStringLiteral("Long LLL")));
        // The 100,005-character label must not stretch the dialog past 1200 pixels.
        QVERIFY(dialog->width() < 1200);
        dialog->close();
    }

    void cancelEmitsNothing()
    {
        IVCurvePlotView plot;
        auto* dialog = new IVCurveSelectionView(nullptr, threeCurves(plot), 1);
        dialog->show();
        QSignalSpy selected(dialog, &IVCurveSelectionView::selected_items);
        // Everything is selected first, so the test shows that Cancel discards a real selection
        // rather than an empty one.
        dialog->selectAll();
        QTest::mouseClick(dialog->cancel_button, Qt::LeftButton);
        QCOMPARE(selected.count(), 0);
        QVERIFY(!dialog->isVisible());
    }

    void fileNameTakesTheChosenFiltersExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("path");
        const QString csv = QStringLiteral("CSV (Comma delimited) (*.csv)");
        const QString txt = QStringLiteral("Text (Tab delimited) (*.txt)");
        // The rule's own cases are in test_file_dialogs; here, that the view applies it.
        QTest::newRow("none, csv") << "/d/curves" << csv << "/d/curves.csv";
        QTest::newRow("none, txt") << "/d/curves" << txt << "/d/curves.txt";
        QTest::newRow("own kept") << "/d/curves.txt" << csv << "/d/curves.txt";
        QTest::newRow("cancelled") << "" << csv << "";
    }

    void fileNameTakesTheChosenFiltersExtension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, path);
        // The view shares ownership of the scripted dialogs and asks them instead of opening real
        // ones. `saveAnswer` is the (path, filter) pair the save dialog returns.
        auto dialogs = std::make_shared<ScriptedDialogs>();
        dialogs->saveAnswer = {typed, filter};
        IVCurveView view(nullptr, dialogs);
        QCOMPARE(view.getSaveFileName(QStringLiteral("/d")), path);
        // Exactly one question: the save dialog with its title, start directory and both filters
        // joined by ";;".
        QCOMPARE(dialogs->asked, QStringList{"save: Save Selected IV Curves in /d [CSV (Comma delimited) (*.csv);;Text "
                                             "(Tab delimited) (*.txt)]"});
    }

    void newLabelDialog()
    {
        auto dialogs = std::make_shared<ScriptedDialogs>();
        dialogs->textAnswer = QStringLiteral("Cell B");
        IVCurveView view(nullptr, dialogs);
        QCOMPARE(view.getNewLabel(QStringLiteral("Cell")), QStringLiteral("Cell B"));
        // The recorded question holds the title, the prompt and the current label offered as the
        // starting text.
        QCOMPARE(dialogs->asked, QStringList{"text: Enter New Measurement Label, New label:, Cell"});
    }

    void logCurrentAxis()
    {
        IVCurvePlotView view;
        view.resize(600, 400);
        FastLineCurve* curve = view.addPlot(QStringLiteral("Measurement 1"), Qt::red);
        // The map holds the voltages and then the currents, one point at zero current.
        view.setCurveData(curve, models::IVCurveMap{{-1.0, 0.0, 0.5, 1.0}, {-2e-9, 0.0, 1e-6, 3e-3}});
        QVERIFY(view.plot->contextMenu()->actions().contains(view.log_current_action));
        QVERIFY(view.plot->contextMenu()->actions().contains(view.load_curves_action));
        QCOMPARE(view.log_current_action->text(), QStringLiteral("Log |I|"));
        QCOMPARE(view.load_curves_action->text(), QStringLiteral("Load Curves\u2026"));

        // Switching to Log |I| drops the zero-current point (4 points become 3) and stores
        // magnitudes, so −2e-9 becomes 2e-9.
        view.log_current_action->trigger();
        QCOMPARE(curve->dataCount(), 3);
        QCOMPARE(curve->data()->at(0)->value, 2e-9);
        view.plot->replot();
        // Fitted in decades: the smallest current is in view, not cut off by linear padding.
        QCPRange range = view.plot->yAxis->range();
        // The axis is fitted in decades. The lower bound sits just under the smallest magnitude,
        // 2e-9, and above 1e-10, so the point is neither clipped nor lost in padding.
        QVERIFY(range.lower < 2e-9 && range.lower > 1e-10);
        QVERIFY(range.upper > 3e-3 && range.upper < 1e-1);
        QCOMPARE(view.plot->yAxis->label(), QStringLiteral("|Current|"));
        // New data in the log view is fitted too.
        view.setCurveData(curve, models::IVCurveMap{{0.0, 1.0}, {0.0, -5e-12}});
        view.plot->replot();
        range = view.plot->yAxis->range();
        QVERIFY(range.lower < 5e-12 && range.upper > 5e-12);

        // Back on the linear axis both points of the last data set return, including the zero
        // point the log view left out.
        view.setLogCurrent(false);
        QVERIFY(!view.log_current_action->isChecked());
        QCOMPARE(view.plot->yAxis->scaleType(), QCPAxis::stLinear);
        QCOMPARE(curve->dataCount(), 2);
        view.plot->replot();
        QVERIFY(view.plot->yAxis->label().startsWith(QStringLiteral("Current (")));
    }

    void plotMenuEntriesHaveKeys()
    {
        IVCurvePlotView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.plot->setFocus();
        QSignalSpy load(view.load_curves_action, &QAction::triggered);
        // Ctrl+L turns on Log |I| and Ctrl+O triggers the load action, both while the plot has the
        // focus.
        QTest::keyClick(view.plot, Qt::Key_L, Qt::ControlModifier);
        QVERIFY(view.logCurrent());
        QTest::keyClick(view.plot, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(load.count(), 1);
        // Only while the plot has the focus.
        QWidget other(&view);
        other.setFocusPolicy(Qt::StrongFocus);
        other.show();
        other.setFocus();
        QTest::keyClick(&other, Qt::Key_L, Qt::ControlModifier);
        QVERIFY(view.logCurrent());
    }

    void logTickLabels_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Each value is written as a number with an SI prefix and the unit. 9.999999999e-7 rounds
        // up to "1 μA", not "1000 nA".
        QTest::newRow("nano") << 1e-9 << "1 nA";
        QTest::newRow("micro") << 1e-5 << "10 \u03BCA";
        QTest::newRow("rounding") << 9.999999999e-7 << "1 \u03BCA";
        QTest::newRow("milli") << 0.1 << "100 mA";
        QTest::newRow("unit") << 1.0 << "1 A";
        QTest::newRow("pico") << 1e-12 << "1 pA";
    }

    void logTickLabels()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(IVCurveLogTicker::siText(value, QStringLiteral("A")), text);
    }

    // Loading has a button of its own beside the curve buttons; the plot menu keeps its entry.
    void loadButtonLoadsAsTheMenuEntryDoes()
    {
        IVCurveView view;
        view.setEnabled(true);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The button and the plot menu must end in the same action, so the test counts that
        // action's triggers.
        QSignalSpy load(view.iv_curve_plot->load_curves_action, &QAction::triggered);
        AutoSizeControlButton* button = view.iv_curve_control->utility_view->load_button;
        button->setFocus(Qt::TabFocusReason);
        // Space on the focused button presses it as a keyboard user would, which triggers the load
        // action once.
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(load.count(), 1);
        QVERIFY(view.iv_curve_plot->plot->contextMenu()->actions().contains(view.iv_curve_plot->load_curves_action));
        QVERIFY(!button->icon().isNull());
    }

    // A family drawn as the tab draws it, in both themes: no pixel of the legend changes when
    // the curves are drawn under it, and its labels are there to read. The curves run
    // through every corner, so the legend must hide what is behind it.
    void legendNeverHidesBehindOrUnderCurves_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("kind");
        // Two themes times three kinds of data: six rows.
        for (const char* theme : {"light", "dark"}) {
            for (const char* kind : {"output family", "transfer family on Log |I|", "single sweeps on Log |I|"}) {
                QTest::addRow("%s %s", theme, kind) << QString::fromLatin1(theme) << QString::fromLatin1(kind);
            }
        }
    }

    void legendNeverHidesBehindOrUnderCurves()
    {
        QFETCH(QString, theme);
        QFETCH(QString, kind);
        applyTheme(theme);
        IVCurvePlotView view;
        view.setPlotColours(theme);
        view.resize(900, 620);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The expected number of legend entries, set by each branch below.
        int entries = 0;
        if (kind.startsWith(QLatin1String("single"))) {
            models::IVCurveMap diode;
            models::IVCurveMap resistor;
            for (int k = 0; k <= 50; ++k) {
                // Diode law plus 1e-10, so no point is zero on the log axis. At 1 V the current is
                // about 1e-14 × e^25 ≈ 7.2e-4 A.
                diode.append(0.02 * k, 1e-14 * (std::exp(0.02 * k / 0.04) - 1.0) + 1e-10);
            }
            for (int k = -10; k <= 10; ++k) {
                // A 2.2 kΩ resistor from −1 to +1 V. The point at 0 V gets 1e-10 so that it still
                // shows on the log axis.
                resistor.append(0.1 * k, 0.1 * k / 2200.0 + (k == 0 ? 1e-10 : 0.0));
            }
            view.setCurveData(view.addPlot(QStringLiteral("Diode (1)"), QColor::fromHsv(36, 255, 200)), diode);
            view.setCurveData(view.addPlot(QStringLiteral("2.2 k\u03A9 (2)"), QColor::fromHsv(72, 255, 200)), resistor);
            view.setLogCurrent(true);
            entries = 2;
        } else {
            const bool transfer = kind.startsWith(QLatin1String("transfer"));
            const int count = transfer ? 3 : 5;
            for (int c = 0; c < count; ++c) {
                // Stepped voltages: drain 0.1, 0.6 and 1.1 V for the transfer family, and gate 2.8
                // to 3.6 V for the output family.
                const double stepped = transfer ? 0.1 + 0.5 * c : 2.8 + 0.2 * c;
                // For example, "Output (1) (SMU 2 = 2.800 V)": the stepped value has three
                // decimals, and the transfer family names SMU 1.
                const QString label = QStringLiteral("%1 (%2) (SMU %3 = %4 V)")
                                          .arg(transfer ? QLatin1String("Transfer") : QLatin1String("Output"))
                                          .arg(c + 1)
                                          .arg(transfer ? 1 : 2)
                                          .arg(stepped, 0, 'f', 3);
                // Arguments after the label: the curve's index in the family, the family size, and
                // the stepped channel.
                FastLineCurve* curve = view.addFamilyPlot(label, c, count, transfer ? 1 : 2);
                view.setCurveData(curve, transfer ? transferCurve(stepped) : outputCurve(stepped));
            }
            if (transfer) {
                view.setShowSecondary(true);
                view.setLogCurrent(true);
            }
            // The transfer family also shows its dashed secondary curves, which add one key entry:
            // 3 + 1 = 4. The output family has 5.
            entries = count + (transfer ? 1 : 0);
        }
        SingleYPlot* plot = view.plot;
        // The curves on a layer of their own, just where they were drawn, so that they can be
        // left out of a second picture and nothing else changes.
        plot->addLayer(QStringLiteral("curves"), plot->layer(QStringLiteral("main")), QCustomPlot::limAbove);
        for (int i = 0; i < plot->plottableCount(); ++i) {
            plot->plottable(i)->setLayer(QStringLiteral("curves"));
        }
        // Two shots, with and without the curves. Only the curve layer differs between them, so
        // any legend pixel that changes was touched by a curve.
        const QImage drawn = shot(plot);
        plot->layer(QStringLiteral("curves"))->setVisible(false);
        const QImage bare = shot(plot);
        plot->layer(QStringLiteral("curves"))->setVisible(true);

        const QRect box = view.legend->outerRect();
        // The legend must sit wholly inside the axis rectangle.
        QVERIFY(plot->axisRect()->rect().contains(box));
        QCOMPARE(view.legend->shownEntryCount(), entries);
        const QColor background = plot->backgroundColour();
        int textPixels = 0;
        int crossed = 0;
        // The loops skip the outermost row and column of the legend box and look only at its
        // inside.
        for (int y = box.top() + 1; y < box.bottom(); ++y) {
            for (int x = box.left() + 1; x < box.right(); ++x) {
                // Counts pixels of the curve-less shot that differ from the plot background: the
                // legend's text and line samples.
                textPixels += bare.pixelColor(x, y) != background ? 1 : 0;
                // Counts pixels that change when the curves are drawn. The test requires zero,
                // which means the legend hides what lies behind it.
                crossed += drawn.pixel(x, y) != bare.pixel(x, y) ? 1 : 0;
            }
        }
        qInfo().noquote() << QStringLiteral("legend %1x%2 at %3,%4: %5 pixels of text and samples, %6 crossed")
                                 .arg(box.width())
                                 .arg(box.height())
                                 .arg(box.x())
                                 .arg(box.y())
                                 .arg(textPixels)
                                 .arg(crossed);
        // At least 300 drawn pixels per entry, so that each label is actually rendered and not
        // blank.
        QVERIFY(textPixels > 300 * entries);
        QCOMPARE(crossed, 0);
        // Switches the application back to the light theme for the tests that follow.
        applyLightTheme(*qApp);
    }

    // The legend takes the corner where the data leaves room, and moves when the data comes.
    void legendTakesTheCornerTheDataLeavesFree()
    {
        IVCurvePlotView view;
        view.resize(800, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        FastLineCurve* curve = view.addPlot(QStringLiteral("Diode (1)"), Qt::red);
        // Rising from bottom left to top right: the top left corner is free.
        models::IVCurveMap rising;
        for (int k = 0; k <= 40; ++k) {
            rising.append(0.025 * k, 1e-3 * std::pow(0.025 * k, 3.0));
        }
        view.setCurveData(curve, rising);
        // Rendering replots, and the legend chooses its corner again during the replot.
        shot(view.plot);
        QCOMPARE(view.legend->corner(), CustomisableLegend::Corner::TopLeft);
        // Falling from top left: the legend goes where nothing is drawn.
        models::IVCurveMap falling;
        for (int k = 0; k <= 40; ++k) {
            // The mirror of the rising curve: 1 mA at 0 V, falling to 0 at 1 V, so the top left
            // corner is now occupied.
            falling.append(0.025 * k, 1e-3 * std::pow(1.0 - 0.025 * k, 3.0));
        }
        view.setCurveData(curve, falling);
        shot(view.plot);
        QCOMPARE(view.legend->corner(), CustomisableLegend::Corner::TopRight);
    }

    void legendCanBeHiddenFromThePlotMenu()
    {
        IVCurvePlotView view;
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setCurveData(view.addPlot(QStringLiteral("Measurement 1"), Qt::red), outputCurve(3.4));
        QVERIFY(view.plot->contextMenu()->actions().contains(view.legend_action));
        QVERIFY(view.legend_action->isChecked());
        const QImage shown = shot(view.plot);
        // Triggering the menu action hides the legend, and `legendShown` follows it.
        view.legend_action->trigger();
        QVERIFY(!view.legendShown());
        const QImage hidden = shot(view.plot);
        const QRect box = view.legend->outerRect();
        int changed = 0;
        // The bounds are inclusive, so the legend's frame counts as well.
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                changed += shown.pixel(x, y) != hidden.pixel(x, y) ? 1 : 0;
            }
        }
        // More than 100 changed pixels show that the legend really disappeared from the image, not
        // just from the action state.
        QVERIFY(changed > 100);
        view.setLegendShown(true);
        QVERIFY(view.legend_action->isChecked());
    }

    // The dashed secondary currents: one entry naming the channel whose current they show,
    // or one per curve when asked; a curve of a file that does not say names no channel.
    void dashedCurvesHaveLegendEntries()
    {
        IVCurvePlotView view;
        QList<FastLineCurve*> curves;
        for (int c = 0; c < 3; ++c) {
            // Labels "T (1) (SMU 1 = 0.0 V)" to "T (3) (SMU 1 = 0.2 V)", using channel 1 as the
            // stepped one.
            curves << view.addFamilyPlot(QStringLiteral("T (%1) (SMU 1 = 0.%2 V)").arg(c + 1).arg(c), c, 3, 1);
            view.setCurveData(curves.constLast(), transferCurve(0.1 * c));
        }
        // Lists the legend in order. Curve entries give their label, and dashed-line keys are
        // prefixed "key: " to tell them apart.
        const auto labels = [&view] {
            QStringList result;
            for (int i = 0; i < view.legend->entryCount(); ++i) {
                if (RichLegendItem* entry = view.legend->entry(i)) {
                    result << entry->label();
                } else if (auto* key = qobject_cast<LegendKeyItem*>(view.legend->item(i))) {
                    result << QStringLiteral("key: ") + key->label();
                }
            }
            return result;
        };
        // Before the secondary curves are shown, there is only one entry per curve.
        QCOMPARE(labels().size(), 3);
        view.setShowSecondary(true);
        QCOMPARE(labels(), (QStringList{"T (1) (SMU 1 = 0.0 V)", "T (2) (SMU 1 = 0.1 V)", "T (3) (SMU 1 = 0.2 V)",
                                        "key: dashed: SMU 1 current"}));
        auto* key = qobject_cast<LegendKeyItem*>(view.legend->item(3));
        // The key draws a dashed sample and takes the legend's text colour.
        QCOMPARE(key->style(), Qt::DashLine);
        QCOMPARE(key->textColor(), view.legend->textColour());

        QVERIFY(view.plot->contextMenu()->actions().contains(view.secondary_entries_action));
        // One entry per dashed curve replaces the single key, each naming its curve and the
        // channel.
        view.secondary_entries_action->trigger();
        QCOMPARE(labels().mid(3),
                 (QStringList{"T (1) (SMU 1 = 0.0 V): SMU 1 current", "T (2) (SMU 1 = 0.1 V): SMU 1 current",
                              "T (3) (SMU 1 = 0.2 V): SMU 1 current"}));
        // The fourth entry is bound to the secondary curve of the first family member.
        QCOMPARE(view.legend->entry(3)->curve(), view.secondaryCurve(curves.at(0)));
        view.setSecondaryEntryPerCurve(false);

        // The final argument 0 gives a curve that names no channel. Its dashed curve gets a
        // separate "secondary current" key after the SMU 1 key.
        FastLineCurve* loaded = view.addPlot(QStringLiteral("Old (4)"), Qt::blue, 0);
        view.setCurveData(loaded, transferCurve(0.5));
        QCOMPARE(labels().mid(4), (QStringList{"key: dashed: SMU 1 current", "key: dashed: secondary current"}));
        // Relabelling from the curve list keeps the keys after the curves.
        view.setLegendContents({{curves.at(1), QStringLiteral("Renamed (2)"), {}}});
        QCOMPARE(labels().constFirst(), QStringLiteral("Renamed (2)"));
        QCOMPARE(labels().size(), 6);
        // Hiding the secondary curves removes both keys, leaving the four curve entries.
        view.setShowSecondary(false);
        QCOMPARE(labels().size(), 4);
    }

    // The linear axes leave room around the data, so that the end points and their markers
    // stand clear of the frame.
    void endPointsStandClearOfTheFrame()
    {
        IVCurvePlotView view;
        view.resize(800, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        FastLineCurve* curve = view.addPlot(QStringLiteral("R (1)"), Qt::red);
        // Three points on a straight line from −1 V, −1 mA to 1 V, 1 mA.
        view.setCurveData(curve, models::IVCurveMap{{-1.0, 0.0, 1.0}, {-1e-3, 0.0, 1e-3}});
        shot(view.plot);
        const QRect area = view.plot->axisRect()->rect();
        for (const double volts : {-1.0, 1.0}) {
            // The end points in pixels must each lie at least 20 pixels from every edge of the
            // axis rectangle.
            const double x = view.plot->xAxis->coordToPixel(volts);
            const double y = view.plot->yAxis->coordToPixel(volts * 1e-3);
            QVERIFY2(std::min(x - area.left(), area.right() - x) >= 20, qPrintable(QString::number(x)));
            QVERIFY2(std::min(y - area.top(), area.bottom() - y) >= 20, qPrintable(QString::number(y)));
        }
    }

    // On Log |I| every decade shown is labelled, with minor ticks at 2 to 9 times it.
    void logAxisLabelsEveryDecade()
    {
        IVCurvePlotView view;
        view.resize(800, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        FastLineCurve* curve = view.addPlot(QStringLiteral("Diode (1)"), Qt::red);
        // Data from 2e-11 to 4e-3 A.
        view.setCurveData(curve, models::IVCurveMap{{0.0, 0.5, 1.0}, {2e-11, 3e-7, 4e-3}});
        view.setLogCurrent(true);
        shot(view.plot);
        const QVector<QString> labels = view.plot->yAxis->tickVectorLabels();
        const QCPRange range = view.plot->yAxis->range();
        QStringList shown;
        // Only ticks inside the visible range count, since the ticker may produce more.
        for (qsizetype k = 0; k < labels.size(); ++k) {
            const double tick = view.plot->yAxis->tickVector().at(k);
            if (tick >= range.lower && tick <= range.upper) {
                shown << labels.at(k);
            }
        }
        // Ten decades fit in the range the data asks for (2 pA to 4 mA, with room around it).
        QStringList decades;
        // Lists every power of ten from 1e-13 to 1 A that lies in the range, labelled the way the
        // ticker labels them.
        for (int power = -13; power <= 0; ++power) {
            const double tick = std::pow(10.0, power);
            if (tick >= range.lower && tick <= range.upper) {
                decades << IVCurveLogTicker::siText(tick, QStringLiteral("A"));
            }
        }
        QCOMPARE(decades.size(), 10);
        QCOMPARE(shown, decades);
        QVector<double> ticks;
        QVector<double> subTicks;
        QVector<QString> texts;
        // Calls the ticker directly over 1e-9 to 1e-7: two decades with eight minor ticks each,
        // from 2 to 9 times the decade, giving 16.
        view.plot->yAxis->ticker()->generate(QCPRange(1e-9, 1e-7), QLocale(), 'g', 6, ticks, &subTicks, &texts);
        QVERIFY(subTicks.contains(2e-9) && subTicks.contains(9e-8));
        QCOMPARE(subTicks.size(), 16);
    }

    void logTicksLeaveRoomForTheirLabels_data()
    {
        QTest::addColumn<double>("decades");
        QTest::addColumn<double>("pixels");
        QTest::addColumn<int>("step");
        // Arguments: decades shown, axis length in pixels, and a 23-pixel label height. 560/8 = 70
        // pixels per decade labels every decade. 560/30 ≈ 18.7 and 100/8 = 12.5 are both below 23,
        // so every second one. With no pixels at all the step stays 1.
        QTest::newRow("eight decades on a tall axis") << 8.0 << 560.0 << 1;
        QTest::newRow("thirty decades: every second") << 30.0 << 560.0 << 2;
        QTest::newRow("a short axis") << 8.0 << 100.0 << 2;
        QTest::newRow("no room at all") << 8.0 << 0.0 << 1;
    }

    void logTicksLeaveRoomForTheirLabels()
    {
        QFETCH(double, decades);
        QFETCH(double, pixels);
        QFETCH(int, step);
        QCOMPARE(IVCurveLogTicker::decadeStep(decades, pixels, 23.0), step);
    }

    // Less than two decades: the ticks between are labelled instead, so the axis still reads.
    void logAxisWithinADecade()
    {
        IVCurveLogTicker ticker(QStringLiteral("A"));
        QVector<double> ticks;
        QVector<QString> texts;
        // The range 2.5e-9 to 4.5e-8 holds only the 1e-8 decade line, so the labels in between
        // must come from the ticks between decades.
        ticker.generate(QCPRange(2.5e-9, 4.5e-8), QLocale(), 'g', 6, ticks, nullptr, &texts);
        QStringList inside;
        for (qsizetype k = 0; k < ticks.size(); ++k) {
            if (ticks.at(k) >= 2.5e-9 && ticks.at(k) <= 4.5e-8) {
                inside << texts.at(k);
            }
        }
        QCOMPARE(inside, (QStringList{"5 nA", "10 nA", "20 nA"}));
    }

    // A family's colours follow the theme; a single sweep's stay as they were given.
    void familyColoursFollowTheTheme()
    {
        IVCurvePlotView view;
        view.setPlotColours(QStringLiteral("light"));
        // A single sweep keeps the colour it was given, whatever the theme.
        FastLineCurve* single = view.addPlot(QStringLiteral("Measurement 1"), QColor::fromHsv(36, 255, 200));
        QList<FastLineCurve*> family;
        for (int c = 0; c < 4; ++c) {
            // Four members stepped on channel 2. Their colours come from `FamilyPalette` by index,
            // family size and theme.
            family << view.addFamilyPlot(QStringLiteral("F (%1)").arg(c + 2), c, 4, 2);
        }
        for (const char* theme : {"light", "dark"}) {
            view.setPlotColours(QLatin1String(theme));
            QCOMPARE(view.curveColour(single), QColor::fromHsv(36, 255, 200));
            for (int c = 0; c < 4; ++c) {
                const QColor expected = FamilyPalette::colour(c, 4, QLatin1String(theme));
                QCOMPARE(view.curveColour(family.at(c)), expected);
                // The line pen and the marker fill both take the family colour, not just the
                // stored colour.
                QCOMPARE(family.at(c)->pen().color(), expected);
                QCOMPARE(family.at(c)->scatterStyle().brush().color(), expected);
            }
        }
    }

    void plotColoursFollowTheTheme()
    {
        auto* app = qApp;
        // The application theme and the view's theme are switched together, as the tab does.
        applyDarkTheme(*app);
        IVCurveView view;
        view.updateTheme(QStringLiteral("dark"));
        SingleYPlot* plot = view.iv_curve_plot->plot;
        QCOMPARE(plot->backgroundColour(), QColor(0x2A, 0x2B, 0x2D));
        QCOMPARE(plot->yAxis->basePen().color(), QColor(Qt::white));
        QCOMPARE(view.iv_curve_plot->legend->textColour(), QColor(Qt::white));
        applyLightTheme(*app);
        view.updateTheme(QStringLiteral("light"));
        QCOMPARE(plot->backgroundColour(), QColor(0xF5, 0xF6, 0xFB));
        QCOMPARE(plot->xAxis->tickLabelColor(), QColor(0x15, 0x16, 0x17));
    }
};

// Creates the application object, runs every private slot, and includes the moc output this file
// needs for its Q_OBJECT class.
QTEST_MAIN(TestIVCurveViews)
#include "test_iv_curve_views.moc"
