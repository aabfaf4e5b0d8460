/*
 * Drives a main window against a simulated unit and checks both the widgets and the commands the
 * simulator records. Each test starts its own SimProcess at a separate address. It may first store
 * settings on the unit through a throwaway model object, then gets a window already connected
 * through connectedWindow. Before the step under test it clears the simulator's command log, so
 * the assertions see only what that step sent. init gives every test fresh settings, and cleanup
 * drops the device finder after the test's window is gone. DisableWatch snapshots the command log
 * at the instant a widget turns disabled.
 */
#include "KelvraDeviceFinder/KelvraDeviceFinder.h"
#include "KelvraWidgets/ExpandingLabel.h"
#include "KelvraWidgets/OutputLCD.h"
#include "KelvraWidgets/RGIconToggleButton.h"
#include "KelvraWidgets/RangeComboBox.h"
#include "KelvraWidgets/TimeSpinBox.h"
#include "KelvraWidgets/ToggleSwitch.h"
#include "KelvraWidgets/VoltSpinBox.h"
#include "gui/MainWindow.h"
#include "models/KelvraSMU.h"
#include "presenters/ControlPanelPresenter.h"
#include "presenters/DataPlotPresenter.h"
#include "presenters/IVCurvePresenter.h"
#include "support/SimProcess.h"
#include "support/TestLogFile.h"
#include "support/UnitCommands.h"
#include "support/WindowFixture.h"
#include "support/WindowStates.h"
#include "util/LogFile.h"
#include "views/MainView.h"
#include "views/StatusBarView.h"
#include "views/ToolBarView.h"
#include "views/data_logger/DataLoggerView.h"
#include "views/data_logger/LoggerControlView.h"
#include "views/data_plot/PlotTabView.h"
#include "views/data_plot/SmuLegendView.h"
#include "views/front_panel/ComplianceLabel.h"
#include "views/front_panel/ControlPanelView.h"
#include "views/front_panel/CurrentLimitSpinBox.h"
#include "views/front_panel/SmuPanelView.h"
#include "views/front_panel/VsensePanelView.h"
#include "views/iv_curve/IVCurveButtonView.h"
#include "views/iv_curve/IVCurveControlView.h"
#include "views/iv_curve/IVCurveSettingView.h"
#include "views/iv_curve/IVCurveView.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The limit field writes the Greek letter, the reading format the micro sign.
const QString micro = QStringLiteral("\u03BC");
const QString microSign = QStringLiteral("\u00B5");
// The text each LCD exposes as its accessible name when there is no reading. It is expected before
// a channel is switched on and after a switch-off, a disconnect or a lost unit.
const QString noReading = QStringLiteral("--.---");

// Notes the unit's command log at the moment the watched widget is disabled. Set commands
// get no reply, so the switch-offs sent by then may not be in the log yet: once the unit
// object holds every channel off (its state changes only after the command has gone out),
// the watch waits for `switchOffs` set commands to arrive. It reads the file without
// running the event loop, which would let the window go on meanwhile.
class DisableWatch : public QObject {
public:
    // Keeps references to the simulator and the unit model, so both must outlive the watch. In the
    // disconnect test the watch is declared after the window and the simulator, so it is destroyed
    // before either of them.
    DisableWatch(QWidget* widget, const SimProcess& sim, const models::KelvraSMU& unit, qsizetype switchOffs)
        : m_widget(widget), m_sim(sim), m_unit(unit), m_switchOffs(switchOffs)
    {
        // The filter sees the widget's events before the widget does. That lets the log be read in
        // the same event that disables the widget, before any later step can run.
        widget->installEventFilter(this);
    }
    bool seen() const { return m_seen; }
    const QStringList& logThen() const { return m_log; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the first switch to disabled counts. m_seen makes later EnabledChange events, or a
        // re-enable followed by another disable, leave the snapshot alone.
        if (watched == m_widget && event->type() == QEvent::EnabledChange && !m_widget->isEnabled() && !m_seen) {
            m_seen = true;
            m_log = m_sim.commandLog();
            if (everyChannelOff()) {
                // The 5 s deadline bounds the busy wait. If the expected switch-offs never show
                // up, the last log read is kept and the test's comparison fails instead of
                // hanging. With m_switchOffs 0, as in the no-loop case, the loop condition is
                // false at once.
                const QDeadlineTimer deadline(5000);
                while (m_log.filter(QStringLiteral(" set ")).size() < m_switchOffs && !deadline.hasExpired()) {
                    std::this_thread::sleep_for(1ms);
                    m_log = m_sim.commandLog();
                }
            }
        }
        // Returning false lets the event reach the widget unchanged; the watch only observes.
        return false;
    }

private:
    // True only when all four channels (both SMUs and both vsense inputs) report disabled on the
    // model.
    bool everyChannelOff() const
    {
        return !m_unit.smu1().enabled() && !m_unit.smu2().enabled() && !m_unit.vsense1().enabled() &&
               !m_unit.vsense2().enabled();
    }

    QWidget* m_widget;
    const SimProcess& m_sim;
    const models::KelvraSMU& m_unit;
    // How many " set " lines the log must hold before the snapshot is taken as complete.
    qsizetype m_switchOffs;
    bool m_seen = false;
    QStringList m_log;
};

}  // namespace

// Each private slot is one QtTest case. init and cleanup run around every case, and initTestCase
// runs once before all of them.
class TestLiveControl : public QObject {
    Q_OBJECT

private:
    // Temporary directory for the per-test settings files. It lives as long as the test object, so
    // every test's settings stay in one place.
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    // A member rather than a local because the window is built on a reference to it. The window is
    // a local of each test and is destroyed when the test returns, before cleanup resets the
    // finder.
    std::unique_ptr<finder::KelvraDeviceFinder> m_finder;

    // A window whose searches look only at the given simulated unit, connected to it.
    std::unique_ptr<MainWindow> connectedWindow(SimProcess& sim)
    {
        // The finder searches only the simulator's address, so the window's searches cannot find
        // any other unit.
        m_finder = std::make_unique<finder::KelvraDeviceFinder>(windowfixture::finderFor({sim.address()}));
        auto window = std::make_unique<MainWindow>(*m_settings, *m_finder);
        // A search that does not end only produces a warning. The calling test still fails through
        // its own connected() check.
        if (!windowfixture::searchEnded(*window->toolBarPresenter())) {
            qWarning("The first search did not end");
        }
        // The log then holds what connecting sent, not the search.
        sim.clearCommandLog();
        // The connect action is triggered as a user would. The window is returned without waiting,
        // and callers verify connected() themselves.
        window->toolBarView()->connect_action->trigger();
        return window;
    }

    // Settings the unit has before the window reads them.
    static void prime(const QString& address, const std::function<void(models::KelvraSMU&)>& set)
    {
        // The settings go through a separate model object that is destroyed on return. The window
        // therefore has to read them from the unit when it connects.
        models::KelvraSMU unit(address);
        set(unit);
    }

    static ControlPanelView* panel(MainWindow& window) { return window.mainView()->control_panel_view; }
    static PlotTabView* plotTab(MainWindow& window) { return window.mainView()->plotView(); }
    static DataPlotPresenter* plot(MainWindow& window) { return window.controlPresenter()->dataPlotPresenter(); }

    // Connected means all four conditions hold together: the session has a unit, the toolbar is
    // enabled, its connect action is checked and reset is available.
    static bool connected(MainWindow& window)
    {
        const ToolBarView* bar = window.toolBarView();
        return window.session().smu() && bar->isEnabled() && bar->connect_action->isChecked() &&
               bar->reset_action->isEnabled();
    }

    // Switches a channel on as the user does; true once the loop runs.
    [[nodiscard]] static bool switchOn(MainWindow& window, RGIconToggleButton* button)
    {
        // An already checked button is not clicked, because a second click would switch the
        // channel off. Returning false makes the caller's QVERIFY fail.
        if (button->isChecked()) {
            return false;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        // The click must leave the button checked, and the presenter must then report a running
        // loop within 5 s.
        return button->isChecked() && QTest::qWaitFor([&] { return window.controlPresenter()->running(); }, 5000);
    }

    // Waits until the plot has taken `more` samples beyond those it holds now.
    static bool samplesGrow(MainWindow& window, int more)
    {
        // The target is relative to the current count. With 10 samples received and more = 3, the
        // wait ends once 13 have arrived or after 5 s.
        const quint64 target = plot(window)->samplesReceived() + static_cast<quint64>(more);
        return QTest::qWaitFor([&] { return plot(window)->samplesReceived() >= target; }, 5000);
    }

    static QPushButton* startButton(MainWindow& window)
    {
        return window.mainView()->ivCurveView()->iv_curve_control->button_view->start_button;
    }

private slots:
    // Runs once, after QTest has installed its message handler, so the log file handler is
    // installed last.
    void initTestCase()
    {
        // QTest routes messages through its own handler once it runs: put the log file back.
        util::LogFile::install(util::LogFile::path());
    }

    // A new settings object for every test, so no test sees what an earlier one stored.
    void init() { m_settings = windowfixture::freshSettings(m_dir); }

    void cleanup() { m_finder.reset(); }

    void connectingLoadsPanelAndLegendsAndSendsNothing_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<double>("limit");
        QTest::addColumn<QString>("rangeText");
        QTest::addColumn<QString>("limitText");
        // Columns: the SMU 1 current range index, the limit in amperes, and the texts expected in
        // the range box and the limit field. In the second row the field shows 225.00 mA although
        // 0.25 A was set.
        QTest::newRow("third range, 1 mA") << 3 << 0.001 << "2000 " + micro + "A"
                                           << "1000.0 " + micro + "A";
        QTest::newRow("first range, 0.25 A") << 1 << 0.25 << "200 mA"
                                             << "225.00 mA";
    }
    void connectingLoadsPanelAndLegendsAndSendsNothing()
    {
        QFETCH(int, range);
        QFETCH(double, limit);
        QFETCH(QString, rangeText);
        QFETCH(QString, limitText);
        // --no-noise makes the simulated readings exact, so they can be compared as strings and
        // doubles.
        SimProcess sim(QStringLiteral("127.0.0.170"), {"--no-noise"});
        QVERIFY(sim.start());
        prime(sim.address(), [&](models::KelvraSMU& unit) {
            unit.smu1().setIRange(range);
            unit.smu1().setCurrentLimit(limit);
            unit.smu1().setVoltage(1.5);
            unit.smu2().setVoltage(-0.75);
        });
        auto window = connectedWindow(sim);
        QVERIFY(connected(*window));

        SmuPanelView* smu1 = panel(*window)->smu_1_view;
        SmuLegendView* legend1 = plotTab(*window)->smu_1_legend;
        QVERIFY(panel(*window)->isEnabled());
        // The legend's controls must be enabled by connecting, just like the panel's.
        QVERIFY(legend1->power_button->isEnabled() && legend1->voltage_spinbox->isEnabled());
        QCOMPARE(smu1->i_range_box->currentText(), rangeText);
        QCOMPARE(legend1->i_range_box->currentText(), rangeText);
        QCOMPARE(smu1->current_limit_spinbox->text(), limitText);
        // The panel and the legend must both show the primed values, read back from the unit.
        QCOMPARE(smu1->voltage_spinbox->value(), 1.5);
        QCOMPARE(legend1->voltage_spinbox->value(), 1.5);
        QCOMPARE(plotTab(*window)->smu_2_legend->voltage_spinbox->value(), -0.75);
        QVERIFY(!smu1->power_button->isChecked() && !legend1->power_button->isChecked());
        // Nothing has been switched on, so there is no reading yet.
        QCOMPARE(smu1->voltage_lcd->accessibleName(), noReading);

        // Opening reads the unit (6 commands) and its properties (17); loading them sends nothing.
        QVERIFY(sim.waitForCommandCount(23));
        const QStringList commands = sim.commandLog();
        // Checked for an exact count after waiting for 23. This also catches any extra command
        // sent while the settings were loaded.
        QVERIFY2(commands.size() == 23, qPrintable(commands.join(", ")));
        QVERIFY2(commands.filter(QStringLiteral(" set ")).isEmpty(), qPrintable(commands.join(", ")));
        // Connecting alone must not start the measurement loop.
        QVERIFY(!window->controlPresenter()->running());
        QVERIFY(!window->session().loopRunning());
    }

    void switchingSmu1OnSendsItsSettingsThenMeasures()
    {
        SimProcess sim(QStringLiteral("127.0.0.171"), {"--no-noise"});
        QVERIFY(sim.start());
        prime(sim.address(), [](models::KelvraSMU& unit) {
            unit.smu1().setCurrentLimit(0.1);
            unit.smu1().setVoltage(0.5);
        });
        auto window = connectedWindow(sim);
        QVERIFY(connected(*window));
        // The spy is attached before the switch-on so it catches the first running_signal.
        QSignalSpy running(window->controlPresenter(), &ControlPanelPresenter::running_signal);
        // Cleared after connecting, so the log starts exactly at the switch-on.
        sim.clearCommandLog();

        SmuPanelView* smu1 = panel(*window)->smu_1_view;
        QVERIFY(switchOn(*window, smu1->power_button));
        QCOMPARE(running.count(), 1);
        // The signal's first argument carries the new running state, here true.
        QCOMPARE(running.constFirst().constFirst().toBool(), true);
        // Switching on in the panel also checks the matching legend button.
        QVERIFY(plotTab(*window)->smu_1_legend->power_button->isChecked());

        // 1 V across the simulated 1 kΩ: 0.5 mA, in the reading format.
        QTRY_COMPARE_WITH_TIMEOUT(smu1->voltage_lcd->accessibleName(), QStringLiteral("500.00"), 5000);
        // The voltage shows 500.00 mV and the current 500.00 µA. The number is the same, and only
        // the unit label tells them apart.
        QCOMPARE(smu1->voltage_unit->text(), QStringLiteral("mV"));
        QTRY_COMPARE(smu1->current_lcd->accessibleName(), QStringLiteral("500.00"));
        QCOMPARE(smu1->current_unit->text(), microSign + "A");
        QVERIFY(samplesGrow(*window, 3));
        const PlotSampleRing& volts = plot(*window)->buffer(DataPlotPresenter::Smu1Voltage);
        // The newest sample sits at size() - 1. The current buffer is read at the voltage buffer's
        // last index, which assumes the two grow together.
        QCOMPARE(volts.at(volts.size() - 1), 0.5);
        QCOMPARE(plot(*window)->buffer(DataPlotPresenter::Smu1Current).at(volts.size() - 1), 0.0005);

        // The settings once, switched on last, then nothing but the loop's reads.
        const QStringList commands = sim.commandLog();
        // The range first, which brings its own limit, then the panel's limit.
        const QStringList setup{"smu1 set range 1",     "smu1 set limiti 0.225", "smu1 set limiti 0.1",
                                "smu1 set limitv 10.0", "smu1 set osr 5",        "smu1 set voltage 0.5",
                                "smu1 set enabled True"};
        // These must be the very first seven commands, in exactly this order, with the enable
        // last.
        QCOMPARE(commands.mid(0, setup.size()), setup);
        const QStringList rest = commands.mid(setup.size());
        // After the setup only reads may follow. A repeated setting would show up here as another
        // " set " line.
        QVERIFY2(rest.filter(QStringLiteral(" set ")).isEmpty(), qPrintable(rest.join(", ")));
        // The loop reads SMU 1 itself, not only the other channels.
        QVERIFY(rest.contains(QStringLiteral("smu1 measure")));
    }

    void changesWhileRunningReachTheUnitOnce_data()
    {
        // Whether the new voltage is typed into the legend's spin box or the panel's.
        QTest::addColumn<bool>("inLegend");
        QTest::newRow("panel") << false;
        QTest::newRow("legend") << true;
    }
    void changesWhileRunningReachTheUnitOnce()
    {
        QFETCH(bool, inLegend);
        SimProcess sim(QStringLiteral("127.0.0.172"), {"--no-noise"});
        QVERIFY(sim.start());
        auto window = connectedWindow(sim);
        QVERIFY(connected(*window));
        SmuPanelView* smu1 = panel(*window)->smu_1_view;
        SmuLegendView* legend1 = plotTab(*window)->smu_1_legend;
        QVERIFY(switchOn(*window, smu1->power_button));
        QVERIFY(samplesGrow(*window, 1));
        sim.clearCommandLog();

        (inLegend ? legend1->voltage_spinbox : smu1->voltage_spinbox)->setValue(1.25);
        QCOMPARE(smu1->voltage_spinbox->value(), 1.25);
        QCOMPARE(legend1->voltage_spinbox->value(), 1.25);
        // The loop sends it before a later pass; the echo between panel and legend sends nothing more.
        QVERIFY(
            QTest::qWaitFor([&] { return sim.commandLog().contains(QStringLiteral("smu1 set voltage 1.25")); }, 5000));
        QVERIFY(samplesGrow(*window, 3));
        // Voltages of a volt or more show four decimals ("1.2500"), unlike the 500.00 mV earlier.
        QTRY_COMPARE(smu1->voltage_lcd->accessibleName(), QStringLiteral("1.2500"));
        const QStringList commands = sim.commandLog();
        // Exactly one set command, even though both spin boxes changed.
        QCOMPARE(commands.filter(QStringLiteral(" set ")), QStringList{"smu1 set voltage 1.25"});
    }

    void limitTripShowsOvercurrentOnItsPanelOnly()
    {
        // 1 V on 10 Ω wants 100 mA; SMU 1's limit is 1 mA.
        SimProcess sim(QStringLiteral("127.0.0.173"), {"--no-noise", "--load-smu1", "resistor:10"});
        QVERIFY(sim.start());
        prime(sim.address(), [](models::KelvraSMU& unit) {
            unit.smu1().setIRange(3);
            unit.smu1().setCurrentLimit(0.001);
            unit.smu1().setVoltage(1.0);
            unit.smu2().setVoltage(0.5);
        });
        auto window = connectedWindow(sim);
        QVERIFY(connected(*window));
        SmuPanelView* smu1 = panel(*window)->smu_1_view;
        SmuPanelView* smu2 = panel(*window)->smu_2_view;
        // SMU 2 goes on first, so the loop is already running when SMU 1 trips. The SMU 1 click is
        // not made through switchOn because the button ends up unchecked.
        QVERIFY(switchOn(*window, smu2->power_button));
        QTest::mouseClick(smu1->power_button, Qt::LeftButton);

        QTRY_COMPARE_WITH_TIMEOUT(smu1->compliance_label->text(), QStringLiteral("Overcurrent"), 5000);
        // The trip switches SMU 1 off everywhere: panel button, legend button and the model.
        QVERIFY(!smu1->power_button->isChecked());
        QVERIFY(!plotTab(*window)->smu_1_legend->power_button->isChecked());
        QVERIFY(!window->session().smu()->smu1().enabled());
        QCOMPARE(smu1->voltage_lcd->accessibleName(), noReading);
        QCOMPARE(smu1->current_lcd->accessibleName(), noReading);
        // The switch-off must actually reach the unit.
        QVERIFY(sim.waitForCommand(QStringLiteral("smu1 set enabled False")));

        QVERIFY(samplesGrow(*window, 3));
        // The loop keeps running for SMU 2 after SMU 1 has tripped.
        QVERIFY(window->controlPresenter()->running());
        // SMU 2's compliance label stays empty, so the overcurrent shows only on SMU 1's panel.
        QCOMPARE(smu2->compliance_label->text(), QString());
        QVERIFY(smu2->power_button->isChecked());
        QCOMPARE(smu2->voltage_lcd->accessibleName(), QStringLiteral("500.00"));
        QCOMPARE(smu1->voltage_lcd->accessibleName(), noReading);
        const PlotSampleRing& volts2 = plot(*window)->buffer(DataPlotPresenter::Smu2Voltage);
        QCOMPARE(volts2.at(volts2.size() - 1), 0.5);
    }

    void halfBoardKeepsItsAbsentChannelsAtZero()
    {
        // --board half makes the simulator report a board without the second SMU and the second
        // vsense input.
        SimProcess sim(QStringLiteral("127.0.0.174"), {"--no-noise", "--board", "half"});
        QVERIFY(sim.start());
        prime(sim.address(), [](models::KelvraSMU& unit) { unit.smu1().setVoltage(0.5); });
        auto window = connectedWindow(sim);
        QVERIFY(connected(*window));
        ControlPanelView* front = panel(*window);
        QVERIFY(front->smu_1_view->isEnabled() && front->vsense_1_view->isEnabled());
        // The absent channels' views are disabled as soon as the window connects.
        QVERIFY(!front->smu_2_view->isEnabled() && !front->vsense_2_view->isEnabled());
        QVERIFY(!plotTab(*window)->smu_2_legend->power_button->isEnabled());

        QVERIFY(switchOn(*window, front->smu_1_view->power_button));
        QVERIFY(samplesGrow(*window, 5));
        const DataPlotPresenter* data = plot(*window);
        for (const auto absent :
             {DataPlotPresenter::Smu2Voltage, DataPlotPresenter::Smu2Current, DataPlotPresenter::Vsense2Voltage}) {
            // Absent channels still get one value per sample, so their buffers have the same
            // length as the sample count, and every value is 0.0.
            QCOMPARE(data->buffer(absent).size(), data->sampleCount());
            QCOMPARE(data->buffer(absent).values(), QList<double>(data->sampleCount(), 0.0));
        }
        const PlotSampleRing& volts1 = data->buffer(DataPlotPresenter::Smu1Voltage);
        QCOMPARE(volts1.at(volts1.size() - 1), 0.5);
        // Absent channels never show a reading.
        QCOMPARE(front->smu_2_view->voltage_lcd->accessibleName(), noReading);
        QCOMPARE(front->vsense_2_view->voltage_lcd->accessibleName(), noReading);
        QVERIFY(!front->smu_2_view->isEnabled() && !front->vsense_2_view->isEnabled());
    }

    void disconnectSwitchesOffBeforeTheTabGoes_data()
    {
        QTest::addColumn<bool>("loop");
        QTest::addColumn<QStringList>("sentFirst");
        // With the loop running, every channel's switch-off is expected before the tab is
        // disabled. Without a loop no set command is expected.
        QTest::newRow("loop running") << true << unitcommands::ALL_CHANNELS_OFF;
        QTest::newRow("no loop") << false << QStringList();
    }
    void disconnectSwitchesOffBeforeTheTabGoes()
    {
        QFETCH(bool, loop);
        QFETCH(QStringList, sentFirst);
        SimProcess sim(QStringLiteral("127.0.0.175"), {"--no-noise"});
        QVERIFY(sim.start());
        auto window = connectedWindow(sim);
        QVERIFY(connected(*window));
        ControlPanelView* front = panel(*window);
        if (loop) {
            for (RGIconToggleButton* button :
                 {front->smu_1_view->power_button, front->smu_2_view->power_button, front->vsense_1_view->power_button,
                  front->vsense_2_view->power_button}) {
                QVERIFY(switchOn(*window, button));
            }
            // The loop has switched the last three on.
            const models::KelvraSMU& unit = *window->session().smu();
            QTRY_VERIFY(unit.smu2().enabled() && unit.vsense1().enabled() && unit.vsense2().enabled());
            // Its last switch-on may still be on its way to the unit.
            QVERIFY(sim.waitForCommand(QStringLiteral("vsense2 set enabled True")));
        }
        // The watch expects as many switch-offs as the row lists. The log is cleared afterwards,
        // so it holds only what the disconnect sends.
        DisableWatch watch(front, sim, *window->session().smu(), sentFirst.size());
        sim.clearCommandLog();

        // Triggering the checked connect action a second time disconnects.
        window->toolBarView()->connect_action->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(watch.seen(), 5000);
        // Only set commands are compared. They are sorted first, so the order in which the
        // channels went off does not decide the result.
        QStringList offFirst = watch.logThen().filter(QStringLiteral(" set "));
        offFirst.sort();
        QCOMPARE(offFirst, sentFirst);
        QVERIFY(!window->toolBarView()->connect_action->isChecked());
        // The legend's controls are disabled together with the panel.
        QVERIFY(!plotTab(*window)->smu_1_legend->power_button->isEnabled());
        QTRY_VERIFY(!window->session().loopRunning());
        QVERIFY(!window->controlPresenter()->running());
        // Nothing more was set after the tab was disabled.
        QCOMPARE(sim.commandLog().filter(QStringLiteral(" set ")).size(), sentFirst.size());
        if (!loop) {
            // Without a loop, disconnecting sends no command at all.
            QCOMPARE(sim.commandLog(), QStringList());
        }
        for (SmuPanelView* smu : {front->smu_1_view, front->smu_2_view}) {
            QVERIFY(!smu->power_button->isChecked());
            QCOMPARE(smu->voltage_lcd->accessibleName(), noReading);
        }
    }

    void resetReconnects_data()
    {
        QTest::addColumn<bool>("loop");
        QTest::addColumn<QStringList>("beforeReset");
        // Each row lists the commands expected just before "reset". With the loop, SMU 1 was on
        // and is switched off too. Without it, only the vsense switch-offs are expected.
        QTest::newRow("loop running") << true
                                      << QStringList{"smu1 set enabled False", "vsense1 set enabled False",
                                                     "vsense2 set enabled False"};
        QTest::newRow("no loop") << false << QStringList{"vsense1 set enabled False", "vsense2 set enabled False"};
    }
    void resetReconnects()
    {
        QFETCH(bool, loop);
        QFETCH(QStringList, beforeReset);
        // --reset-time 200 is passed to the simulator. The model is later given a 300 ms reset
        // wait, above that value.
        SimProcess sim(QStringLiteral("127.0.0.176"), {"--no-noise", "--reset-time", "200"});
        QVERIFY(sim.start());
        auto window = connectedWindow(sim);
        QVERIFY(connected(*window));
        if (loop) {
            QVERIFY(switchOn(*window, panel(*window)->smu_1_view->power_button));
            QVERIFY(samplesGrow(*window, 1));
        }
        // The old unit object is kept, so the reconnect can be detected by its pointer changing.
        const std::shared_ptr<models::KelvraSMU> before = window->session().smu();
        before->setResetWait(300ms);
        sim.clearCommandLog();

        window->toolBarView()->reset_action->trigger();
        // The panel is disabled at once, before the reset completes.
        QVERIFY(!panel(*window)->isEnabled());
        // The session replaces its unit object when it reconnects.
        QTRY_VERIFY_WITH_TIMEOUT(window->session().smu() != before, 5000);
        QVERIFY(connected(*window));
        QCOMPARE(window->session().smu()->address(), sim.address());
        QVERIFY(panel(*window)->isEnabled());
        // After a reset nothing runs, and SMU 1's button is no longer checked.
        QVERIFY(!window->controlPresenter()->running());
        QVERIFY(!panel(*window)->smu_1_view->power_button->isChecked());

        const QStringList commands = sim.commandLog();
        // Commands before "reset" are the shutdown. The one right after it is the first command of
        // the reconnect.
        const qsizetype reset = commands.indexOf(QStringLiteral("reset"));
        QVERIFY2(reset >= 0, qPrintable(commands.join(", ")));
        const QStringList sent = commands.mid(0, reset);
        if (loop) {
            // With the loop, earlier entries may be loop reads, so only the tail is compared.
            QCOMPARE(sent.mid(sent.size() - beforeReset.size()), beforeReset);
        } else {
            // No measurement pass.
            QCOMPARE(sent, beforeReset);
        }
        // value() returns an empty string if "reset" was the last command, which makes this
        // comparison fail.
        QCOMPARE(commands.value(reset + 1), QStringLiteral("version"));
    }

    void unitLostMidLoopIsACommunicationError()
    {
        SimProcess sim(QStringLiteral("127.0.0.177"), {"--no-noise"});
        QVERIFY(sim.start());
        auto window = connectedWindow(sim);
        QVERIFY(connected(*window));
        SmuPanelView* smu1 = panel(*window)->smu_1_view;
        QVERIFY(switchOn(*window, smu1->power_button));
        QVERIFY(samplesGrow(*window, 2));

        // The simulator is stopped while the loop is running.
        sim.stop();
        QTRY_VERIFY_WITH_TIMEOUT(window->mainView()->error_dialog, 5000);
        QMessageBox* box = window->mainView()->error_dialog;
        QCOMPARE(box->windowTitle(), QStringLiteral("Communication Error"));
        QCOMPARE(box->text(),
                 QStringLiteral("The connection to the SMU has been lost. Please check the connection and try again."));
        QVERIFY(!panel(*window)->isEnabled());
        QVERIFY(!window->controlPresenter()->running());
        // The session stops being busy only after the error, so this is polled.
        QTRY_VERIFY(!window->session().busy());
        QVERIFY(!window->toolBarView()->connect_action->isChecked());
        // Searching is available again, so the user can look for the unit anew.
        QVERIFY(window->toolBarView()->search_action->isEnabled());
        QCOMPARE(smu1->voltage_lcd->accessibleName(), noReading);
    }

    void ivSweepTakesTheUnitFromTheLoopAndGivesItBack()
    {
        SimProcess sim(QStringLiteral("127.0.0.178"), {"--no-noise"});
        QVERIFY(sim.start());
        auto window = connectedWindow(sim);
        QVERIFY(connected(*window));
        ControlPanelView* front = panel(*window);
        QVERIFY(switchOn(*window, front->smu_1_view->power_button));
        QVERIFY(switchOn(*window, front->vsense_1_view->power_button));
        QTRY_VERIFY(window->session().smu()->vsense1().enabled());
        ToggleSwitch* logToggle = window->mainView()->dataLoggerView()->logger_control->log_toggle;
        logToggle->click();
        // Logging is turned on so the test can check that the sweep turns it off.
        QVERIFY(logToggle->isChecked());
        QVERIFY(samplesGrow(*window, 2));
        // The sweep is configured with 0.2 here, against 3600.0 in the next test.
        windowstates::setSweep(*window, 0.2);
        // The spy is attached before the start click so it catches the sweep's end.
        QSignalSpy finished(window->ivCurvePresenter(), &IVCurvePresenter::finished_signal);
        sim.clearCommandLog();

        // Right after the click the sweep owns the unit. The loop, toolbar and logger are all
        // stopped or disabled.
        QTest::mouseClick(startButton(*window), Qt::LeftButton);
        // The sweep has the unit now; its end comes queued.
        QVERIFY(window->ivCurvePresenter()->measurementRunning());
        QVERIFY(!window->controlPresenter()->running());
        QVERIFY(!window->toolBarView()->isEnabled());
        QVERIFY(!logToggle->isChecked());
        QVERIFY(!window->mainView()->dataLoggerView()->isEnabled());
        // The status bar reports that logging was stopped by the sweep.
        QCOMPARE(window->statusBarView()->logging_label->text(), QStringLiteral("Logging: Disabled"));
        // The loop's last report disables the tab; the sweep's points come later.
        QTRY_VERIFY(!front->isEnabled());
        // The sweep has not reported its end yet.
        QCOMPARE(finished.count(), 0);

        QVERIFY(finished.wait(10000));
        const QStringList commands = sim.commandLog();
        // The sweep's first voltage separates the loop's hand-over from the sweep's own commands.
        // It must not be the first command, because the switch-offs come before it.
        const qsizetype firstVoltage = commands.indexOf(QStringLiteral("smu1 set voltage 0.0"));
        QVERIFY2(firstVoltage > 0, qPrintable(commands.join(", ")));
        const QStringList handOver = commands.mid(0, firstVoltage);
        QVERIFY2(handOver.contains(QStringLiteral("smu1 set enabled False")) &&
                     handOver.contains(QStringLiteral("vsense1 set enabled False")),
                 qPrintable(handOver.join(", ")));
        // The loop measured nothing after switching its channels off.
        const qsizetype vsenseOff = commands.indexOf(QStringLiteral("vsense1 set enabled False"));
        QVERIFY(commands.mid(vsenseOff).filter(QStringLiteral("vsense1 measure")).isEmpty());
        // From the sweep's first voltage on, exactly three "smu1 measure" commands are sent. The
        // loop's earlier ones are subtracted using the hand-over count.
        QCOMPARE(commands.count(QStringLiteral("smu1 measure")) - handOver.count(QStringLiteral("smu1 measure")), 3);

        // The sweep reports its end before the session has taken the unit back.
        QTRY_VERIFY(connected(*window));
        QVERIFY(window->mainView()->dataLoggerView()->isEnabled());
        // Logging stays off after the sweep; it is not turned back on.
        QVERIFY(!logToggle->isChecked());
        QVERIFY(front->isEnabled());
        for (RGIconToggleButton* button : {front->smu_1_view->power_button, front->smu_2_view->power_button,
                                           front->vsense_1_view->power_button, front->vsense_2_view->power_button}) {
            QVERIFY(!button->isChecked());
        }
        QVERIFY(!window->controlPresenter()->running());
        QVERIFY(!window->session().loopRunning());
        // The channels stay off on the unit's model as well.
        QVERIFY(!window->session().smu()->smu1().enabled() && !window->session().smu()->vsense1().enabled());
        // The front panel works again: a channel switched on starts a new loop.
        QVERIFY(switchOn(*window, front->smu_1_view->power_button));
        QVERIFY(samplesGrow(*window, 1));
    }

    void closingDuringALongSweepStopsItAtOnce()
    {
        SimProcess sim(QStringLiteral("127.0.0.179"), {"--no-noise"});
        QVERIFY(sim.start());
        auto window = connectedWindow(sim);
        QVERIFY(connected(*window));
        // Configured with 3600.0, which the comment below ties to an hour's settle wait.
        windowstates::setSweep(*window, 3600.0);
        sim.clearCommandLog();
        QTest::mouseClick(startButton(*window), Qt::LeftButton);
        // The first point's voltage is set: its settle wait of an hour is on.
        QVERIFY(
            QTest::qWaitFor([&] { return sim.commandLog().count(QStringLiteral("smu1 set voltage 0.0")) == 2; }, 5000));
        sim.clearCommandLog();

        QStringList seen;
        // Answers Yes to the next modal dialogs and records the text each one showed.
        windowfixture::answerNextModal(QMessageBox::Yes, seen);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(window->close());
        // Closing must return within 2 s, even though the sweep is in the middle of an hour's
        // wait.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(seen, (QStringList{"Close?", "Source Measure Unit is still running, close anyway?"}));
        QVERIFY(!window->isVisible());
        // No worker thread of the window is still running after the close.
        QCOMPARE(window->threadPool().activeThreadCount(), 0);
        // The shutdown commands are sent asynchronously, so the test waits for three of them.
        QVERIFY(sim.waitForCommandCount(3));
        // The exact shutdown, in order: SMU 1 off, then both SMU voltages set to 0.
        QCOMPARE(sim.commandLog(),
                 (QStringList{"smu1 set enabled False", "smu1 set voltage 0.0", "smu2 set voltage 0.0"}));
    }
};

QUILLON_TEST_MAIN_WITH_LOG_FILE(TestLiveControl)

#include "test_live_control.moc"
