// A main window that closes on SIGINT, SIGTERM and SIGHUP as the program's does, brought to
// one state of its unit session against the simulated unit. It says "ready" on standard
// output once there; the termination-signal test then sends it a signal. Arguments: the
// unit's address, the start (as windowstates::startNamed() reads it), a settings file and
// the simulated unit's command log.
#include "KelvraDeviceFinder/KelvraDeviceFinder.h"
#include "gui/MainWindow.h"
#include "gui/TerminationSignals.h"
#include "models/KelvraSMU.h"
#include "support/TestLogFile.h"
#include "support/WindowFixture.h"
#include "support/WindowStates.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTimer>

#include <cstdio>

namespace {

// The whole lines of the log: the simulator may be writing the next one.
QStringList wholeLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray content = file.readAll();
    QStringList lines = QString::fromUtf8(content.left(content.lastIndexOf('\n') + 1)).split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
}

}  // namespace

int main(int argc, char** argv)
{
    const TestLogFile logFile;
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const std::optional<windowstates::Start> start =
        args.size() == 5 || args.size() == 6 ? windowstates::startNamed(args[2]) : std::nullopt;
    if (!start) {
        std::fprintf(stderr, "usage: session_state_child ADDRESS START SETTINGS COMMAND-LOG [question]\n");
        return 2;
    }
    // "question": the user has pressed Ctrl+Q and the close question is open when the
    // signal comes.
    const bool question = args.size() == 6 && args[5] == QLatin1String("question");
    TerminationSignals terminationSignals;
    QSettings settings(args[3], QSettings::IniFormat);
    const finder::KelvraDeviceFinder finder = windowfixture::finderFor({args[1]});
    MainWindow window(settings, finder);
    const QString logPath = args[4];
    // The unit's own reset times: closing must not wait for them.
    const windowstates::ResetTimes resetTimes{models::KelvraSMU::RESET_WAIT, models::KelvraSMU::RESET_GRACE};
    if (!windowstates::connectWindow(window) ||
        !windowstates::enter(
            window, *start, args[1], [&logPath] { return wholeLines(logPath); }, resetTimes)) {
        return 1;
    }
    QObject::connect(&terminationSignals, &TerminationSignals::received, &window, &MainWindow::closeWithoutAsking);
    if (question) {
        QTimer::singleShot(0, &window, [&window] { window.close(); });
        auto* watch = new QTimer(&window);
        QObject::connect(watch, &QTimer::timeout, &window, [watch] {
            if (QApplication::activeModalWidget() != nullptr) {
                watch->stop();
                std::printf("asking\n");
                std::fflush(stdout);
            }
        });
        watch->start(10);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}
