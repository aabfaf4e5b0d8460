/*
 * Opens a Device on a unit found by serial port name, COM number, network address, or whichever
 * appears first. The searching functions loop with a 100 ms pause between rounds and return only
 * once a unit turns up.
 */
#include "vantorix/Factories.h"

#include "vantorix/ConnectionTuple.h"
#include "vantorix/Device.h"
#include "vantorix/SerialPorts.h"

#include <chrono>
#include <thread>

namespace vantorix {

namespace {

// Between two rounds of looking for a unit, so that waiting for one does not spin.
constexpr std::chrono::milliseconds retryPause{100};

}  // namespace

std::unique_ptr<Device> fromUSB(const std::optional<QString>& port)
{
    if (port) {
        return std::make_unique<Device>(*port, 0);
    }
    for (;;) {
        const QStringList ports = serialPorts();
        // The first listed port is taken.
        if (!ports.isEmpty()) {
            return std::make_unique<Device>(ports.front(), 0);
        }
        std::this_thread::sleep_for(retryPause);
    }
}

std::unique_ptr<Device> fromCOM(int number)
{
    // For example, number 3 opens the serial port "COM3".
    return fromUSB(QStringLiteral("COM%1").arg(number));
}

std::unique_ptr<Device> fromNetwork(const QString& ip)
{
    return std::make_unique<Device>(ip, TCP_PORT);
}

std::unique_ptr<Device> first(const QString& broadcastAddress)
{
    for (;;) {
        const QStringList ports = serialPorts();
        if (!ports.isEmpty()) {
            return std::make_unique<Device>(ports.front(), 0);
        }
        // Serial ports are checked first in each round. Discovered devices after the first are
        // destroyed, closing their connections, when devices goes out of scope.
        auto devices = discover(broadcastAddress);
        if (!devices.empty()) {
            return std::move(devices.front());
        }
        std::this_thread::sleep_for(retryPause);
    }
}

}  // namespace vantorix
