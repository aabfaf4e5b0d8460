#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace vantorix {

class Device;

inline constexpr int DISCOVERY_PORT = 8889;
inline constexpr const char* LIMITED_BROADCAST = "255.255.255.255";

// Sends the datagram "vynx" to UDP port DISCOVERY_PORT of the broadcast address from a
// random local port (6000 to 49999) and calls onReply with each replying sender's address,
// in order of arrival, while replies keep coming: the window of timeout seconds restarts
// with every reply. Fails with util::ConnectionError when the datagram cannot be sent and
// util::BadArgument when the address is not an IPv4 address.
void broadcastDiscovery(const QString& broadcastAddress, double timeout,
                        const std::function<void(const QString& address)>& onReply);
QStringList discoverAddresses(const QString& broadcastAddress = QLatin1String(LIMITED_BROADCAST), double timeout = 0.1);

// The library's network discovery: a Device on TCP port 8888 of every unit that answers
// the broadcast, connected as its reply arrives. A unit that answers twice is listed twice.
std::vector<std::unique_ptr<Device>> discover(const QString& broadcast_address = QLatin1String(LIMITED_BROADCAST),
                                              double timeout = 0.1);

}  // namespace vantorix
