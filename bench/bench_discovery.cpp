// How long a search takes, from the Search click until the list can fill (findSMUs, which
// the program runs on a worker): with no units, and with two simulated units on the network
// and on serial lines. Every search pays for the system's real serial-port listing, as the
// program does; the machine's own ports are then left out so that none is probed, and the
// simulated units' pseudo-terminals put in. Everything stays on loopback.
//
// The reference, in the same run: a search whose datagram is taken and never answered,
// which waits out the network window that every search on a network must allow for the
// units' answers. Each search is reported as a multiple of it.
#include "KelvraDeviceFinder/KelvraDeviceFinder.h"
#include "KelvraDeviceFinder/SerialPortListing.h"
#include "LoadAverage.h"
#include "support/SimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLoggingCategory>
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

// The median time of a search in ms, or a negative number when it found the wrong units.
double measure(const char* what, const finder::KelvraDeviceFinder& finder, qsizetype expectedUnits)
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
            return -1;
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("%-55s median %7.1f ms   min %7.1f ms   max %7.1f ms\n", what, times[times.size() / 2], times.front(),
                times.back());
    std::fflush(stdout);
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("KelvraDeviceFinder.info=false"));
    printLoadAverage("before");
    QElapsedTimer listing;
    listing.start();
    const qsizetype systemPorts = finder::systemSerialPorts().size();
    std::printf("findSMUs, %d runs each; the system's port listing (%lld ports) took %.1f ms once\n", runs,
                static_cast<long long>(systemPorts), static_cast<double>(listing.nsecsElapsed()) / 1e6);

    // Nothing listens: the kernel refuses the datagram at once.
    const double refused = measure("no units, no listener at the discovery address", finderFor({"127.0.0.48"}), 0);
    // A network where the datagram is taken and nobody answers: the full reply window.
    QUdpSocket quiet;
    if (!quiet.bind(QHostAddress(QStringLiteral("127.0.0.49")), 8889)) {
        std::printf("cannot bind 127.0.0.49:8889\n");
        return 1;
    }
    const double window = measure("no units, datagram unanswered (the reference)", finderFor({"127.0.0.49"}), 0);

    QTemporaryDir dir;
    SimProcess first(QStringLiteral("127.0.0.46"), {"--board-number", "1", "--serial", dir.filePath("first")});
    SimProcess second(QStringLiteral("127.0.0.47"), {"--board-number", "2", "--serial", dir.filePath("second")});
    if (!first.start() || !second.start()) {
        std::printf("the simulated units did not start\n");
        return 1;
    }
    const double network = measure("two units on the network", finderFor({"127.0.0.46", "127.0.0.47"}), 2);
    const int vid = finder::FinderSettings::DEFAULT_KELVRA_VID;
    const double usb = measure(
        "two units on USB (by identifiers)",
        finderFor({"127.0.0.48"}, {{dir.filePath("first"), vid, 0x51}, {dir.filePath("second"), vid, 0x61}}), 2);
    const double probed =
        measure("two units on other serial ports (probed)",
                finderFor({"127.0.0.48"}, {{dir.filePath("first"), {}, {}}, {dir.filePath("second"), {}, {}}}), 2);
    std::printf("as multiples of the unanswered search's %.1f ms: no listener %.2fx, two on the network %.2fx, two "
                "on USB %.2fx, two probed %.2fx\n",
                window, refused / window, network / window, usb / window, probed / window);
    printLoadAverage("after");
    std::printf("discovery window=%.1f ms none=%.2f network=%.2f usb=%.2f probed=%.2f\n", window, refused / window,
                network / window, usb / window, probed / window);
    return 0;
}
