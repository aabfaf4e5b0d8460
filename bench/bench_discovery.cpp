// How long a search takes, from the Search click until the list can fill (findSMUs, which
// the program runs on a worker): with no units, and with two simulated units on the network
// and on serial lines. Every search pays for the system's real serial-port listing, as the
// program does; the machine's own ports are then left out so that none is probed, and the
// simulated units' pseudo-terminals put in. Everything stays on loopback.
#include "KelvraDeviceFinder/KelvraDeviceFinder.h"
#include "KelvraDeviceFinder/SerialPortListing.h"
#include "support/SimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int runs = 15;

finder::KelvraDeviceFinder finderFor(const QStringList& discovery, const QList<finder::SerialPortEntry>& ports = {})
{
    finder::FinderSettings settings;
    settings.discovery_addresses = discovery;
    return finder::KelvraDeviceFinder(settings, [ports] {
        (void)finder::systemSerialPorts();
        return ports;
    });
}

void measure(const char* what, const finder::KelvraDeviceFinder& finder, qsizetype expectedUnits)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        const finder::UnitMap units = finder.findSMUs();
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        if (units.size() != expectedUnits) {
            std::printf("%s: found %lld units, expected %lld\n", what, static_cast<long long>(units.size()),
                        static_cast<long long>(expectedUnits));
            return;
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("%-55s median %7.1f ms   min %7.1f ms   max %7.1f ms\n", what, times[times.size() / 2], times.front(),
                times.back());
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QElapsedTimer listing;
    listing.start();
    const qsizetype systemPorts = finder::systemSerialPorts().size();
    std::printf("findSMUs, %d runs each; the system's port listing (%lld ports) took %.1f ms once\n", runs,
                static_cast<long long>(systemPorts), static_cast<double>(listing.nsecsElapsed()) / 1e6);

    // Nothing listens: the kernel refuses the datagram at once.
    measure("no units, no listener at the discovery address", finderFor({"127.0.0.48"}), 0);
    // A network where the datagram is taken and nobody answers: the full reply window.
    QUdpSocket quiet;
    if (!quiet.bind(QHostAddress(QStringLiteral("127.0.0.49")), 8889)) {
        std::printf("cannot bind 127.0.0.49:8889\n");
        return 1;
    }
    measure("no units, datagram unanswered", finderFor({"127.0.0.49"}), 0);

    QTemporaryDir dir;
    SimProcess first(QStringLiteral("127.0.0.46"), {"--board-number", "1", "--serial", dir.filePath("first")});
    SimProcess second(QStringLiteral("127.0.0.47"), {"--board-number", "2", "--serial", dir.filePath("second")});
    if (!first.start() || !second.start()) {
        std::printf("the simulated units did not start\n");
        return 1;
    }
    measure("two units on the network", finderFor({"127.0.0.46", "127.0.0.47"}), 2);
    const int vid = finder::FinderSettings::DEFAULT_KELVRA_VID;
    measure("two units on USB (by identifiers)",
            finderFor({"127.0.0.48"}, {{dir.filePath("first"), vid, 0x51}, {dir.filePath("second"), vid, 0x61}}), 2);
    measure("two units on other serial ports (probed)",
            finderFor({"127.0.0.48"}, {{dir.filePath("first"), {}, {}}, {dir.filePath("second"), {}, {}}}), 2);
    return 0;
}
