// Two main windows in one program, as File > New Window makes them, each measuring its own
// simulated unit, closing on SIGINT, SIGTERM and SIGHUP as the program does. It says
// "ready" on standard output once both measure; the window-set test then sends it a
// signal. Arguments: the two units' addresses, a settings file and the two units' command
// logs.
#include "KelvraDeviceFinder/KelvraDeviceFinder.h"
#include "gui/MainWindow.h"
#include "gui/TerminationSignals.h"
#include "gui/WindowSet.h"
#include "support/TestLogFile.h"
#include "support/WindowFixture.h"
#include "support/WindowStates.h"
#include "views/MenuBarView.h"

#include <QAction>
#include <QApplication>
#include <QSettings>

#include <cstdio>

int main(int argc, char** argv)
{
    const TestLogFile logFile;
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: window_set_child ADDRESS ADDRESS SETTINGS COMMAND-LOG COMMAND-LOG\n");
        return 2;
    }
    TerminationSignals terminationSignals;
    QSettings settings(args[3], QSettings::IniFormat);
    const finder::KelvraDeviceFinder finder = windowfixture::finderFor({args[1], args[2]});
    WindowSet windows(settings, finder);
    QObject::connect(&terminationSignals, &TerminationSignals::received, &windows, &WindowSet::closeAllWithoutAsking);

    windows.openWindow()->menuBarView()->new_window_action->trigger();
    const QList<MainWindow*> opened = windows.windows();
    if (opened.size() != 2) {
        std::fprintf(stderr, "window_set_child: File > New Window did not open a second window\n");
        return 1;
    }
    for (int i = 0; i < 2; ++i) {
        const QString address = args[1 + i];
        const QString logPath = args[4 + i];
        if (!windowstates::connectWindowTo(*opened[i], address) ||
            !windowstates::enter(*opened[i], windowstates::Start::Measuring, address,
                                 [&logPath] { return windowstates::loggedCommands(logPath); })) {
            return 1;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}
