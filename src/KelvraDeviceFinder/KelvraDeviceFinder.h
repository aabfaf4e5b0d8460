#pragma once

#include "KelvraDeviceFinder/FinderSettings.h"
#include "KelvraDeviceFinder/SerialPortListing.h"
#include "KelvraDeviceFinder/UnitMap.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stop_token>

namespace finder {

// Finds the source-measure units reachable from this computer: on USB by vendor and
// product identifier, on other serial ports by the "product id" probe, and on the network
// by the discovery datagram. A candidate that cannot be opened, fails an exchange or gives
// a serial number that is not hexadecimal is skipped and the search goes on.
//
// Threads: findSMUs blocks its caller (the program runs it on a worker, see UnitSearch)
// and opens and closes its own connections before it returns; the network search runs on
// a thread of its own meanwhile. It must not run while the program holds a unit's serial
// port. The port listing is called from those threads.
class KelvraDeviceFinder {
public:
    static const QList<int> SMU_PIDS;
    // The maker's potentiostats answer the same probe; their board codes tell them apart.
    static const QList<int> POTENTIOSTAT_PIDS;
    static const QList<int> POTENTIOSTAT_BOARD_CODES;
    static const QString SMU_PRODUCT_ID;
    // Time-outs of the probe's write and read, in seconds.
    static constexpr double PROBE_TIMEOUT = 0.1;
    // Time-outs of a USB candidate's serial-number exchanges, in seconds.
    static constexpr double USB_TIMEOUT = 1.0;
    // How long the network search waits for the next reply, in seconds.
    static constexpr double NETWORK_WINDOW = 0.1;

    KelvraDeviceFinder(FinderSettings settings, PortLister ports);

    // Board number -> address of every unit found, USB candidates first. Lists the serial
    // ports once and probes them while the network window is open. Once `stop` is asked,
    // no further candidate is probed: what was found by then is returned.
    UnitMap findSMUs(std::stop_token stop = {}) const;
    // The ports of the listing with one of the maker's vendor identifiers and a product
    // identifier in pid_list, in listing order.
    QStringList searchKelvraUsbIds(const QList<int>& pid_list) const;
    // address_list extended with the other ports of the listing that answer the probe with
    // product_id.
    QStringList searchVorkUsb(const QString& product_id = SMU_PRODUCT_ID, QStringList address_list = {}) const;
    // The addresses that answered the discovery datagram, in order of reply (twice for a
    // unit that answered twice). Nothing when the datagram cannot be sent.
    QStringList searchSmuNetwork(std::stop_token stop = {}) const;

    const FinderSettings& settings() const { return m_settings; }

private:
    // Board number and board code of the unit on a USB candidate, if it is one of ours.
    std::optional<int> usbUnit(const QString& port) const;
    std::optional<int> networkUnit(const QString& address) const;
    QStringList kelvraUsbIds(const QList<SerialPortEntry>& ports, const QList<int>& pid_list) const;
    QStringList probedPorts(const QList<SerialPortEntry>& ports, const QString& product_id,
                            QStringList address_list) const;
    bool answersProbe(const QString& port, const QString& product_id) const;

    FinderSettings m_settings;
    PortLister m_ports;
};

}  // namespace finder
