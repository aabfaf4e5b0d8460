// One query exchange with a unit, as the unit model makes it: open the connection, write
// the command, read and format the reply, close. Prints the median and the 90th percentile
// over TCP, first as the measurement loop makes it (with the command library's 1 ms pause
// before the command), then without the pause for the link's own cost, and over a serial
// line; the simulated unit (loopback TCP, a pty paced at 9600
// baud) serves unless --address and --serial name a unit of one's own. The exchange
// without the pause, in the same run, is the reference: what a bare socket or port
// written to and read from would take.
#include "LoadAverage.h"
#include "UnitOptions.h"
#include "support/SimProcess.h"
#include "vantorix/ConnectionTuple.h"
#include "vantorix/Device.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Figures {
    double median;
    double p90;
};

Figures measure(const QString& address, int port, int rounds, std::optional<double> pause)
{
    std::vector<double> milliseconds;
    milliseconds.reserve(static_cast<size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        vantorix::Device device(address, port);
        const vantorix::Reply reply = device["smu1"]["measure"](vantorix::Options{.sleep_time = pause});
        device.close();
        milliseconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (!reply.isMatrix()) {
            std::fprintf(stderr, "unexpected reply %s\n", qPrintable(reply.toString()));
            std::exit(1);
        }
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    return {milliseconds[milliseconds.size() / 2], milliseconds[milliseconds.size() * 9 / 10]};
}

void print(const char* what, const Figures& figures)
{
    std::printf("%-44s median %8.3f ms   p90 %8.3f ms\n", what, figures.median, figures.p90);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    printLoadAverage("before");
    // The simulator serves whichever of the two is not given.
    const UnitOptions options = unitOptions(application);
    QString address = options.address;
    QString link = options.serial;
    const bool simulated = address.isEmpty() || link.isEmpty();

    QTemporaryDir directory;
    std::optional<SimProcess> unit;
    if (simulated) {
        const QString simLink = directory.filePath(QStringLiteral("bench-tty"));
        unit.emplace(QStringLiteral("127.0.0.14"),
                     QStringList{QStringLiteral("--serial"), simLink, QStringLiteral("--no-noise")});
        if (!directory.isValid() || !unit->start()) {
            std::fprintf(stderr, "quillon-sim did not start\n");
            return 1;
        }
        // A channel that is on, so that the reply carries real digits; a unit of the
        // user's own is measured as it is found.
        {
            vantorix::Device device(unit->address(), vantorix::TCP_PORT);
            device["smu1"]["set"]["voltage"](1.5, vantorix::noReply);
        }
        {
            vantorix::Device device(unit->address(), vantorix::TCP_PORT);
            device["smu1"]["set"]["enabled"](true, vantorix::noReply);
        }
        address = address.isEmpty() ? unit->address() : address;
        link = link.isEmpty() ? simLink : link;
    }
    {
        vantorix::Device device(address, vantorix::TCP_PORT);
        const auto reply = device.command(QStringLiteral("smu1 measure"), true);
        std::printf("reply: %s (%lld bytes)\n", qPrintable(reply.value_or(QString()).trimmed()),
                    static_cast<long long>(reply.value_or(QString()).toUtf8().size()));
    }
    // Warm up the connection paths before timing them.
    measure(address, vantorix::TCP_PORT, 20, std::nullopt);

    const Figures tcp = measure(address, vantorix::TCP_PORT, 200, 0.001);
    print("TCP, as the loop makes it (1 ms pause)", tcp);
    const Figures tcpBare = measure(address, vantorix::TCP_PORT, 1000, std::nullopt);
    print("TCP, \"smu1 measure\", no pause", tcpBare);
    const Figures serial = measure(link, 0, 60, 0.001);
    print("serial, as the loop makes it (1 ms pause)", serial);
    const Figures serialBare = measure(link, 0, 60, std::nullopt);
    print("serial, \"smu1 measure\", no pause", serialBare);
    std::printf("%-44s %8.3f ms (every TCP query under the quiet rule)\n", "quiet-rule floor", 70.0);
    printLoadAverage("after");
    std::printf("exchange tcp=%.3f ms tcp-bare=%.3f ms ratio=%.2f serial=%.2f ms serial-bare=%.2f ms ratio=%.3f\n",
                tcp.median, tcpBare.median, tcp.median / tcpBare.median, serial.median, serialBare.median,
                serial.median / serialBare.median);
    return 0;
}
