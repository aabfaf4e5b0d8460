// Start-up time to the first shown main window, and idle memory afterwards.
//
// Starts the real program (offscreen, temporary settings and log) several times; the window
// is up when the log says its configuration is loaded, which happens after it was shown.
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double residentMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    constexpr int runs = 7;
    std::vector<double> times;
    std::vector<double> memory;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir dir;
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), dir.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        const QString log = dir.filePath(QStringLiteral("Kelvra Quillon.log"));
        QElapsedTimer clock;
        clock.start();
        program.start(testpaths::binary("quillon"),
                      {QStringLiteral("--discovery-address"), QStringLiteral("127.0.0.101")});
        program.waitForStarted();
        while (clock.elapsed() < 20000) {
            QFile file(log);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains("Configuration loaded")) {
                break;
            }
            QThread::usleep(500);
        }
        times.push_back(clock.nsecsElapsed() / 1e6);
        QThread::msleep(1000);  // let it settle into idle
        memory.push_back(residentMegabytes(program.processId()));
        program.kill();
        program.waitForFinished();
    }
    std::sort(times.begin(), times.end());
    std::sort(memory.begin(), memory.end());
    std::printf("startup median=%.0f ms (min %.0f, max %.0f) over %d runs\n", times[runs / 2], times.front(),
                times.back(), runs);
    std::printf("idle memory median=%.1f MB resident\n", memory[runs / 2]);
    return 0;
}
