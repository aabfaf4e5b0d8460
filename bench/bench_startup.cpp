// Start-up time to the first painted main window, and resident memory after start-up, of
// the real program beside a minimal Qt window holding one QCustomPlot, in the same run.
//
// Each run starts a fresh process (offscreen, temporary settings and log, no unit) and
// times it from the start until it has painted its window: the program logs "Main window
// painted" once its first paint is done; the minimal window (this benchmark started again
// with --minimal-window FILE) writes the same into FILE. The two alternate, so both see
// the same machine.
//
//   bench_startup [runs]
//
// Ours starts twice in each run: first with no settings (a first start), then, after it has
// been closed as the desktop closes it (SIGTERM, which stores its settings), again over what
// it stored (every later start: the window maximised, the theme stored).
//
// The window is painted before its hidden tabs are built; the time until they are ("Hidden
// tabs built" in the log), when the whole window answers, is reported beside it.
//
// The last lines read "startup ours=X ms minimal=Y ms ratio=R", "later start ours=X ms
// ratio=R" and "memory ours=X MB minimal=Y MB", medians.
#include "LoadAverage.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <qcustomplot.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const QByteArray painted = "Main window painted";
const QByteArray complete = "Hidden tabs built";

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

// The reference: a main window with one plot, shown, and a note once it has been painted.
int minimalWindow(int argc, char* argv[], const QString& notePath)
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto* plot = new QCustomPlot(&window);
    plot->addGraph();
    window.setCentralWidget(plot);
    window.resize(1075, 750);
    struct Notice : QObject {
        QString path;
        bool seen = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (!seen && event->type() == QEvent::Paint && watched->isWidgetType()) {
                seen = true;
                QTimer::singleShot(0, this, [this] {
                    QFile note(path);
                    if (note.open(QIODevice::WriteOnly)) {
                        note.write(painted);
                    }
                });
            }
            return false;
        }
    } notice;
    notice.path = notePath;
    app.installEventFilter(&notice);
    window.show();
    return QApplication::exec();
}

struct Run {
    double milliseconds = -1;
    // Until every tab is built; the minimal window has no such moment.
    double completeMilliseconds = -1;
    double megabytes = -1;
};

// Starts the program, waits until `note` holds the painted line, lets it settle, measures.
Run timeOne(const QString& program, const QStringList& arguments, const QString& note, const QString& home,
            bool hasHiddenTabs, bool closeAsTheDesktopDoes = false)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    process.waitForStarted();
    Run run;
    while (clock.elapsed() < 20000) {
        QFile file(note);
        const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (run.milliseconds < 0 && text.contains(painted)) {
            run.milliseconds = clock.nsecsElapsed() / 1e6;
        }
        if (text.contains(complete)) {
            run.completeMilliseconds = clock.nsecsElapsed() / 1e6;
        }
        if (run.milliseconds >= 0 && (run.completeMilliseconds >= 0 || !hasHiddenTabs)) {
            break;
        }
        QThread::usleep(500);
    }
    QThread::msleep(1000);  // let it settle into idle
    run.megabytes = residentMegabytes(process.processId());
    if (closeAsTheDesktopDoes) {
        process.terminate();
        if (process.waitForFinished(5000)) {
            return run;
        }
    }
    process.kill();
    process.waitForFinished();
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc > 2 && QByteArray(argv[1]) == "--minimal-window") {
        return minimalWindow(argc, argv, QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    printLoadAverage("before");
    std::vector<double> ours;
    std::vector<double> oursComplete;
    std::vector<double> minimal;
    std::vector<double> oursMemory;
    std::vector<double> minimalMemory;
    std::vector<double> later;
    for (int run = 0; run < runs; ++run) {
        {
            QTemporaryDir dir;
            // Discovery where no unit answers; no serial port is a unit here either.
            const QStringList arguments{"--discovery-address", "127.0.0.101"};
            const QString log = dir.filePath(QStringLiteral("Kelvra Quillon.log"));
            const Run one = timeOne(testpaths::binary("quillon"), arguments, log, dir.path(), true, true);
            ours.push_back(one.milliseconds);
            oursComplete.push_back(one.completeMilliseconds);
            oursMemory.push_back(one.megabytes);
            // The program truncates its log when it starts; gone, it cannot be read too early.
            QFile::remove(log);
            later.push_back(timeOne(testpaths::binary("quillon"), arguments, log, dir.path(), true).milliseconds);
        }
        {
            QTemporaryDir dir;
            const QString note = dir.filePath(QStringLiteral("painted"));
            const Run one =
                timeOne(QCoreApplication::applicationFilePath(), {"--minimal-window", note}, note, dir.path(), false);
            minimal.push_back(one.milliseconds);
            minimalMemory.push_back(one.megabytes);
        }
        std::printf("run %d: ours %.0f ms (all tabs %.0f ms, later start %.0f ms), minimal %.0f ms\n", run + 1,
                    ours.back(), oursComplete.back(), later.back(), minimal.back());
        std::fflush(stdout);
    }
    const double oursMs = median(ours);
    const double minimalMs = median(minimal);
    std::printf("startup ours=%.0f ms minimal=%.0f ms ratio=%.2f (medians of %d runs; ours %.0f-%.0f ms)\n", oursMs,
                minimalMs, oursMs / minimalMs, runs, *std::min_element(ours.begin(), ours.end()),
                *std::max_element(ours.begin(), ours.end()));
    std::printf("all tabs built ours=%.0f ms ratio=%.2f\n", median(oursComplete), median(oursComplete) / minimalMs);
    std::printf("later start ours=%.0f ms ratio=%.2f\n", median(later), median(later) / minimalMs);
    std::printf("memory ours=%.1f MB minimal=%.1f MB resident ratio=%.2f\n", median(oursMemory), median(minimalMemory),
                median(oursMemory) / median(minimalMemory));
    printLoadAverage("after");
    return 0;
}
