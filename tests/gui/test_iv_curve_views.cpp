#include "KelvraPlotWidgets/CustomisableLegend.h"
#include "KelvraPlotWidgets/FastLineCurve.h"
#include "KelvraPlotWidgets/PlotContextMenu.h"
#include "KelvraPlotWidgets/SingleYPlot.h"
#include "KelvraWidgets/AutoSizeControlButton.h"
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

using widgettext::entries;

namespace {

IVCurveList threeCurves(IVCurvePlotView& plot)
{
    IVCurveList curves;
    for (const QString& label :
         {QStringLiteral("Measurement 1"), QStringLiteral("Cell (2)"), QStringLiteral("Measurement 3")}) {
        const QColor colour = QColor::fromHsv(36 * (curves.size() + 1), 255, 200);
        curves << IVCurveListEntry{plot.addPlot(label, colour), label, colour};
    }
    return curves;
}

}  // namespace

class TestIVCurveViews : public QObject {
    Q_OBJECT

private slots:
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

        models::IVCurveSettings settings;
        settings.current_range = 3;
        settings.osr = 9;
        settings.start_voltage = -2.5;
        settings.end_voltage = 2.5;
        settings.step_voltage = 0.125;
        settings.settle_time = 1.5;
        settings.hysteresis = true;
        settings.secondary_voltage = 0.75;
        view.voltage_source_box->setCurrentIndex(1);
        view.label_line_edit->setText(QStringLiteral("Kept"));
        view.setSettings(settings);
        models::IVCurveSettings shown = view.getSettings();
        // Voltage source and label are left alone.
        QCOMPARE(shown.voltage_source, 2);
        QCOMPARE(shown.plot_label, QStringLiteral("Kept"));
        settings.voltage_source = 2;
        settings.plot_label = QStringLiteral("Kept");
        QCOMPARE(shown, settings);
        QCOMPARE(view.osr_box->currentText(), QStringLiteral("32768"));
    }

    void duringASweepOnlyCancelIsUsable()
    {
        IVCurveView view;
        QVERIFY(!view.isEnabled());
        view.setEnabled(true);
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
            QVERIFY2(!widget->accessibleName().isEmpty(), widget->metaObject()->className());
            QVERIFY2(widget->focusPolicy() & Qt::TabFocus, widget->metaObject()->className());
        }
        // Start, Cancel, ten settings fields (hysteresis as two), the secondary voltage's Step
        // and the secondary current's box, three curve buttons, the plot. The secondary
        // start, end and step stay hidden until Step is ticked.
        QCOMPARE(focusable, 2 + 13 + 3 + 1);
        QCOMPARE(view.iv_curve_control->setting_view->step_v_spinbox->accessibleName(), QStringLiteral("Voltage Step"));
        QCOMPARE(view.iv_curve_control->setting_view->step_v_spinbox->toolTip(),
                 QStringLiteral("The voltage step to use between the start and end voltage."));
        QCOMPARE(view.iv_curve_control->utility_view->save_button->accessibleName(),
                 QStringLiteral("Select IV data to save to file."));
        QCOMPARE(view.iv_curve_plot->plot->accessibleName(), QStringLiteral("IV Curves"));
        QCOMPARE(view.iv_curve_control->button_view->progress_bar->accessibleName(), QStringLiteral("Sweep progress"));
    }

    void progressShowsPointsOfPointsPlanned()
    {
        IVCurveButtonView buttons;
        buttons.show();
        QVERIFY(!buttons.progress_bar->isVisible());
        buttons.showProgress(12, 101);
        QVERIFY(buttons.progress_bar->isVisible());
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

        QTest::mouseClick(dialog->accept_button, Qt::LeftButton);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.constFirst().constFirst().toString(), QStringLiteral("No measurement selected."));
        QVERIFY(dialog->isVisible());

        // Clicks toggle entries in the multiple-selection dialogs; rename keeps one.
        const auto click = [dialog](int row) {
            QListWidget* list = dialog->list_widget;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        };
        click(2);
        click(0);
        QTest::mouseClick(dialog->accept_button, Qt::LeftButton);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.constFirst().constFirst().toStringList(),
                 single ? QStringList{"Measurement 1"} : (QStringList{"Measurement 1", "Measurement 3"}));
        QVERIFY(!dialog->isVisible());
    }

    void cancelEmitsNothing()
    {
        IVCurvePlotView plot;
        auto* dialog = new IVCurveSelectionView(nullptr, threeCurves(plot), 1);
        dialog->show();
        QSignalSpy selected(dialog, &IVCurveSelectionView::selected_items);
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
        auto dialogs = std::make_shared<ScriptedDialogs>();
        dialogs->saveAnswer = {typed, filter};
        IVCurveView view(nullptr, dialogs);
        QCOMPARE(view.getSaveFileName(QStringLiteral("/d")), path);
        QCOMPARE(dialogs->asked, QStringList{"save: Save Selected IV Curves in /d [CSV (Comma delimited) (*.csv);;Text "
                                             "(Tab delimited) (*.txt)]"});
    }

    void newLabelDialog()
    {
        auto dialogs = std::make_shared<ScriptedDialogs>();
        dialogs->textAnswer = QStringLiteral("Cell B");
        IVCurveView view(nullptr, dialogs);
        QCOMPARE(view.getNewLabel(QStringLiteral("Cell")), QStringLiteral("Cell B"));
        QCOMPARE(dialogs->asked, QStringList{"text: Enter New Measurement Label, New label:, Cell"});
    }

    void logCurrentAxis()
    {
        IVCurvePlotView view;
        view.resize(600, 400);
        FastLineCurve* curve = view.addPlot(QStringLiteral("Measurement 1"), Qt::red);
        view.setCurveData(curve, models::IVCurveMap{{-1.0, 0.0, 0.5, 1.0}, {-2e-9, 0.0, 1e-6, 3e-3}});
        QVERIFY(view.plot->contextMenu()->actions().contains(view.log_current_action));
        QVERIFY(view.plot->contextMenu()->actions().contains(view.load_curves_action));
        QCOMPARE(view.log_current_action->text(), QStringLiteral("Log |I|"));
        QCOMPARE(view.load_curves_action->text(), QStringLiteral("Load Curves\u2026"));

        view.log_current_action->trigger();
        QCOMPARE(curve->dataCount(), 3);
        QCOMPARE(curve->data()->at(0)->value, 2e-9);
        view.plot->replot();
        // Fitted in decades: the smallest current is in view, not cut off by linear padding.
        QCPRange range = view.plot->yAxis->range();
        QVERIFY(range.lower < 2e-9 && range.lower > 1e-10);
        QVERIFY(range.upper > 3e-3 && range.upper < 1e-1);
        QCOMPARE(view.plot->yAxis->label(), QStringLiteral("|Current|"));
        // New data in the log view is fitted too.
        view.setCurveData(curve, models::IVCurveMap{{0.0, 1.0}, {0.0, -5e-12}});
        view.plot->replot();
        range = view.plot->yAxis->range();
        QVERIFY(range.lower < 5e-12 && range.upper > 5e-12);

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

    void plotColoursFollowTheTheme()
    {
        auto* app = qApp;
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

QTEST_MAIN(TestIVCurveViews)
#include "test_iv_curve_views.moc"
