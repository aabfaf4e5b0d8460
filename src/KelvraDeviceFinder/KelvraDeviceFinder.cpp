/*
 * Searches for source-measure units in three ways and merges them into one map keyed by board
 * number. USB serial ports are matched by vendor and product identifier, other serial ports by
 * answering the product-id probe, and network units by replying to the discovery datagram. The
 * network window runs on an async task while the serial side is probed. Each candidate's serial
 * number gives its board number and board code. A potentiostat board code leaves a candidate out,
 * and so does a network product id other than the SMU's.
 */
#include "KelvraDeviceFinder/KelvraDeviceFinder.h"

#include "util/Failures.h"
#include "vantorix/ConnectionTuple.h"
#include "vantorix/Device.h"
#include "vantorix/Discovery.h"
#include "vantorix/ReplyText.h"
#include "vantorix/SerialConnection.h"

#include <QLoggingCategory>
#include <QScopeGuard>

#include <future>

Q_LOGGING_CATEGORY(lcFinder, "KelvraDeviceFinder")

namespace finder {

const QList<int> KelvraDeviceFinder::SMU_PIDS{0x0051, 0x0052, 0x0061, 0x0062};
const QList<int> KelvraDeviceFinder::POTENTIOSTAT_PIDS{0x0071, 0x0072};
const QList<int> KelvraDeviceFinder::POTENTIOSTAT_BOARD_CODES{67, 75};
const QString KelvraDeviceFinder::SMU_PRODUCT_ID = QStringLiteral("V-610");

namespace {

struct UnitIdentity {
    int board_number = 0;
    int board_code = 0;
};

// The first "serial" gives the board number, the second the board code, as the unit
// expects them asked on one connection.
UnitIdentity readIdentity(vantorix::Device& device)
{
    UnitIdentity identity;
    identity.board_number = device.serial().board_number;
    // The reply's year field is kept as the board code.
    identity.board_code = device.serial().year;
    return identity;
}

// Opens a TCP device for one exchange. The scope guard closes it both on return and when the
// exchange throws, so an exception passes on with the connection already closed.
template <typename Exchange> auto onFreshConnection(const QString& address, Exchange&& exchange)
{
    vantorix::Device device(address, vantorix::TCP_PORT);
    const auto closer = qScopeGuard([&device] { device.close(); });
    return exchange(device);
}

void logSkipped(const QString& candidate, const std::exception& failure)
{
    qCWarning(lcFinder).noquote() << "Skipping" << candidate << "-" << util::kindOf(failure) + QStringLiteral(":")
                                  << QString::fromUtf8(failure.what());
}

}  // namespace

KelvraDeviceFinder::KelvraDeviceFinder(FinderSettings settings, PortLister ports)
    : m_settings(std::move(settings)), m_ports(std::move(ports))
{
}

UnitMap KelvraDeviceFinder::findSMUs(std::stop_token stop) const
{
    UnitMap units;
    // The network window is mostly waiting: the serial ports are probed meanwhile. Its
    // answers are taken up after the USB candidates, so the order of the result stays.
    std::future<QStringList> network = std::async(std::launch::async, [this, stop] { return searchSmuNetwork(stop); });
    const QList<SerialPortEntry> ports = m_ports();
    // The SMU product identifiers come before the potentiostat ones. probedPorts then adds, in
    // listing order, each further port that answers the probe and skips those already listed.
    QStringList usbCandidates = kelvraUsbIds(ports, SMU_PIDS) + kelvraUsbIds(ports, POTENTIOSTAT_PIDS);
    usbCandidates = probedPorts(ports, SMU_PRODUCT_ID, usbCandidates);
    for (const QString& port : usbCandidates) {
        // The stop is checked only before each candidate's exchange; the probes already made above
        // are not cut short.
        if (stop.stop_requested()) {
            break;
        }
        try {
            vantorix::Device device(port, 0, USB_TIMEOUT, USB_TIMEOUT);
            const UnitIdentity identity = readIdentity(device);
            device.close();
            if (POTENTIOSTAT_BOARD_CODES.contains(identity.board_code)) {
                qCInfo(lcFinder).noquote() << "Leaving out" << port << "with board code" << identity.board_code;
                continue;
            }
            units.insert(identity.board_number, port);
        } catch (const std::exception& failure) {
            logSkipped(port, failure);
        }
    }
    // get() blocks until the network search has finished its windows. It returns the addresses in
    // order of reply.
    for (const QString& address : network.get()) {
        // Each probe of a unit that does not answer costs its whole time-out: a search that
        // is given up ends before the next one.
        if (stop.stop_requested()) {
            break;
        }
        try {
            // A unit takes one command per connection and closes it after: each exchange
            // has a connection of its own, in the order one connection would carry them.
            UnitIdentity identity;
            identity.board_number =
                onFreshConnection(address, [](vantorix::Device& d) { return d.serial(); }).board_number;
            identity.board_code = onFreshConnection(address, [](vantorix::Device& d) { return d.serial(); }).year;
            const vantorix::Reply product = onFreshConnection(
                address, [](vantorix::Device& d) { return d[QStringLiteral("product")][QStringLiteral("id")](); });
            // A reply that is not text, or text other than the SMU product id, leaves the address
            // out before its board code is looked at.
            if (!product.isText() || product.text() != SMU_PRODUCT_ID) {
                qCInfo(lcFinder).noquote() << "Leaving out" << address << "with product" << product.toString();
                continue;
            }
            if (POTENTIOSTAT_BOARD_CODES.contains(identity.board_code)) {
                qCInfo(lcFinder).noquote() << "Leaving out" << address << "with board code" << identity.board_code;
                continue;
            }
            units.insert(identity.board_number, address);
        } catch (const std::exception& failure) {
            logSkipped(address, failure);
        }
    }
    qCInfo(lcFinder).noquote() << "Found" << units.size() << "Source Measure Unit(s)";
    return units;
}

QStringList KelvraDeviceFinder::searchKelvraUsbIds(const QList<int>& pid_list) const
{
    return kelvraUsbIds(m_ports(), pid_list);
}

QStringList KelvraDeviceFinder::kelvraUsbIds(const QList<SerialPortEntry>& ports, const QList<int>& pid_list) const
{
    QStringList names;
    for (const SerialPortEntry& port : ports) {
        // A port without a vendor or product identifier never matches.
        if (port.vendor_id && port.product_id && m_settings.kelvra_vids.contains(*port.vendor_id) &&
            pid_list.contains(*port.product_id)) {
            names.append(port.name);
        }
    }
    return names;
}

QStringList KelvraDeviceFinder::searchVorkUsb(const QString& product_id, QStringList address_list) const
{
    return probedPorts(m_ports(), product_id, std::move(address_list));
}

QStringList KelvraDeviceFinder::probedPorts(const QList<SerialPortEntry>& ports, const QString& product_id,
                                            QStringList address_list) const
{
    for (const SerialPortEntry& port : ports) {
        // Ports already in address_list are not probed again, and repeats the caller passed in
        // stay.
        if (!address_list.contains(port.name) && answersProbe(port.name, product_id)) {
            address_list.append(port.name);
        }
    }
    return address_list;
}

bool KelvraDeviceFinder::answersProbe(const QString& port, const QString& product_id) const
{
    try {
        // The connection closes the port on every way out of this block.
        vantorix::SerialConnection connection(port, PROBE_TIMEOUT, PROBE_TIMEOUT);
        connection.writeBytes(QByteArrayLiteral("product id"));
        // Asks for as many bytes as the expected answer has in UTF-8, five for V-610.
        const QByteArray answer = connection.readBytes(product_id.toUtf8().size());
        return vantorix::decodeReply(answer, port) == product_id;
    } catch (const std::exception& failure) {
        // Any failure counts as no answer and is logged at debug level only.
        qCDebug(lcFinder).noquote() << "Probe of" << port << "failed:" << QString::fromUtf8(failure.what());
        return false;
    }
}

QStringList KelvraDeviceFinder::searchSmuNetwork(std::stop_token stop) const
{
    QStringList addresses;
    // Each target gets a window of its own. A failure on one target is logged and the next is
    // still tried, and the stop is checked only between targets.
    for (const QString& target : m_settings.discovery_addresses) {
        if (stop.stop_requested()) {
            break;
        }
        try {
            vantorix::broadcastDiscovery(target, NETWORK_WINDOW,
                                         [&addresses](const QString& address) { addresses.append(address); });
        } catch (const std::exception& failure) {
            // No usable network: the network search finds nothing there.
            qCWarning(lcFinder).noquote()
                << "Network search via" << target << "failed:" << QString::fromUtf8(failure.what());
        }
    }
    return addresses;
}

}  // namespace finder
