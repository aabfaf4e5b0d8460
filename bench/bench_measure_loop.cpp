// The C++ reference for the Python module's measure() loop: SMU channel 1 of an opened
// unit measured back to back, as many rounds as asked, and the exchanges per second
// printed. bench/bench_python_measure.py runs it and the Python loop against the same
// unit in the same run; on its own it needs --address of a unit that is listening.
#include "models/KelvraSMU.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("address"), QStringLiteral("Unit to measure."), QStringLiteral("A")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("Measurements to time."), QStringLiteral("N"),
                      QStringLiteral("2000")});
    parser.process(application);
    const QString address = parser.value(QStringLiteral("address"));
    const int rounds = parser.value(QStringLiteral("rounds")).toInt();
    if (address.isEmpty() || rounds < 1) {
        std::fprintf(stderr, "bench_measure_loop: --address A and --rounds N (at least 1) are needed\n");
        return 2;
    }
    try {
        models::KelvraSMU smu(address);
        models::SmuChannel& channel = smu.smu1();
        double sum = 0.0;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rounds; ++i) {
            sum += channel.measure().current;
        }
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        std::printf("%.1f exchanges/s (%d in %.3f s, checksum %g)\n", rounds / seconds, rounds, seconds, sum);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_measure_loop: %s\n", failure.what());
        return 1;
    }
    return 0;
}
