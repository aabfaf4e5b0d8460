/*
 * Qt Test cases for how the main window wires its menu bar to the tool bar, status bar, theme and
 * update check, each on a real MainWindow over fresh settings and a device finder limited to the
 * given addresses. LogCapture records the window's log lines, so the cases can check that the
 * update check is logged and in what order. SimProcess runs a simulated unit, and a silent
 * QTcpServer stands in for an update server that never answers; with them the cases check that
 * searches and checks do not block the event loop. Other cases cover the theme key, the close
 * question, child windows and when search is offered.
 */
#include "KelvraDeviceFinder/KelvraDeviceFinder.h"
#include "KelvraWidgets/IconProvider.h"
#include "gui/MainWindow.h"
#include "gui/UpdateCheck.h"
#include "presenters/MenuBarPresenter.h"
#include "presenters/ToolBarPresenter.h"
#include "support/BlockingTask.h"
#include "support/SimProcess.h"
#include "support/WindowFixture.h"
#include "util/LogFile.h"
#include "views/AboutView.h"
#include "views/LicenseView.h"
#include "views/MenuBarView.h"
#include "views/StatusBarView.h"
#include "views/ToolBarView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLabel>
#include <QMessageBox>
#include <QSemaphore>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Collects what is logged under "gui.MainWindow" while it lives, and passes everything on.
class LogCapture {
public:
    // Clears the shared lines and installs handle, saving the handler it replaces. Two captures
    // alive at once would share one list, so the cases only ever have one.
    LogCapture()
    {
        s_lines.clear();
        s_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    // Puts back the saved handler; captures must therefore end in the reverse order of their
    // start.
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    QStringList lines() const { return s_lines; }

private:
    // Keeps only the first line of each message logged under the window's category, so multi-line
    // messages compare as one line. Every message is still passed on, so the log file keeps
    // receiving them.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (QLatin1String(context.category) == QLatin1String("gui.MainWindow")) {
            s_lines << message.section(QLatin1Char('\n'), 0, 0);
        }
        if (s_previous) {
            s_previous(type, context, message);
        }
    }
    // The state is static because a Qt message handler is a plain function pointer that has no
    // object of its own.
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

}  // namespace

class TestMenuWindow : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    // Kept as a member because the window is handed a reference to it; cleanup() resets it only
    // after each case's window is gone.
    std::unique_ptr<finder::KelvraDeviceFinder> m_finder;

    // Each call replaces the finder, so any earlier window has to be destroyed before a second one
    // is made.
    std::unique_ptr<MainWindow> makeWindow(const QStringList& discovery = {QStringLiteral("127.0.0.152")})
    {
        m_finder = std::make_unique<finder::KelvraDeviceFinder>(windowfixture::finderFor(discovery));
        auto window = std::make_unique<MainWindow>(*m_settings, *m_finder);
        // The first search runs on a worker; the tests start from its result.
        if (!windowfixture::searchEnded(*window->toolBarPresenter())) {
            // Only a warning, so the case goes on and its own checks report what went wrong.
            qWarning("The first search did not end");
        }
        return window;
    }

private slots:
    void initTestCase()
    {
        // QTest routes messages through its own handler once it runs: put the log file back.
        util::LogFile::install(util::LogFile::path());
    }

    void init()
    {
        // Each case starts from new settings, so nothing stored by one case reaches the next.
        m_settings = windowfixture::freshSettings(m_dir);
        // Nothing listens there: a check fails at once, without leaving this machine.
        m_settings->setValue("util.Defaults/remote_update_url", "https://127.0.0.151:9/version.txt");
    }

    void cleanup() { m_finder.reset(); }

    void menuBarIsInstalledAndThemedByTheWindow()
    {
        auto window = makeWindow();
        // menuBar() returns the view, which shows the window installed it.
        QCOMPARE(window->menuBar(), window->menuBarView());
        const MenuBarView* menu = window->menuBarView();
        QCOMPARE(menu->icon_colour, QApplication::palette().color(QPalette::ButtonText));
        // Dark uses the filled glyph and light the outline glyph.
        const QString filled =
            window->theme() == QLatin1String("dark") ? "mdi6.information" : "mdi6.information-outline";
        QCOMPARE(menu->about_action->icon().pixmap(24).toImage(),
                 icons::icon(filled, menu->icon_colour).pixmap(24).toImage());

        // The theme entry switches the whole window, menu included.
        const QString before = window->theme();
        window->menuBarView()->theme_action->trigger();
        QVERIFY(window->theme() != before);
        QCOMPARE(menu->icon_colour, QApplication::palette().color(QPalette::ButtonText));
        const QString now = window->theme() == QLatin1String("dark") ? "mdi6.information" : "mdi6.information-outline";
        QCOMPARE(menu->about_action->icon().pixmap(24).toImage(),
                 icons::icon(now, menu->icon_colour).pixmap(24).toImage());
        // The about window's logo follows the same theme switch.
        QCOMPARE(window->menuBarPresenter()->about_view->logoPath(), window->theme() == QLatin1String("dark")
                                                                         ? QStringLiteral(":/kelvra-logo-white-svg")
                                                                         : QStringLiteral(":/kelvra-logo-blue-svg"));
        window->close();
    }

    // "Toggle theme" has a key of its own, taken by no other entry of the window.
    void themeHasAKeyOfItsOwn()
    {
        auto window = makeWindow();
        // The hidden pages are built here so their actions exist before the scan for clashing
        // shortcuts. The window must be active for key clicks to reach its shortcuts.
        window->buildHiddenTabs();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QAction* theme = window->menuBarView()->theme_action;
        const QKeySequence keys(Qt::CTRL | Qt::SHIFT | Qt::Key_T);
        QCOMPARE(theme->shortcut(), keys);
        // Every QAction under the window is scanned, including the menus' actions.
        for (const QAction* action : window->findChildren<QAction*>()) {
            QVERIFY2(action == theme || !action->shortcuts().contains(keys), qPrintable(action->text()));
        }
        const QString before = window->theme();
        QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(window->theme() != before);
        QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        // A second press must switch back, proving the key toggles rather than sets.
        QTRY_COMPARE(window->theme(), before);
        window->close();
    }

    void startUpSettingRoundTrip()
    {
        {
            // The capture is made before the window so it sees the messages logged while the
            // window starts.
            LogCapture log;
            auto window = makeWindow();
            QVERIFY(!window->menuBarView()->start_up_action->isChecked());
            QVERIFY(!log.lines().contains(QStringLiteral("Checking for updates")));
            QVERIFY(window->statusBarView()->update_label->text().isEmpty());
            window->menuBarView()->start_up_action->trigger();
            // Closing writes the new setting, which the next window reads.
            QVERIFY(window->close());
        }
        QCOMPARE(m_settings->value("presenters.MenuBarPresenter/update_on_startup").toInt(), 1);
        LogCapture log;
        auto window = makeWindow();
        QVERIFY(window->menuBarView()->start_up_action->isChecked());
        // The check ran while the settings were read, after the window's own group.
        const QStringList lines = log.lines();
        // indexOf returns -1 for a line never logged, and any -1 breaks the chained comparison
        // below.
        const qsizetype loading = lines.indexOf(QStringLiteral("Loading configuration"));
        const qsizetype checking = lines.indexOf(QStringLiteral("Checking for updates"));
        const qsizetype loaded = lines.indexOf(QStringLiteral("Configuration loaded"));
        QVERIFY2(loading >= 0 && loading < checking && checking < loaded, qPrintable(lines.join('\n')));
        // The update address set in init() cannot be reached, so the check ends with this error
        // text.
        QTRY_COMPARE(window->statusBarView()->update_label->text(), QStringLiteral("Error checking for updates."));
        window->close();
    }

    void updateEntryRunsTheCheck()
    {
        auto window = makeWindow();
        // Made after the window, so the first captured line comes from the entry itself; value(0)
        // gives an empty string if nothing was logged.
        LogCapture log;
        window->menuBarView()->update_action->trigger();
        QCOMPARE(log.lines().value(0), QStringLiteral("Checking for updates"));
        QTRY_COMPARE(window->statusBarView()->update_label->text(), QStringLiteral("Error checking for updates."));
        window->close();
    }

    // The search and the update check run beside the window: an event posted while either
    // is under way is handled at once, not when it ends. A late unit makes the search last
    // over a second; a server that accepts and never speaks holds the check for its time-out.
    void windowAnswersWhileSearchingOrChecking_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("search, late unit") << "search";
        QTest::newRow("update check, silent server") << "update";
    }
    void windowAnswersWhileSearchingOrChecking()
    {
        QFETCH(QString, what);
        SimProcess late(QStringLiteral("127.0.0.211"), {"--board-number", "4", "--late", "400"});
        QVERIFY(late.start());
        QTcpServer silent;
        // The check is pointed at this server's port, so it waits on a loopback connection that
        // never gets an answer.
        silent.setMaxPendingConnections(0);
        QVERIFY(silent.listen(QHostAddress(QStringLiteral("127.0.0.212"))));
        silent.pauseAccepting();
        m_settings->setValue("util.Defaults/remote_update_url",
                             QStringLiteral("https://127.0.0.212:%1/version.txt").arg(silent.serverPort()));
        auto window = makeWindow({QStringLiteral("127.0.0.211")});
        // What the first search asked is not this test's.
        late.clearCommandLog();
        const bool search = what == QLatin1String("search");
        // Reports whether the chosen operation is still in progress.
        const auto underWay = [&] {
            return search ? window->toolBarPresenter()->searching()
                          : window->updateCheck() != nullptr && window->updateCheck()->isRunning();
        };
        QAction* action = search ? window->menuBarView()->search_action : window->menuBarView()->update_action;

        // Posted before the request: a blocking request would hold it until it had ended.
        QElapsedTimer clock;
        clock.start();
        qint64 handledAfter = -1;
        // A singleShot of zero is posted to the window's thread. If trigger() blocked, it would
        // run only when the request ended, well past the 100 ms bound.
        QTimer::singleShot(0, window.get(), [&] { handledAfter = clock.elapsed(); });
        action->trigger();
        QTRY_VERIFY(handledAfter >= 0);
        QVERIFY2(handledAfter < 100, qPrintable(QString::number(handledAfter)));
        // The operation must still be going after the event ran, so the event was not simply
        // handled after it ended.
        QVERIFY(underWay());

        // And well into it, with the unit answering slowly or the server saying nothing.
        if (search) {
            // Waits until the unit has received a command, so the second probe happens while a
            // request is outstanding.
            QVERIFY(late.waitForCommandCount(1));
        }
        clock.restart();
        handledAfter = -1;
        QTimer::singleShot(0, window.get(), [&] { handledAfter = clock.elapsed(); });
        QTRY_VERIFY(handledAfter >= 0);
        QVERIFY2(handledAfter < 100, qPrintable(QString::number(handledAfter)));
        QVERIFY(underWay());
        // Asked again meanwhile: ignored.
        action->trigger();
        if (search) {
            QVERIFY(windowfixture::searchEnded(*window->toolBarPresenter()));
            // Exactly one search's commands were sent, so the second trigger started nothing.
            QCOMPARE(late.commandLog(), (QStringList{"serial", "serial", "product id"}));
            QCOMPARE(window->toolBarView()->address_box->itemText(0), QStringLiteral("R4417-4 (127.0.0.211)"));
        } else {
            // The label is still empty, since the check has neither ended nor been started again.
            QVERIFY(window->statusBarView()->update_label->text().isEmpty());
        }
        // Closing abandons a check that is still waiting for its server.
        window->close();
        // Destroying the window while the check is still waiting must not hang or crash the case.
        window.reset();
    }

    void exitWithARunningTaskAsksFirst()
    {
        auto window = makeWindow();
        // The about window is opened first so that the later exit can be seen to close it too.
        window->menuBarPresenter()->showAbout();
        QSemaphore release;
        window->threadPool().start(new BlockingTask(release));
        QStringList seen;
        windowfixture::answerNextModal(QMessageBox::No, seen);
        window->menuBarView()->exit_action->trigger();
        QCOMPARE(seen, (QStringList{"Close?", "Source Measure Unit is still running, close anyway?"}));
        QVERIFY(window->isVisible());
        // The theme key is written only when a close goes through, so its absence shows the
        // refusal stored nothing.
        QVERIFY(!m_settings->contains("gui.MainWindow/theme"));  // nothing written

        release.release();
        // With the pool idle, the next exit asks nothing and closes at once.
        window->threadPool().waitForDone();
        seen.clear();
        window->menuBarView()->exit_action->trigger();
        QVERIFY(seen.isEmpty());
        QVERIFY(!window->isVisible());
        QVERIFY(!window->menuBarPresenter()->about_view->isVisible());
        // The successful exit wrote the presenters' settings too.
        QVERIFY(m_settings->contains("presenters.MenuBarPresenter/update_on_startup"));
    }

    void closingClosesTheChildWindows()
    {
        auto window = makeWindow();
        window->menuBarView()->license_action->trigger();
        window->menuBarView()->about_action->trigger();
        QVERIFY(window->menuBarPresenter()->license_view->isVisible());
        QVERIFY(window->close());
        QVERIFY(!window->menuBarPresenter()->license_view->isVisible());
        QVERIFY(!window->menuBarPresenter()->about_view->isVisible());
    }

    void searchIsOfferedExactlyWhenNotConnected()
    {
        SimProcess sim(QStringLiteral("127.0.0.152"), {"--board-number", "9"});
        QVERIFY(sim.start());
        auto window = makeWindow({"127.0.0.152"});
        QAction* search = window->menuBarView()->search_action;
        QComboBox* addresses = window->toolBarView()->address_box;
        QVERIFY(search->isEnabled());
        QCOMPARE(addresses->count(), 1);

        // The same tool bar action connects and, when triggered again, disconnects.
        window->toolBarView()->connect_action->trigger();
        QVERIFY(window->session().smu());
        QVERIFY(!search->isEnabled());

        window->toolBarView()->connect_action->trigger();  // disconnect
        // QTRY_VERIFY waits because the entry is enabled again only once the disconnect has
        // finished.
        QTRY_VERIFY(search->isEnabled());

        // The menu's search refills the tool bar's list.
        addresses->clear();
        search->trigger();
        QVERIFY(windowfixture::searchEnded(*window->toolBarPresenter()));
        QCOMPARE(addresses->count(), 1);
        QCOMPARE(addresses->itemText(0), QStringLiteral("R4417-9 (127.0.0.152)"));
        window->close();
    }
};

QTEST_MAIN(TestMenuWindow)
#include "test_menu_window.moc"
