/*
 * Finds units on the network by UDP broadcast. A socket bound to a random port sends one probe,
 * then poll and recvfrom gather replies until a reply window passes without one. discoverAddresses
 * and discover are thin wrappers: one collects the senders' addresses, the other connects a Device
 * to each sender. UdpSocket closes the descriptor however the search ends, including when a
 * callback throws.
 */
#include "vantorix/Discovery.h"

#include "util/Failures.h"
#include "vantorix/ConnectionTuple.h"
#include "vantorix/Device.h"
#include "vantorix/Logging.h"

#include <QRandomGenerator>

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantorix {

namespace {

// Closes the socket on every way out.
class UdpSocket {
public:
    UdpSocket() : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~UdpSocket()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// The message joins the step that failed with the system's text for the error number.
[[noreturn]] void fail(const QString& what, int error)
{
    throw util::ConnectionError(QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(error))));
}

void bindToRandomPort(int fd)
{
    // A port in use is tried again with another: the range is wide.
    constexpr int attempts = 32;
    for (int attempt = 0;; ++attempt) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        // The upper bound of bounded is exclusive, so ports run from 6000 to 49999.
        local.sin_port = htons(static_cast<uint16_t>(QRandomGenerator::global()->bounded(6000, 50000)));
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0) {
            return;
        }
        // Any other bind error fails at once; EADDRINUSE fails on the 32nd try.
        if (errno != EADDRINUSE || attempt + 1 == attempts) {
            fail(QStringLiteral("Could not open the discovery socket"), errno);
        }
    }
}

}  // namespace

void broadcastDiscovery(const QString& broadcastAddress, double timeout,
                        const std::function<void(const QString& address)>& onReply)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(DISCOVERY_PORT);
    // The address is checked before any socket is opened.
    if (inet_pton(AF_INET, broadcastAddress.toLatin1().constData(), &target.sin_addr) != 1) {
        throw util::BadArgument(QStringLiteral("'%1' is not an IPv4 address").arg(broadcastAddress));
    }
    const UdpSocket socket;
    if (socket.fd() < 0) {
        fail(QStringLiteral("Could not open the discovery socket"), errno);
    }
    bindToRandomPort(socket.fd());
    const int on = 1;
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);

    static constexpr char probe[] = "vynx";
    // Only the four letters are sent, without the terminating zero.
    if (::sendto(socket.fd(), probe, 4, 0, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 4) {
        fail(QStringLiteral("Could not send the discovery datagram to %1").arg(broadcastAddress), errno);
    }
    const auto window = detail::seconds(timeout);
    auto windowStart = detail::Clock::now();
    // Computed once, so each poll may wait a whole window (100 ms for timeout 0.1), even just
    // after a reply. A timeout of zero or less gives a zero window, so the loop returns before
    // polling.
    const int receiveTimeout = detail::millisecondsUntil(detail::Clock::now() + window);
    for (;;) {
        // The time elapsed since the last reply ends the search, and that time includes any
        // connecting done by onReply.
        if (detail::Clock::now() - windowStart >= window) {
            return;
        }
        pollfd waiting{socket.fd(), POLLIN, 0};
        const int ready = ::poll(&waiting, 1, receiveTimeout);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // A poll time-out, or any poll error other than an interruption, ends the search without
        // failing.
        if (ready <= 0) {
            return;
        }
        // Only the sender matters; the rest of a longer datagram is dropped.
        std::array<char, 4> content{};
        sockaddr_in sender{};
        socklen_t senderLength = sizeof sender;
        const ssize_t n = ::recvfrom(socket.fd(), content.data(), content.size(), 0,
                                     reinterpret_cast<sockaddr*>(&sender), &senderLength);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            // An ICMP error from an earlier datagram (no one listening): no unit there.
            qCDebug(logger) << "Discovery receive failed:" << std::strerror(errno);
            return;
        }
        // The window restarts before onReply runs, so a slow callback uses up part of the next
        // window.
        windowStart = detail::Clock::now();
        std::array<char, INET_ADDRSTRLEN> text{};
        inet_ntop(AF_INET, &sender.sin_addr, text.data(), text.size());
        onReply(QString::fromLatin1(text.data()));
    }
}

QStringList discoverAddresses(const QString& broadcastAddress, double timeout)
{
    QStringList addresses;
    broadcastDiscovery(broadcastAddress, timeout, [&addresses](const QString& address) { addresses << address; });
    return addresses;
}

std::vector<std::unique_ptr<Device>> discover(const QString& broadcast_address, double timeout)
{
    std::vector<std::unique_ptr<Device>> devices;
    broadcastDiscovery(broadcast_address, timeout, [&devices](const QString& address) {
        // Each unit is connected as its reply arrives; a connection failure propagates out and
        // ends the search.
        devices.push_back(std::make_unique<Device>(address, TCP_PORT));
    });
    return devices;
}

}  // namespace vantorix
