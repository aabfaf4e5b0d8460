// The window's unit session from state to state, driven as a user drives it against the
// simulated unit: what each event leads to, which controls can be reached afterwards, what
// the power buttons show and what the unit received; and closing the window in each state.
#include "KelvraDeviceFinder/KelvraDeviceFinder.h"
#include "KelvraWidgets/OutputLCD.h"
#include "KelvraWidgets/RGIconToggleButton.h"
#include "gui/MainWindow.h"
#include "models/KelvraSMU.h"
#include "models/UnitSession.h"
#include "support/SimProcess.h"
#include "support/TestLogFile.h"
#include "support/WindowFixture.h"
#include "support/WindowStates.h"
#include "util/LogFile.h"
#include "views/MainView.h"
#include "views/MenuBarView.h"
#include "views/StatusBarView.h"
#include "views/ToolBarView.h"
#include "views/data_plot/PlotTabView.h"
#include "views/data_plot/SmuLegendView.h"
#include "views/front_panel/ControlPanelView.h"
#include "views/front_panel/SmuPanelView.h"
#include "views/iv_curve/IVCurveButtonView.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using windowstates::Start;
using State = models::UnitSession::State;

namespace {

// What a connected window can be left with: the controls of each state, by the names
// windowstates::usableControls() gives them.
const QStringList liveControls{"connected", "reset", "panel", "legends", "logger", "iv start"};
const QStringList closedControls{"search", "file search", "logger"};

}  // namespace

Q_DECLARE_METATYPE(State)

class TestSessionStates : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<finder::KelvraDeviceFinder> m_finder;

    // A window whose searches look only at the simulated unit, connected to it and brought
    // to the start; the log then holds nothing yet.
    std::unique_ptr<MainWindow> windowAt(Start start, SimProcess& sim, windowstates::ResetTimes resetTimes = {})
    {
        m_finder = std::make_unique<finder::KelvraDeviceFinder>(windowfixture::finderFor({sim.address()}));
        auto window = std::make_unique<MainWindow>(*m_settings, *m_finder);
        if (!windowstates::connectWindow(*window)) {
            return nullptr;
        }
        sim.clearCommandLog();
        if (!windowstates::enter(
                *window, start, sim.address(), [&sim] { return sim.commandLog(); }, resetTimes)) {
            return nullptr;
        }
        // A loss on the way there showed its dialog; what follows shows its own.
        delete window->mainView()->error_dialog.data();
        sim.clearCommandLog();
        return window;
    }

    static void perform(MainWindow& window, const QString& event)
    {
        ControlPanelView* front = windowstates::panel(window);
        if (event == QLatin1String("switch SMU 1 on")) {
            QTest::mouseClick(front->smu_1_view->power_button, Qt::LeftButton);
        } else if (event == QLatin1String("switch SMU 2 on")) {
            QTest::mouseClick(front->smu_2_view->power_button, Qt::LeftButton);
        } else if (event == QLatin1String("legend SMU 1 on")) {
            QTest::mouseClick(windowstates::plotTab(window)->smu_1_legend->power_button, Qt::LeftButton);
        } else if (event == QLatin1String("IV Start")) {
            QTest::mouseClick(windowstates::sweepButtons(window)->start_button, Qt::LeftButton);
        } else if (event == QLatin1String("IV Cancel")) {
            QTest::mouseClick(windowstates::sweepButtons(window)->stop_button, Qt::LeftButton);
        } else if (event == QLatin1String("Reset")) {
            windowstates::setResetTimes(window, {});
            QTest::mouseClick(windowstates::toolButton(window, window.toolBarView()->reset_action), Qt::LeftButton);
        } else if (event == QLatin1String("File > Search, Connect")) {
            window.menuBarView()->search_action->trigger();
            QVERIFY(window.toolBarPresenter()->searching());
            QVERIFY(windowstates::connectWindow(window));
        } else {
            QFAIL(qPrintable(QStringLiteral("no such event: %1").arg(event)));
        }
    }

    // In the state with nothing more under way: no task on the pool once Idle or Closed,
    // and the search that follows a lost unit ended.
    static bool settledIn(const MainWindow& window, State state)
    {
        const models::UnitSession& session = window.session();
        if (session.state() != state) {
            return false;
        }
        if (state != State::Idle && state != State::Closed) {
            return true;
        }
        return !session.busy() && !window.toolBarPresenter()->searching();
    }

    static QString dialogTitle(MainWindow& window)
    {
        const QPointer<QMessageBox>& box = window.mainView()->error_dialog;
        return box ? box->windowTitle() : QString();
    }

private slots:
    void initTestCase()
    {
        // QTest routes messages through its own handler once it runs: put the log file back.
        util::LogFile::install(util::LogFile::path());
    }

    void init() { m_settings = windowfixture::freshSettings(m_dir); }

    void cleanup() { m_finder.reset(); }

    void eventsLeadToOneStateThatEveryControlFollows_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("event");
        // Simulator options beyond those of the start.
        QTest::addColumn<QStringList>("fault");
        // The state and the power buttons as the event's handling returns.
        QTest::addColumn<State>("atOnce");
        QTest::addColumn<QStringList>("onAtOnce");
        // Once nothing more is under way.
        QTest::addColumn<State>("next");
        QTest::addColumn<QStringList>("usable");
        QTest::addColumn<QStringList>("on");
        // The unit's orders after the event, "; "-joined, as a pattern.
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("dialog");

        const QString lost = QStringLiteral("Communication Error");
        const QStringList none;
        // A switch-on cut short: the range reached the unit, then connections were refused
        // (the refusal may come a command or two late); nothing after, not even the
        // switch-off, whose first command found the unit gone.
        const auto cutShort = [](const char* channel) {
            return QStringLiteral("%1 set range 1(; %1 set (limiti|limitv|osr|voltage) [-0-9.e]+)*")
                .arg(QLatin1String(channel));
        };

        QTest::newRow("measuring: a queued switch-on meets a refused connection")
            << "measuring"
            << "switch SMU 2 on" << QStringList{"--refuse-after", "smu2 set range"} << State::Measuring
            << QStringList{"smu1", "smu2"} << State::Closed << closedControls << none << cutShort("smu2") << lost;
        // The one connection that times out fails the change; the switch-off after it gets through.
        QTest::newRow("measuring: a queued switch-on whose connection times out")
            << "measuring"
            << "switch SMU 2 on" << QStringList{"--stall-after", "smu2 set range"} << State::Measuring
            << QStringList{"smu1", "smu2"} << State::Closed << closedControls << none
            << "smu2 set range 1; smu1 set enabled False; vsense1 set enabled False; vsense2 set enabled False" << lost;
        QTest::newRow("idle: a switch-on meets a refused connection")
            << "idle"
            << "switch SMU 1 on" << QStringList{"--refuse-after", "smu1 set range"} << State::Closed << none
            << State::Closed << closedControls << none << cutShort("smu1") << lost;
        QTest::newRow("resetting: IV Start") << "resetting"
                                             << "IV Start" << none << State::Resetting << none << State::Idle
                                             << liveControls << none << QString() << QString();
        QTest::newRow("resetting a measurement: IV Start")
            << "resetting measuring"
            << "IV Start" << none << State::Resetting << none << State::Idle << liveControls << none << QString()
            << QString();
        QTest::newRow("resetting: a legend's power button")
            << "resetting"
            << "legend SMU 1 on" << none << State::Resetting << none << State::Idle << liveControls << none << QString()
            << QString();
        QTest::newRow("resetting a measurement: a legend's power button")
            << "resetting measuring"
            << "legend SMU 1 on" << none << State::Resetting << none << State::Idle << liveControls << none << QString()
            << QString();
        QTest::newRow("idle: a reset the unit does not come back from")
            << "idle"
            << "Reset" << QStringList{"--reset-time", "60000"} << State::Resetting << none << State::Closed
            << closedControls << none << "vsense1 set enabled False; vsense2 set enabled False; reset" << lost;
        QTest::newRow("measuring: a reset the unit does not come back from")
            << "measuring"
            << "Reset" << QStringList{"--reset-time", "60000"} << State::Resetting << none << State::Closed
            << closedControls << none
            << "smu1 set enabled False; vsense1 set enabled False; vsense2 set enabled False; reset" << lost;
        QTest::newRow("lost: File > Search, then Connect")
            << "lost"
            << "File > Search, Connect" << none << State::Idle << none << State::Idle << liveControls << none
            << QString() << QString();
        QTest::newRow("sweeping: a legend's power button")
            << "sweeping"
            << "legend SMU 1 on" << none << State::Sweeping << none << State::Sweeping << QStringList{"connected"}
            << none << QString() << QString();
        QTest::newRow("sweeping: IV Cancel")
            << "sweeping"
            << "IV Cancel" << none << State::Sweeping << none << State::Idle << liveControls << none
            << "smu1 set enabled False; smu1 set voltage 0.0; smu2 set voltage 0.0" << QString();
    }
    void eventsLeadToOneStateThatEveryControlFollows()
    {
        QFETCH(QString, start);
        QFETCH(QString, event);
        QFETCH(QStringList, fault);
        QFETCH(State, atOnce);
        QFETCH(QStringList, onAtOnce);
        QFETCH(State, next);
        QFETCH(QStringList, usable);
        QFETCH(QStringList, on);
        QFETCH(QString, sent);
        QFETCH(QString, dialog);
        const std::optional<Start> from = windowstates::startNamed(start);
        QVERIFY(from);
        SimProcess sim(QStringLiteral("127.0.0.240"), windowstates::simArguments(*from) + fault);
        QVERIFY(sim.start());
        const std::unique_ptr<MainWindow> window = windowAt(*from, sim);
        QVERIFY(window);

        perform(*window, event);
        if (QTest::currentTestFailed()) {
            return;
        }
        QCOMPARE(window->session().state(), atOnce);
        QCOMPARE(windowstates::channelsShownOn(*window).join(", "), onAtOnce.join(", "));

        QTRY_VERIFY_WITH_TIMEOUT(settledIn(*window, next), 15000);
        QCOMPARE(windowstates::usableControls(*window).join(", "), usable.join(", "));
        QCOMPARE(windowstates::channelsShownOn(*window).join(", "), on.join(", "));
        // The last orders may still be on their way to the unit.
        const auto given = [&sim] { return windowstates::orders(sim.commandLog()).join(QLatin1String("; ")); };
        QTRY_VERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(sent)).match(given()).hasMatch(),
                     qPrintable(QStringLiteral("sent: %1\nexpected: %2").arg(given(), sent)));
        QCOMPARE(dialogTitle(*window), dialog);
    }

    void closingEndsWithinTwoSecondsWithTheOutputsOff_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("asks");
        // What the unit received from the moment the window was asked to close.
        QTest::addColumn<QStringList>("sent");
        // SMU 2 was never switched on: it is off already.
        QTest::newRow("measuring") << "measuring" << true
                                   << QStringList{"smu1 set enabled False", "vsense1 set enabled False",
                                                  "vsense2 set enabled False"};
        // Every channel went off before the reset; the unit is away now, and its wait is cut short.
        QTest::newRow("resetting") << "resetting" << true << QStringList();
        QTest::newRow("resetting a measurement") << "resetting measuring" << true << QStringList();
        // The sweep waits an hour at its first point.
        QTest::newRow("sweeping") << "sweeping" << true
                                  << QStringList{"smu1 set enabled False", "smu1 set voltage 0.0",
                                                 "smu2 set voltage 0.0"};
        // Reported lost already; there is nothing to ask about and nothing to send.
        QTest::newRow("lost") << "lost" << false << QStringList();
    }
    void closingEndsWithinTwoSecondsWithTheOutputsOff()
    {
        QFETCH(QString, start);
        QFETCH(bool, asks);
        QFETCH(QStringList, sent);
        const std::optional<Start> from = windowstates::startNamed(start);
        QVERIFY(from);
        SimProcess sim(QStringLiteral("127.0.0.241"), windowstates::simArguments(*from));
        QVERIFY(sim.start());
        // A reset's own times: the wait alone is longer than closing may take.
        const std::unique_ptr<MainWindow> window =
            windowAt(*from, sim, {models::KelvraSMU::RESET_WAIT, models::KelvraSMU::RESET_GRACE});
        QVERIFY(window);

        QStringList seen;
        if (asks) {
            windowfixture::answerNextModal(QMessageBox::Yes, seen);
        }
        QElapsedTimer clock;
        clock.start();
        QVERIFY(window->close());
        // A bound on what the user waits for, not a benchmark.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        const QStringList question{"Close?", "Source Measure Unit is still running, close anyway?"};
        QCOMPARE(seen, asks ? question : QStringList());
        QVERIFY(!window->isVisible());
        QCOMPARE(window->session().state(), State::Closed);
        QCOMPARE(window->threadPool().activeThreadCount(), 0);
        QTRY_COMPARE(windowstates::orders(sim.commandLog()), sent);
    }

    // After the hand-over no display of a channel that is off goes on showing the loop's
    // last pass, and the plan the tab took from the session is the one it measures.
    void afterASweepFromMeasuringEveryDisplayIsEmpty()
    {
        SimProcess sim(QStringLiteral("127.0.0.162"), windowstates::simArguments(Start::Measuring));
        QVERIFY(sim.start());
        const std::unique_ptr<MainWindow> window = windowAt(Start::Measuring, sim);
        QVERIFY(window);
        ControlPanelView* front = windowstates::panel(*window);
        QTRY_VERIFY(front->smu_1_view->voltage_lcd->accessibleName() != QLatin1String("--.---"));
        perform(*window, QStringLiteral("IV Start"));
        QTRY_VERIFY_WITH_TIMEOUT(settledIn(*window, State::Idle), 15000);
        for (QWidget* display : {static_cast<QWidget*>(front->smu_1_view->voltage_lcd),
                                 static_cast<QWidget*>(front->smu_1_view->current_lcd),
                                 static_cast<QWidget*>(front->vsense_1_view->voltage_lcd)}) {
            QCOMPARE(display->accessibleName(), QStringLiteral("--.---"));
        }
    }

    // Start takes the unit from a window that logs and measures: the status bar says what
    // the hand-over stopped, and the logger's own status follows.
    void aSweepSaysWhatItStops()
    {
        SimProcess sim(QStringLiteral("127.0.0.166"), windowstates::simArguments(Start::Measuring));
        QVERIFY(sim.start());
        const std::unique_ptr<MainWindow> window = windowAt(Start::Measuring, sim);
        QVERIFY(window);
        const QLabel* logging = window->statusBarView()->logging_label;
        window->mainView()->dataLoggerView()->logger_control->log_toggle->click();
        QTRY_COMPARE(logging->text(), QStringLiteral("Logging: Enabled"));
        perform(*window, QStringLiteral("IV Start"));
        QCOMPARE(window->statusBarView()->currentMessage(),
                 QStringLiteral("Logging stopped and every channel switched off for the IV sweep."));
        QTRY_COMPARE(logging->text(), QStringLiteral("Logging: Disabled"));
        QTRY_VERIFY_WITH_TIMEOUT(settledIn(*window, State::Idle), 15000);
    }

    // Disconnect, then Connect again while the loop's last pass still ends: the unit is
    // opened once the loop has ended, and the button says so.
    void connectWhileTheLastPassEndsLeavesTheButtonChecked()
    {
        SimProcess sim(QStringLiteral("127.0.0.163"),
                       windowstates::simArguments(Start::Measuring) + QStringList{"--late", "150"});
        QVERIFY(sim.start());
        const std::unique_ptr<MainWindow> window = windowAt(Start::Measuring, sim);
        QVERIFY(window);
        QWidget* connectButton = windowstates::toolButton(*window, window->toolBarView()->connect_action);
        QTest::mouseClick(connectButton, Qt::LeftButton);
        QVERIFY(window->session().loopRunning());
        QTest::mouseClick(connectButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(settledIn(*window, State::Idle), 15000);
        QVERIFY(window->toolBarView()->connect_action->isChecked());
        // The next click disconnects.
        QTest::mouseClick(connectButton, Qt::LeftButton);
        QTRY_COMPARE(window->session().state(), State::Closed);
    }

    // Closing with a unit that stops taking commands part way through the switch-off: each
    // channel is still asked, the close stays bounded, and what may be on is said.
    void closingSaysWhatMayStillBeOn()
    {
        SimProcess sim(QStringLiteral("127.0.0.164"), windowstates::simArguments(Start::Measuring) +
                                                          QStringList{"--refuse-after", "smu1 set enabled False"});
        QVERIFY(sim.start());
        const std::unique_ptr<MainWindow> window = windowAt(Start::Measuring, sim);
        QVERIFY(window);
        QTest::mouseClick(windowstates::panel(*window)->smu_2_view->power_button, Qt::LeftButton);
        QTRY_VERIFY(sim.commandLog().contains(QStringLiteral("smu2 measure")));
        QStringList seen;
        windowfixture::answerNextModal(QMessageBox::Yes, seen);
        // The warning comes after the question: answered only once it is up.
        QStringList warned;
        QTimer warning;
        connect(&warning, &QTimer::timeout, this, [&warned, &warning] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr && box->button(QMessageBox::Ok) != nullptr) {
                warning.stop();
                warned << box->windowTitle() << box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        warning.start(10);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(window->close());
        QVERIFY2(clock.elapsed() < MainWindow::CLOSE_BOUND_MS + 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(warned.value(0), QStringLiteral("Outputs May Be On"));
        QVERIFY2(warned.value(1).contains(QLatin1String("SMU 2")), qPrintable(warned.join('|')));
        QVERIFY2(!warned.value(1).contains(QLatin1String("SMU 1")), qPrintable(warned.join('|')));
    }
};

QUILLON_TEST_MAIN_WITH_LOG_FILE(TestSessionStates)

#include "test_session_states.moc"
