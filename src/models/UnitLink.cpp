/*
 * Sends a unit one command per connection. withDevice has the factory make a Device for the stored
 * connection, runs one exchange on it and closes it through a scope guard, also when the exchange
 * throws. query, set, probe and serial are each a one-line exchange over withDevice, and set adds
 * SET_PAUSE once the device is closed.
 */
#include "models/UnitLink.h"

#include "util/Failures.h"
#include "vantorix/Device.h"

#include <QScopeGuard>

#include <thread>

namespace models {

UnitLink::UnitLink(vantorix::ConnectionTuple connection, vantorix::DeviceFactory factory)
    : m_connection(std::move(connection)), m_factory(std::move(factory))
{
    if (!m_factory) {
        // A null factory falls back to the default, so withDevice can always call m_factory.
        m_factory = vantorix::defaultDeviceFactory();
    }
}

template <typename Exchange> auto UnitLink::withDevice(Exchange&& exchange) const
{
    const std::unique_ptr<vantorix::Device> device = m_factory(m_connection);
    if (!device) {
        throw util::ConnectionError(QStringLiteral("No connection could be made to %1.").arg(m_connection.address));
    }
    // The guard closes the device on normal return and on a throw from the exchange alike.
    const auto closer = qScopeGuard([&device] { device->close(); });
    return exchange(*device);
}

vantorix::Reply UnitLink::query(const std::vector<vantorix::Argument>& words, const vantorix::Options& options) const
{
    return withDevice([&](vantorix::Device& device) { return device.invoke(words, options); });
}

void UnitLink::set(const std::vector<vantorix::Argument>& words) const
{
    withDevice([&](vantorix::Device& device) { return device.invoke(words, vantorix::noReply); });
    // The pause comes after withDevice has returned, so the device is already closed while
    // waiting.
    pauseAfterSet();
}

void UnitLink::probe() const
{
    // The lambda returns 0 only to have a return type; opening and closing is the whole check.
    withDevice([](vantorix::Device&) { return 0; });
}

vantorix::SerialNumber UnitLink::serial() const
{
    return withDevice([](vantorix::Device& device) { return device.serial(); });
}

void pauseAfterSet()
{
    std::this_thread::sleep_for(UnitLink::SET_PAUSE);
}

}  // namespace models
