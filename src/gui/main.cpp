#include "KelvraDeviceFinder/KelvraDeviceFinder.h"
#include "KelvraWidgets/Themes.h"
#include "gui/FirstPaintNotice.h"
#include "gui/MainWindow.h"
#include "gui/QuillonApplication.h"
#include "gui/SplashScreen.h"
#include "gui/StartupOptions.h"
#include "gui/StartupSteps.h"
#include "gui/TerminationSignals.h"
#include "gui/ThemeChoice.h"
#include "gui/UnhandledErrorHandler.h"
#include "gui/WindowSet.h"
#include "util/AppInfo.h"
#include "util/Defaults.h"
#include "util/Failures.h"
#include "util/LogFile.h"

#include <QLoggingCategory>
#include <QSettings>
#include <QStyleFactory>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

Q_LOGGING_CATEGORY(lcGui, "gui")

int main(int argc, char* argv[])
{
    // Answered before anything needs a display or opens the log, so that both work in a
    // plain terminal and while building the manual page.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    if (const std::optional<QString> information = StartupOptions::informationRequest(arguments)) {
        std::fputs(information->toUtf8().constData(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    qputenv("QT_AUTO_SCREEN_SCALE_FACTOR", "1");
    const bool logging = util::LogFile::install();

    const UnhandledErrorHandler errorHandler(util::LogFile::path());
    errorHandler.installTerminateHandler();

    QuillonApplication app(argc, argv, errorHandler);
    // From here on Ctrl+C, logout and a closed terminal close every window as the user does,
    // switching each window's unit off; before the first window exists nothing is on and
    // they just end it.
    TerminationSignals terminationSignals;
    // Signals are read wherever events are processed, also before exec() runs (while the
    // splash screen is shown and advanced), where quitting does nothing: the start-up looks
    // at this before it builds the window.
    bool terminated = false;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &app, [&terminated] {
        terminated = true;
        QApplication::quit();
    });
    if (!logging) {
        qCWarning(lcGui).noquote() << "Cannot open the log file" << util::LogFile::path()
                                   << "- logging to standard error only";
    }
    QApplication::setOrganizationName(QString::fromLatin1(util::AppInfo::ORGANISATION));
    QApplication::setOrganizationDomain(QString::fromLatin1(util::Defaults::ORGANISATION_DOMAIN));
    QApplication::setApplicationName(QString::fromLatin1(util::AppInfo::APPLICATION));
    QApplication::setApplicationVersion(QString::fromLatin1(util::AppInfo::VERSION));
    // Lets the desktop match the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.kelvra.Quillon"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    std::optional<StartupOptions> options;
    try {
        options = StartupOptions::parse(QApplication::arguments(), QProcessEnvironment::systemEnvironment());
    } catch (const util::BadArgument& failure) {
        // The log handler echoes this on standard error too.
        qCCritical(lcGui).noquote() << failure.message();
        return 2;
    }
    for (const QString& ignored : options->ignoredOptions()) {
        qCWarning(lcGui).noquote() << "Ignoring the unknown option" << ignored;
    }

    addOpenSans();
    if (themeFromPalette(QApplication::palette()) == QLatin1String("light")) {
        applyLightTheme(app);
    } else {
        applyDarkTheme(app);
    }

    QSettings settings;
    std::unique_ptr<finder::KelvraDeviceFinder> deviceFinder;
    const auto initialiseDiscovery = [&] {
        const finder::FinderSettings discovery = options->finderSettings(settings);
        qCInfo(lcGui).noquote() << "Unit discovery via" << discovery.discovery_addresses.join(QStringLiteral(", "));
        deviceFinder = std::make_unique<finder::KelvraDeviceFinder>(discovery, finder::systemSerialPorts);
    };

    qCInfo(lcGui) << "Show splash screen";
    const std::vector<StartupStep> steps = startupSteps(initialiseDiscovery);
    SplashScreen splash(static_cast<int>(steps.size()));
    splash.show();
    QApplication::processEvents();

    qCInfo(lcGui) << "Importing packages";
    for (const StartupStep& step : steps) {
        step.initialise();
        splash.advance();
    }

    if (terminated) {
        return 0;
    }
    qCInfo(lcGui) << "Starting main window";
    // Declared after the store and the finder, which every window uses: it goes first.
    WindowSet windows(settings, *deviceFinder);
    windows.setUnhandledReporter([&app](std::exception_ptr failure) { app.reportUnhandled(failure); });
    MainWindow* window = nullptr;
    try {
        window = windows.openWindow();
    } catch (...) {
        // Nothing can run without the window: report, then end the start-up.
        errorHandler.handle(std::current_exception());
        return 1;
    }
    // The splash screen goes once the window has been painted over it. (QSplashScreen::finish
    // would wait for that in a loop that sleeps 10 ms at a time, before the event loop runs.)
    QObject::connect(window->firstPaintNotice(), &FirstPaintNotice::painted, &splash, &QWidget::close);
    // A window that is never painted (on no screen) lets it go after a second all the same.
    QTimer::singleShot(1000, &splash, &QWidget::close);
    QObject::disconnect(&terminationSignals, &TerminationSignals::received, &app, nullptr);
    QObject::connect(&terminationSignals, &TerminationSignals::received, &windows, [&splash, &windows] {
        // Closed before its first paint, the window would leave the splash screen as the
        // last window, and the program running.
        splash.close();
        windows.closeAllWithoutAsking();
    });
    app.setDialogParent(window);
    return QApplication::exec();
}
