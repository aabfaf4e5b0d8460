// Passes per second of `quillon-cli measure` with 1, 2 and 4 simulated units at once, each
// on a loopback address of its own, in the same run: with a loop per unit a pass lasts as
// long as the slowest unit, so the rate with several units should stay near one unit's.
// The figure is what a user gets: rows in the output file over the run's duration.
#include "LoadAverage.h"
#include "support/SimProcess.h"
#include "support/TestPaths.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Rows written by one run of `seconds` over `addresses`; -1 when the run failed.
long long rowsOfOneRun(const QStringList& addresses, double seconds, const QString& file)
{
    QProcess cli;
    cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cli.start(testpaths::cli(), QStringList{QStringLiteral("measure")} + addresses +
                                    QStringList{QStringLiteral("--channels"), QStringLiteral("smu1,smu2"),
                                                QStringLiteral("--duration"), QString::number(seconds),
                                                QStringLiteral("--no-context"), QStringLiteral("--output"), file});
    cli.waitForFinished(static_cast<int>(seconds * 1000) + 30000);
    if (cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0) {
        return -1;
    }
    QFile written(file);
    if (!written.open(QIODevice::ReadOnly)) {
        return -1;
    }
    return written.readAll().count('\n') - 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("seconds"), QStringLiteral("Length of each run."), QStringLiteral("S"), QStringLiteral("10")});
    parser.process(application);
    const double seconds = parser.value(QStringLiteral("seconds")).toDouble();
    if (seconds <= 0) {
        std::fprintf(stderr, "bench_units: --seconds takes a number above 0\n");
        return 2;
    }
    QTemporaryDir directory;
    std::vector<std::unique_ptr<SimProcess>> units;
    QStringList addresses;
    for (int n = 0; n < 4; ++n) {
        const QString address = QStringLiteral("127.0.0.%1").arg(192 + n);
        units.push_back(std::make_unique<SimProcess>(
            address, QStringList{QStringLiteral("--board-number"), QString::number(1234 + n)}));
        if (!units.back()->start()) {
            std::fprintf(stderr, "bench_units: no simulated unit on %s\n", qPrintable(address));
            return 1;
        }
        addresses << address;
    }
    printLoadAverage("before");
    std::printf("units  passes/s  of one unit's\n");
    double alone = 0.0;
    for (const int count : {1, 2, 4}) {
        const long long rows =
            rowsOfOneRun(addresses.mid(0, count), seconds, directory.filePath(QStringLiteral("run.csv")));
        if (rows < 0) {
            std::fprintf(stderr, "bench_units: the run over %d units failed\n", count);
            return 1;
        }
        const double rate = static_cast<double>(rows) / seconds;
        if (count == 1) {
            alone = rate;
        }
        std::printf("%5d  %8.1f  %12.0f %%\n", count, rate, alone > 0 ? 100.0 * rate / alone : 0.0);
    }
    printLoadAverage("after");
    return 0;
}
