#pragma once

#include "vantorix/Discovery.h"

#include <QString>

#include <memory>
#include <optional>

namespace vantorix {

class Device;

// Ways to open a device that the library offers beside the constructor.

// A device on the serial port; without one, on the first port serialPorts() lists,
// asking again until one is listed.
std::unique_ptr<Device> fromUSB(const std::optional<QString>& port = std::nullopt);
// fromUSB on the port named "COM" followed by the number.
std::unique_ptr<Device> fromCOM(int number);
// A device on TCP port 8888 of the address.
std::unique_ptr<Device> fromNetwork(const QString& ip);
// The first listed serial port, else the first device that discover() finds, asking
// again until there is one.
std::unique_ptr<Device> first(const QString& broadcastAddress = QLatin1String(LIMITED_BROADCAST));

inline std::unique_ptr<Device> openUSB(const std::optional<QString>& port = std::nullopt)
{
    return fromUSB(port);
}
inline std::unique_ptr<Device> openCOM(int number)
{
    return fromCOM(number);
}
inline std::unique_ptr<Device> openNetwork(const QString& ip)
{
    return fromNetwork(ip);
}

}  // namespace vantorix
