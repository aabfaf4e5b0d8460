/*
 * Qt Test cases for the main window, each built through a WindowFixture that seeds the settings
 * before the window is constructed and reads back what the window stored when it closed. The cases
 * cover the tab layout and the pages built only after the first paint, and how the maximised
 * state, place, size and theme are restored, including bad stored values and screens smaller than
 * the window. They also cover theme toggling and its effect on the application's style and
 * palette, the single error dialog, and the close question while the thread pool is busy. A last
 * case checks that an exception thrown in a slot reaches the error dialog and the log file. main()
 * sets up an offset offscreen screen, the log file and the unhandled-error handler before any case
 * runs, and init() resets the fixture before each one.
 */
#include "KelvraWidgets/ErrorDialog.h"
#include "KelvraWidgets/RGIconToggleButton.h"
#include "KelvraWidgets/SaveLineEdit.h"
#include "KelvraWidgets/Themes.h"
#include "gui/FirstPaintNotice.h"
#include "gui/MainWindow.h"
#include "gui/QuillonApplication.h"
#include "gui/ThemeChoice.h"
#include "gui/UnhandledErrorHandler.h"
#include "support/BlockingTask.h"
#include "support/WindowFixture.h"
#include "util/Failures.h"
#include "util/LogFile.h"
#include "views/MainView.h"
#include "views/data_logger/DataLoggerView.h"
#include "views/data_logger/LoggerSaveView.h"
#include "views/data_plot/PlotTabView.h"
#include "views/data_plot/SmuLegendView.h"
#include "views/front_panel/ControlPanelView.h"
#include "views/iv_curve/IVCurveView.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

class TestMainWindow : public QObject {
    Q_OBJECT

private:
    // Shared by every case; init() resets it, so values seeded or stored by one case do not reach
    // the next.
    WindowFixture m_fixture;

    // beforeWindow runs on the settings before the window exists, so the window reads those values
    // while it starts.
    std::unique_ptr<MainWindow> makeWindow(const std::function<void(QSettings&)>& beforeWindow = {})
    {
        return m_fixture.makeWindow(beforeWindow);
    }
    // Reads back what the window wrote. The cases pass keys such as "theme" here, while the
    // seeding lambdas write the same values under "gui.MainWindow/theme".
    QVariant stored(const QString& key) const { return m_fixture.stored(key); }

private slots:
    void initTestCase()
    {
        // QTest routes messages through its own handler once it runs: put the log file back.
        util::LogFile::install(util::LogFile::path());
    }

    // A key the window never wrote reads back as an invalid QVariant, which the close-question
    // case relies on.
    void init() { m_fixture.init(); }

    void showsTitleAndTheFourTabsInOrder()
    {
        const auto window = makeWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("Kelvra Quillon 2.0.2"));
        const MainView* view = window->mainView();
        QCOMPARE(view->count(), 4);
        const QStringList labels{view->tabText(0), view->tabText(1), view->tabText(2), view->tabText(3)};
        QCOMPARE(labels, (QStringList{"Front Panel", "Data Plot", "Data Logger", "IV Measurement"}));
        QCOMPARE(view->widget(0), view->control_panel_view);
        QCOMPARE(view->widget(1), view->plotView());
        QCOMPARE(view->widget(2), view->dataLoggerView());
        QCOMPARE(view->widget(3), view->ivCurveView());
        QCOMPARE(QString::fromLatin1(view->plotView()->metaObject()->className()), QStringLiteral("PlotTabView"));
        // These are the same minimum figures that the restore rows below use when a stored size is
        // too small.
        QVERIFY(window->minimumSize() == QSize(1075, 750));
    }

    // The first paint shows the bars, the Front Panel and the four tab titles; the other
    // pages come right after it, with the settings and the theme the window started with.
    void hiddenTabsAreBuiltAfterTheFirstPaintWithTheirSettingsAndTheme()
    {
        // The application palette is dark but the stored theme is light, so the built pages must
        // take the stored theme, not the palette.
        applyDarkTheme(*qApp);
        auto window = makeWindow([](QSettings& settings) {
            settings.setValue("gui.MainWindow/theme", "light");
            settings.setValue("presenters.DataLoggerPresenter/file_name", "run7");
        });
        // The spy is connected before any event is processed, so the painted signal cannot be
        // emitted before it is watched.
        QSignalSpy painted(window->firstPaintNotice(), &FirstPaintNotice::painted);
        const auto* view = qobject_cast<MainView*>(window->centralWidget());
        QVERIFY(view != nullptr);
        QVERIFY(!window->hiddenTabsBuilt());
        // Before the first paint the plot page does not exist, yet all four titles are already in
        // place.
        QVERIFY(view->plotView() == nullptr);
        QCOMPARE(view->count(), 4);
        QCOMPARE(view->tabText(3), QStringLiteral("IV Measurement"));

        // wait() runs the event loop until the signal arrives or its default time-out passes.
        QVERIFY(painted.wait());
        // Building follows the paint in a later event, so a plain check right after the paint
        // could run too early.
        QTRY_VERIFY(window->hiddenTabsBuilt());
        QCOMPARE(view->currentIndex(), 0);
        QCOMPARE(view->widget(2), view->dataLoggerView());
        // The value seeded under the logger presenter's group reaches a page that was built only
        // after the window started.
        QCOMPARE(view->dataLoggerView()->save_control->file_name_edit->text(), QStringLiteral("run7"));
        QCOMPARE(view->plotView()->smu_1_legend->power_button->theme(), QStringLiteral("light"));
        QVERIFY(!view->ivCurveView()->isEnabled());
    }

    // Closed before its first paint (Ctrl+C during the start, say), the window keeps what
    // the tabs it never built had stored.
    void closingBeforeTheHiddenTabsExistKeepsTheirSettings()
    {
        // Nothing here waits for a paint, so close() runs while the hidden pages still have no
        // presenters to write their groups.
        auto window = makeWindow([](QSettings& settings) {
            settings.setValue("presenters.DataLoggerPresenter/file_name", "run7");
            settings.setValue("presenters.IVCurvePresenter/end_v", 2.5);
        });
        QVERIFY(!window->hiddenTabsBuilt());
        QVERIFY(window->close());
        QVERIFY(!window->hiddenTabsBuilt());
        // The raw settings are read with full keys: the seeded values must survive the close
        // unchanged.
        QCOMPARE(m_fixture.settings().value("presenters.DataLoggerPresenter/file_name").toString(),
                 QStringLiteral("run7"));
        QCOMPARE(m_fixture.settings().value("presenters.IVCurvePresenter/end_v").toDouble(), 2.5);
    }

    void firstStartFollowsThePaletteOpensMaximisedAndWritesEverything()
    {
        // With no theme stored, the window takes its theme from the palette, and with no maximised
        // state stored it opens maximised.
        applyDarkTheme(*qApp);
        auto window = makeWindow();
        QCOMPARE(window->theme(), themeFromPalette(QApplication::palette()));
        QVERIFY(window->isMaximized());
        QVERIFY(window->close());
        QCOMPARE(stored("maximised").toInt(), 1);
        QCOMPARE(stored("theme").toString(), QStringLiteral("dark"));
        // Only the type of the stored place and geometry is checked, since the maximised window's
        // values depend on the screen.
        QVERIFY(stored("pos").canConvert<QPoint>());
        QVERIFY(stored("geometry").canConvert<QRect>());
    }

    // main()'s screen is at (100, 50), 1024 x 768, narrower than the window's minimum width:
    // a restored window is fitted to it, and one stored off every screen is centred.
    void restoresPlaceAndSizeWhenNotMaximised_data()
    {
        // The screen runs from x 100 to 1123 and y 50 to 817. Sizes are raised to the 1075 by 750
        // minimum, heights are cut to the 768 screen height, and windows that stick out are moved
        // back onto the screen.
        QTest::addColumn<QPoint>("storedPos");
        QTest::addColumn<QSize>("storedSize");
        QTest::addColumn<QRect>("expected");  // a null rectangle: the centred default
        QTest::newRow("as stored") << QPoint(100, 60) << QSize(1075, 750) << QRect(QPoint(100, 60), QSize(1075, 750));
        QTest::newRow("below the minimum")
            << QPoint(100, 50) << QSize(600, 400) << QRect(QPoint(100, 50), QSize(1075, 750));
        QTest::newRow("larger than the screen")
            << QPoint(40, 30) << QSize(1200, 800) << QRect(QPoint(100, 50), QSize(1075, 768));
        QTest::newRow("far larger than the screen")
            << QPoint(100, 50) << QSize(30000, 30000) << QRect(QPoint(100, 50), QSize(1075, 768));
        // A 750 high window at y 600 would end at 1350, so it moves up to 50 + 768 - 750 = 68; x
        // stays at 100 although 1075 is wider than the screen.
        QTest::newRow("partly below the screen")
            << QPoint(100, 600) << QSize(1075, 750) << QRect(QPoint(100, 68), QSize(1075, 750));
        // A null expected rectangle asks the case to measure the default place with a fresh
        // window.
        QTest::newRow("off the screen") << QPoint(5000, 5000) << QSize(1200, 800) << QRect();
        QTest::newRow("far off the screen") << QPoint(-100000, -100000) << QSize(1200, 800) << QRect();
    }
    void restoresPlaceAndSizeWhenNotMaximised()
    {
        QFETCH(QPoint, storedPos);
        QFETCH(QSize, storedSize);
        QFETCH(QRect, expected);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        if (screen != QRect(100, 50, 1024, 768)) {
            QSKIP("needs the offscreen screen that main() sets up");
        }
        // Stored as not maximised, so the window uses the stored place and geometry.
        const auto normal = [](QSettings& settings) { settings.setValue("gui.MainWindow/maximised", 0); };
        // The fresh window writes its own place when it closes, but the next window's lambda
        // overwrites both the place and the geometry.
        if (expected.isNull()) {
            // Where a window opens that has no place stored.
            auto fresh = makeWindow(normal);
            expected = QRect(fresh->pos(), fresh->size());
            QVERIFY(fresh->close());
        }
        auto window = makeWindow([&](QSettings& settings) {
            normal(settings);
            settings.setValue("gui.MainWindow/pos", storedPos);
            settings.setValue("gui.MainWindow/geometry", QRect(storedPos, storedSize));
        });
        QVERIFY(!window->isMaximized());
        // Whatever is stored, at least part of the window must be on the screen.
        QVERIFY(screen.intersects(window->geometry()));
        QCOMPARE(window->pos(), expected.topLeft());
        QCOMPARE(window->size(), expected.size());
        QVERIFY(window->close());
        QCOMPARE(stored("maximised").toInt(), 0);
        QCOMPARE(stored("pos").toPoint(), expected.topLeft());
        // Only the size of the stored geometry is compared; the corner is checked through "pos".
        QCOMPARE(stored("geometry").toRect().size(), expected.size());
    }

    void valuesOfTheWrongTypeStartWithTheDefaults()
    {
        // Under a light palette, the unreadable theme must fall back to light. The unreadable
        // maximised value falls back to maximised, and the unreadable place is ignored.
        applyLightTheme(*qApp);
        auto window = makeWindow([](QSettings& settings) {
            settings.setValue("gui.MainWindow/maximised", "sometimes");
            settings.setValue("gui.MainWindow/theme", "purple");
            settings.setValue("gui.MainWindow/pos", "left");
        });
        QVERIFY(window->isMaximized());
        QCOMPARE(window->theme(), QStringLiteral("light"));
    }

    // The theme main() installed is not installed again for the window: that would give
    // every widget a new style, at a fifth of the start-up time.
    void storedThemeThatIsInstalledAlreadyKeepsTheStyle()
    {
        applyDarkTheme(*qApp);
        // The style object's address is compared, so any reinstall of the theme shows up even if
        // it looks the same.
        const QStyle* installed = QApplication::style();
        auto window = makeWindow([](QSettings& settings) { settings.setValue("gui.MainWindow/theme", "dark"); });
        QCOMPARE(window->theme(), QStringLiteral("dark"));
        QCOMPARE(QApplication::style(), installed);
        window->toggleTheme();
        QVERIFY(QApplication::style() != installed);
    }

    // The palette is light but the stored theme is dark: the window must install dark over it.
    void storedThemeIsAppliedAndToggled()
    {
        applyLightTheme(*qApp);
        auto window = makeWindow([](QSettings& settings) { settings.setValue("gui.MainWindow/theme", "dark"); });
        QCOMPARE(window->theme(), QStringLiteral("dark"));
        // Each theme's Window colour is used as its fingerprint in the palette.
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x35, 0x35, 0x35));
        window->toggleTheme();
        QCOMPARE(window->theme(), QStringLiteral("light"));
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0xEB, 0xEE, 0xF7));
        QCOMPARE(stored("theme").toString(), QStringLiteral("dark"));  // stored on close only
        QVERIFY(window->close());
        QCOMPARE(stored("theme").toString(), QStringLiteral("light"));
    }

    // QRect(100, 50, 1024, 768).center() is ((100 + 1123) / 2, (50 + 817) / 2) = (611, 433), with
    // integer division.
    void centresTheSizeHintOnThePrimaryScreen()
    {
        // main() puts the one screen at (100, 50), 1024 x 768: its centre is (611, 433).
        if (QGuiApplication::primaryScreen()->availableGeometry() != QRect(100, 50, 1024, 768)) {
            QSKIP("needs the offscreen screen that main() sets up");
        }
        auto window = makeWindow();
        // centreWindow() returns the top-left corner that centres a window of sizeHint() on the
        // screen.
        const QPoint centre = QRect(window->centreWindow(), window->sizeHint()).center();
        // A margin of two pixels leaves room for rounding when the hint has odd sides.
        QVERIFY2((centre - QPoint(611, 433)).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1, %2").arg(centre.x()).arg(centre.y())));
    }

    void onlyTheLatestErrorDialogStaysOpen()
    {
        auto window = makeWindow();
        window->showErrorDialog("First", "first message");
        // The QPointer turns null when the first dialog is deleted, and QTRY_VERIFY waits for that
        // to happen.
        QPointer<QMessageBox> first = window->mainView()->error_dialog;
        window->showTraceback(util::ErrorInfo{"ConnectionError", "second message", {"line 1", "line 2"}});
        QTRY_VERIFY(first.isNull());
        QMessageBox* second = window->mainView()->error_dialog;
        QVERIFY(second && second->isVisible() && !second->isModal());
        QCOMPARE(second->windowTitle(), QStringLiteral("ConnectionError"));
        QCOMPARE(second->text(), QStringLiteral("second message"));
        // The traceback lines are joined with newlines into the dialog's details.
        QCOMPARE(second->detailedText(), QStringLiteral("line 1\nline 2"));
    }

    void closeWhileRunningAsksAndNoKeepsTheWindowOpen()
    {
        auto window = makeWindow();
        // The BlockingTask holds a pool thread until the semaphore is released, so the pool counts
        // as running.
        QSemaphore release;
        window->threadPool().start(new BlockingTask(release));
        QStringList question;
        // Answers No to the next modal box and records its title and text in question.
        windowfixture::answerNextModal(QMessageBox::No, question);
        QVERIFY(!window->close());
        QCOMPARE(question, (QStringList{"Close?", "Source Measure Unit is still running, close anyway?"}));
        QVERIFY(window->isVisible());
        // A refused close writes no settings at all.
        QVERIFY(!stored("maximised").isValid());  // nothing written

        // The Yes answer also releases the task, and close() is then expected to return only after
        // that task has ended.
        windowfixture::answerNextModal(QMessageBox::Yes, [&release](QMessageBox&) { release.release(); });
        QVERIFY(window->close());
        QCOMPARE(window->threadPool().activeThreadCount(), 0);
        QVERIFY(stored("maximised").isValid());
    }

    // The exception leaves a slot called by the event loop, so it is the handler installed through
    // the application in main() that must show it and log it.
    void failureInASlotReachesTheErrorDialogAndTheLog()
    {
        QTimer thrower;
        thrower.setSingleShot(true);
        connect(&thrower, &QTimer::timeout, this, [] { throw util::ConnectionError("the unit went away"); });
        QString dialogText;
        QString details;
        // The error dialog is modal, so its nested event loop would block the case. This timer
        // still fires inside that loop, records the text, stops itself and accepts the dialog.
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [&] {
            if (auto* dialog = qobject_cast<ErrorDialog*>(QApplication::activeModalWidget())) {
                dialogText = dialog->windowTitle() + " | " + dialog->text();
                details = dialog->detailedText();
                poll->stop();
                dialog->accept();
            }
        });
        poll->start(10);
        // The poll timer is started first, so it is already running when the throwing slot fires.
        thrower.start(0);
        QTRY_VERIFY(!dialogText.isEmpty());
        QVERIFY(dialogText.startsWith("Kelvra Quillon Error | Kelvra Quillon has encountered an unexpected error."));
        QVERIFY(details.endsWith("ConnectionError: the unit went away"));
        QFile log(util::LogFile::path());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromLocal8Bit(log.readAll());
        // The log must hold the whole traceback in the line format that the log file writes, not
        // just the dialog text.
        QVERIFY(logged.contains(" - root - ERROR - Traceback"));
        QVERIFY(logged.contains("ConnectionError: the unit went away"));
    }
};

int main(int argc, char* argv[])
{
    // Holds the screen configuration and the log file, and removes both when main returns, after
    // the log is uninstalled.
    QTemporaryDir logDir;
    // A screen away from the origin, as a second monitor is: where a window is centred
    // must follow the screen it is on.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        QFile screens(logDir.filePath(QStringLiteral("screens.json")));
        if (screens.open(QIODevice::WriteOnly)) {
            screens.write(R"({"screens": [{"name": "side", "x": 100, "y": 50, "width": 1024, "height": 768,
                              "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            screens.close();
            // This must come before the application is constructed, since the platform plugin
            // reads its configuration at construction.
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
        }
    }
    // The log is installed before the handler so that the handler can be given the log's path.
    util::LogFile::install(logDir.filePath(QStringLiteral("Kelvra Quillon.log")));
    const UnhandledErrorHandler handler(util::LogFile::path());
    QuillonApplication app(argc, argv, handler);
    // The font is added only once the application exists.
    addOpenSans();
    TestMainWindow test;
    // qExec runs every private slot in order and returns the number of failed cases.
    const int result = QTest::qExec(&test, argc, argv);
    util::LogFile::uninstall();
    return result;
}

#include "test_mainwindow.moc"
