/*
 * GUI tests of connecting the main window to simulated units on loopback. Each test starts one or
 * more simulators, builds a window whose finder sees only the given addresses and waits for its
 * first search, then triggers toolbar actions. Results are checked in the toolbar's state and
 * tips, the status bar, the error dialog, the log file and the simulator's command log. A lost
 * unit is made by stopping its simulator after the window has found or opened it. Settings are
 * fresh per test in a temporary directory, and the finder is dropped only in cleanup, once that
 * test's window is gone.
 */
#include "KelvraDeviceFinder/KelvraDeviceFinder.h"
#include "gui/MainWindow.h"
#include "models/KelvraSMU.h"
#include "support/SimProcess.h"
#include "support/TestLogFile.h"
#include "support/WidgetText.h"
#include "support/WindowFixture.h"
#include "util/Failures.h"
#include "util/LogFile.h"
#include "views/MainView.h"
#include "views/StatusBarView.h"
#include "views/ToolBarView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

using widgettext::entries;

namespace {

// Reads the whole log file; if it cannot be opened the result is empty, so the contains() checks
// fail rather than crash.
QString logText()
{
    QFile log(util::LogFile::path());
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}

}  // namespace

class TestConnection : public QObject {
    Q_OBJECT

private:
    // Lives for the whole class; each test's settings are created inside it.
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    // The window is built with *m_finder, so the finder is held here for the test's length and
    // reset only in cleanup.
    std::unique_ptr<finder::KelvraDeviceFinder> m_finder;

    // A window whose searches look only at the given simulated units.
    std::unique_ptr<MainWindow> makeWindow(const QStringList& discovery)
    {
        // Each call replaces the previous finder with one limited to the given addresses.
        m_finder = std::make_unique<finder::KelvraDeviceFinder>(windowfixture::finderFor(discovery));
        auto window = std::make_unique<MainWindow>(*m_settings, *m_finder);
        // The first search runs on a worker; the tests start from its result.
        if (!windowfixture::searchEnded(*window->toolBarPresenter())) {
            // Only a warning: a test that then compares the address list fails there.
            qWarning("The first search did not end");
        }
        return window;
    }

    static void prime(const QString& address, bool fanMode, bool darkMode, bool shutter)
    {
        // A short-lived model sets fan, dark mode and shutter before the window connects, so the
        // window must read these states rather than set them.
        models::KelvraSMU unit(address);
        unit.setFanMode(fanMode);
        unit.setDarkMode(darkMode);
        unit.setShutter(shutter);
    }

    static void verifyConnected(MainWindow& window)
    {
        const ToolBarView* bar = window.toolBarView();
        // Connected means: a session unit, the connect action checked with its disconnect tip, all
        // four unit switches enabled, and search and address choice locked.
        QVERIFY(window.session().smu());
        QVERIFY(bar->isEnabled());
        QVERIFY(bar->connect_action->isChecked());
        QCOMPARE(bar->connect_action->statusTip(), QStringLiteral("Disconnect from the Source Measure Unit."));
        QVERIFY(bar->reset_action->isEnabled() && bar->fan_action->isEnabled() && bar->led_action->isEnabled() &&
                bar->shutter_action->isEnabled());
        QVERIFY(!bar->search_action->isEnabled() && !bar->address_box->isEnabled());
    }

    static void verifyNotConnected(MainWindow& window)
    {
        const ToolBarView* bar = window.toolBarView();
        QVERIFY(bar->isEnabled());
        QVERIFY(!bar->connect_action->isChecked());
        QCOMPARE(bar->connect_action->statusTip(), QStringLiteral("Connect to the Source Measure Unit."));
        // Not connected checks only reset and fan among the unit switches.
        QVERIFY(!bar->reset_action->isEnabled() && !bar->fan_action->isEnabled());
        QVERIFY(bar->search_action->isEnabled() && bar->address_box->isEnabled());
    }

    static void verifyErrorDialog(MainWindow& window, const QString& title, const QString& text)
    {
        // The dialog pointer is null until an error has been shown; QVERIFY stops the check there.
        QMessageBox* box = window.mainView()->error_dialog;
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->windowTitle(), title);
        QCOMPARE(box->text(), text);
    }

private slots:
    void initTestCase()
    {
        // QTest routes messages through its own handler once it runs: put the log file back.
        util::LogFile::install(util::LogFile::path());
    }

    // Fresh settings per test keep one test's saved state from reaching the next.
    void init() { m_settings = windowfixture::freshSettings(m_dir); }

    void cleanup()
    {
        // Windows are gone by now; their finder may go too.
        m_finder.reset();
    }

    void connectingShowsTheUnitAndSendsNothingToIt_data()
    {
        QTest::addColumn<bool>("fanMode");
        QTest::addColumn<bool>("darkMode");
        QTest::addColumn<bool>("shutter");
        QTest::addColumn<QStringList>("tips");
        // One row end to end; test_toolbar covers the tips of every state.
        QTest::newRow("fan automatic, lit, shutter on")
            << true << false << true
            << QStringList{"Turn the fan off.", "Turn the SMU indicator LEDs off.", "Turn shutter output off."};
    }
    void connectingShowsTheUnitAndSendsNothingToIt()
    {
        QFETCH(bool, fanMode);
        QFETCH(bool, darkMode);
        QFETCH(bool, shutter);
        QFETCH(QStringList, tips);
        // The list entry is built from the board number, as "R4417-7" below shows.
        SimProcess sim(QStringLiteral("127.0.0.63"), {"--board-number", "7", "--hardware", "1.2.0", "--firmware",
                                                      "2.4.1", "--mac", "00:1A:2B:3C:4D:5E"});
        QVERIFY(sim.start());
        prime(sim.address(), fanMode, darkMode, shutter);
        auto window = makeWindow({"127.0.0.63"});
        QCOMPARE(entries(window->toolBarView()->address_box), QStringList{"R4417-7 (127.0.0.63)"});
        // Being listed does not open the unit.
        QVERIFY(!window->session().smu());

        // Clearing after priming and the first search leaves only what connecting sends.
        sim.clearCommandLog();
        window->toolBarView()->connect_action->trigger();
        verifyConnected(*window);
        QCOMPARE(window->session().smu()->address(), QStringLiteral("127.0.0.63"));
        const StatusBarView* status = window->statusBarView();
        QCOMPARE(status->hardware_version->text(), QStringLiteral("1.2.0"));
        QCOMPARE(status->firmware_version->text(), QStringLiteral("2.4.1"));
        QCOMPARE(status->mac_address_line->text(), QStringLiteral("00:1A:2B:3C:4D:5E"));
        // One spelling of the serial number: the entry's, in the status bar and the list's tip.
        QCOMPARE(status->serial_number->text(), QStringLiteral("R4417-7"));
        const ToolBarView* bar = window->toolBarView();
        QCOMPARE(bar->address_box->toolTip(), QStringLiteral("Connected to Serial number R4417-7, at 127.0.0.63"));
        QCOMPARE(bar->fan_action->isChecked(), fanMode);
        QCOMPARE(bar->led_action->isChecked(), !darkMode);
        QCOMPARE(bar->shutter_action->isChecked(), shutter);
        QCOMPARE(
            (QStringList{bar->fan_action->statusTip(), bar->led_action->statusTip(), bar->shutter_action->statusTip()}),
            tips);
        // Opening reads the unit (6 commands) and its properties (17); showing them sends nothing.
        QVERIFY(sim.waitForCommandCount(23));
        const QStringList commands = sim.commandLog();
        // Exactly 23 commands, and none of them containing "set ", so connecting only read the
        // unit.
        QCOMPARE(commands.size(), 23);
        QVERIFY2(commands.filter(QStringLiteral("set ")).isEmpty(), qPrintable(commands.join(", ")));
    }

    void switchesReachTheUnit()
    {
        SimProcess sim(QStringLiteral("127.0.0.64"), {"--board-number", "3"});
        QVERIFY(sim.start());
        // Primed with fan 0, dark mode on and shutter off; each trigger below flips one of them.
        prime(sim.address(), false, true, false);
        auto window = makeWindow({"127.0.0.64"});
        window->toolBarView()->connect_action->trigger();
        verifyConnected(*window);
        // Cleared after connecting so only the three switches' commands remain.
        sim.clearCommandLog();

        window->toolBarView()->fan_action->trigger();
        window->toolBarView()->led_action->trigger();
        window->toolBarView()->shutter_action->trigger();
        QVERIFY(sim.waitForCommandCount(3));
        QCOMPARE(sim.commandLog(), (QStringList{"set fan mode 2", "set dark mode False", "set shutter True"}));
    }

    void unitGoneBeforeConnectingIsAConnectionErrorAndAFreshSearch()
    {
        SimProcess gone(QStringLiteral("127.0.0.65"), {"--board-number", "4"});
        SimProcess staying(QStringLiteral("127.0.0.66"), {"--board-number", "5"});
        QVERIFY(gone.start() && staying.start());
        auto window = makeWindow({"127.0.0.65", "127.0.0.66"});
        QCOMPARE(entries(window->toolBarView()->address_box),
                 (QStringList{"R4417-4 (127.0.0.65)", "R4417-5 (127.0.0.66)"}));
        // Stopped after the search listed it, so the first entry names a unit that is no longer
        // there.
        gone.stop();

        window->toolBarView()->connect_action->trigger();
        // The failed open shows a connection error, leaves the window unconnected, runs a fresh
        // search that drops the stopped unit, and writes an error line to the log.
        verifyErrorDialog(*window, "Connection Error",
                          "The SMU could not be found. Please check the connection and try again.");
        verifyNotConnected(*window);
        QVERIFY(!window->session().smu());
        QVERIFY(windowfixture::searchEnded(*window->toolBarPresenter()));
        QCOMPARE(entries(window->toolBarView()->address_box), QStringList{"R4417-5 (127.0.0.66)"});
        QVERIFY(window->toolBarView()->connect_action->isEnabled());
        const QString log = logText();
        QVERIFY(log.contains(QStringLiteral(" - models.UnitSession - ERROR - ")));
        QVERIFY(log.contains(QStringLiteral("ConnectionError: ")));
    }

    void unitThatCannotBeReadGoesToTheErrorHandlerAndLeavesTheBarUsable()
    {
        // An unreadable hardware version makes reading the unit fail during connect.
        SimProcess sim(QStringLiteral("127.0.0.67"), {"--board-number", "6", "--hardware", "not a version"});
        QVERIFY(sim.start());
        auto window = makeWindow({"127.0.0.67"});
        // Handed to the report where it was caught, never unwound through Qt's frames.
        QStringList reported;
        // The reporter rethrows the captured exception to read its kind; anything that is not a
        // util::Failure is counted as "unknown".
        window->setUnhandledReporter([&reported](std::exception_ptr failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const util::Failure& caught) {
                reported << caught.kind();
            } catch (...) {
                reported << QStringLiteral("unknown");
            }
        });
        window->toolBarView()->connect_action->trigger();
        // Exactly one report, and the bar stays usable with the unit still listed.
        QCOMPARE(reported.size(), 1);
        verifyNotConnected(*window);
        QVERIFY(windowfixture::searchEnded(*window->toolBarPresenter()));
        QCOMPARE(entries(window->toolBarView()->address_box), QStringList{"R4417-6 (127.0.0.67)"});
    }

    void switchToALostUnitIsACommunicationError_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("fan") << "fan";
        QTest::newRow("led") << "led";
        QTest::newRow("shutter") << "shutter";
    }
    void switchToALostUnitIsACommunicationError()
    {
        QFETCH(QString, which);
        SimProcess sim(QStringLiteral("127.0.0.68"), {"--board-number", "8"});
        QVERIFY(sim.start());
        auto window = makeWindow({"127.0.0.68"});
        window->toolBarView()->connect_action->trigger();
        verifyConnected(*window);
        sim.stop();

        ToolBarView* bar = window->toolBarView();
        // Picks the switch of this row; anything but "fan" or "led" is the shutter.
        QAction* action = which == "fan" ? bar->fan_action : which == "led" ? bar->led_action : bar->shutter_action;
        action->trigger();
        verifyErrorDialog(*window, "Communication Error",
                          "The connection to the SMU has been lost. Please check the connection and try again.");
        verifyNotConnected(*window);
        QVERIFY(windowfixture::searchEnded(*window->toolBarPresenter()));
        // The new search finds nothing, so the list is empty and connect is disabled.
        QCOMPARE(entries(bar->address_box), QStringList());
        QVERIFY(!bar->connect_action->isEnabled());
        QVERIFY(logText().contains(QStringLiteral(" - models.UnitSession - ERROR - ")));
    }

    void disconnectKeepsTheListAndTheUnitsFigures()
    {
        SimProcess sim(QStringLiteral("127.0.0.63"), {"--board-number", "9", "--firmware", "2.5.0"});
        QVERIFY(sim.start());
        auto window = makeWindow({"127.0.0.63"});
        window->toolBarView()->connect_action->trigger();
        verifyConnected(*window);
        // Cleared after connecting so the disconnect below can be shown to send nothing.
        sim.clearCommandLog();

        window->toolBarView()->connect_action->trigger();
        verifyNotConnected(*window);
        QCOMPARE(entries(window->toolBarView()->address_box), QStringList{"R4417-9 (127.0.0.63)"});
        // Disconnecting keeps the session's unit object and its shown firmware.
        QVERIFY(window->session().smu());
        QCOMPARE(window->statusBarView()->firmware_version->text(), QStringLiteral("2.5.0"));
        // No search: the unit heard nothing.
        QVERIFY(sim.commandLog().isEmpty());
    }

    void resetReopensTheUnitAtTheSameAddress()
    {
        // The simulator takes its reset time from the flag; the window's wait of 400 ms is set on
        // the open unit below.
        SimProcess sim(QStringLiteral("127.0.0.64"), {"--board-number", "10", "--reset-time", "150"});
        QVERIFY(sim.start());
        auto window = makeWindow({"127.0.0.64"});
        window->toolBarView()->connect_action->trigger();
        verifyConnected(*window);
        const std::shared_ptr<models::KelvraSMU> before = window->session().smu();
        before->setResetWait(400ms);
        sim.clearCommandLog();

        window->toolBarView()->reset_action->trigger();
        // The toolbar is disabled while the reset runs.
        QVERIFY(!window->toolBarView()->isEnabled());
        // Reopening makes a new unit object; the test waits up to 5 s for it.
        QTRY_VERIFY_WITH_TIMEOUT(window->session().smu() != before, 5000);
        verifyConnected(*window);
        QCOMPARE(window->session().smu()->address(), QStringLiteral("127.0.0.64"));
        const QStringList commands = sim.commandLog();
        const qsizetype reset = commands.indexOf(QStringLiteral("reset"));
        QVERIFY2(reset >= 0, qPrintable(commands.join(", ")));
        // Before the reset both vsense channels are switched off, and "version" is the first
        // command after it.
        QCOMPARE(commands.mid(0, reset), (QStringList{"vsense1 set enabled False", "vsense2 set enabled False"}));
        QCOMPARE(commands.value(reset + 1), QStringLiteral("version"));
    }

    void resetOfALostUnitIsACommunicationError()
    {
        SimProcess sim(QStringLiteral("127.0.0.65"), {"--board-number", "11"});
        QVERIFY(sim.start());
        auto window = makeWindow({"127.0.0.65"});
        window->toolBarView()->connect_action->trigger();
        verifyConnected(*window);
        sim.stop();

        window->toolBarView()->reset_action->trigger();
        // The error after a reset arrives later, so the test waits up to 5 s for the dialog to
        // exist.
        QTRY_VERIFY_WITH_TIMEOUT(window->mainView()->error_dialog, 5000);
        verifyErrorDialog(*window, "Communication Error",
                          "The connection to the SMU has been lost. Please check the connection and try again.");
        verifyNotConnected(*window);
        QVERIFY(windowfixture::searchEnded(*window->toolBarPresenter()));
        // Unlike a failed connect, the fresh search after a lost unit leaves the list empty.
        QCOMPARE(entries(window->toolBarView()->address_box), QStringList());
    }
};

QUILLON_TEST_MAIN_WITH_LOG_FILE(TestConnection)

#include "test_connection.moc"
