/*
 * Makes a nonblocking IPv4 TCP connection to a unit with a connect bounded by connectTime, sends
 * command text and reads one-line replies. The host is resolved before the socket exists, and
 * system errors go through fail, which closes the socket and throws util::ConnectionError; a reply
 * past MAX_REPLY_BYTES also closes the socket. write keeps sending until every byte has left or
 * five seconds pass. receiveReply reads CHUNK_SIZE pieces and stops at the first line feed,
 * discarding any bytes after it in the same chunk.
 */
#include "vantorix/SocketConnection.h"

#include "util/Failures.h"
#include "vantorix/Logging.h"
#include "vantorix/ReplyText.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantorix {

namespace {

// The IPv4 address of a host given by number or by name.
in_addr resolve(const QString& host, int port)
{
    in_addr address{};
    const QByteArray name = host.toUtf8();
    // A dotted address is taken as it is, with no name lookup.
    if (inet_pton(AF_INET, name.constData(), &address) == 1) {
        return address;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Restricted to IPv4 stream addresses; only the first result is used.
    const int status = getaddrinfo(name.constData(), nullptr, &hints, &found);
    if (status != 0 || found == nullptr) {
        throw util::ConnectionError(QStringLiteral("Could not connect to %1:%2: %3")
                                        .arg(host)
                                        .arg(port)
                                        .arg(QString::fromLocal8Bit(gai_strerror(status))));
    }
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return address;
}

}  // namespace

SocketConnection::SocketConnection(QString host, int port, std::chrono::milliseconds connectTime)
    : m_host(std::move(host)), m_port(port)
{
    // The port is checked before resolving, so a bad port number costs no lookup.
    if (port < 1 || port > 65535) {
        throw util::BadArgument(QStringLiteral("Port %1 is not a TCP port (1 to 65535)").arg(port));
    }
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    peer.sin_addr = resolve(m_host, port);

    // With SOCK_NONBLOCK, connect returns EINPROGRESS and the wait below is bounded by poll.
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0) {
        fail(QStringLiteral("Could not connect to"), errno);
    }
    // TCP_NODELAY sends each short command at once instead of holding it back to join later data.
    const int on = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // The system would wait minutes for a host that vanished without a word; a unit on the
    // local network answers at once, so the connect has a bound of its own.
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        // EINTR is handled like EINPROGRESS: the connect goes on in the background and its result
        // is awaited the same way.
        if (errno != EINPROGRESS && errno != EINTR) {
            fail(QStringLiteral("Could not connect to"), errno);
        }
        const auto deadline = detail::Clock::now() + connectTime;
        pollfd waiting{m_fd, POLLOUT, 0};
        int ready = 0;
        do {
            ready = ::poll(&waiting, 1, detail::millisecondsUntil(deadline));
        } while (ready < 0 && errno == EINTR);
        int error = 0;
        socklen_t length = sizeof error;
        if (ready < 0) {
            error = errno;
        } else if (ready == 0) {
            error = ETIMEDOUT;
        } else if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
            error = errno;
        }
        if (error != 0) {
            fail(QStringLiteral("Could not connect to"), error);
        }
    }
    qCDebug(logger) << "Connected to" << description();
}

SocketConnection::~SocketConnection()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

QString SocketConnection::description() const
{
    return QStringLiteral("%1:%2").arg(m_host).arg(m_port);
}

void SocketConnection::fail(const QString& what, int error)
{
    // The message is built before the socket closes; description depends only on host and port.
    const QString message =
        QStringLiteral("%1 %2: %3").arg(what, description(), QString::fromLocal8Bit(std::strerror(error)));
    if (m_fd >= 0) {
        // Closing here leaves nothing open when the constructor is the one that fails.
        ::close(m_fd);
        m_fd = -1;
    }
    throw util::ConnectionError(message);
}

void SocketConnection::write(const QString& text)
{
    if (m_fd < 0) {
        throw util::ConnectionError(QStringLiteral("The connection to %1 is closed").arg(description()));
    }
    const QByteArray bytes = text.toUtf8();
    // Commands are short: one send puts the whole command in one segment.
    const auto deadline = detail::Clock::now() + std::chrono::seconds(5);
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(m_fd, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n >= 0) {
            sent += n;
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            fail(QStringLiteral("Could not send to"), errno);
        }
        pollfd waiting{m_fd, POLLOUT, 0};
        // A poll time-out is reported as ETIMEDOUT and, through fail, closes the connection.
        if (::poll(&waiting, 1, detail::millisecondsUntil(deadline)) == 0) {
            fail(QStringLiteral("Could not send to"), ETIMEDOUT);
        }
    }
}

QString SocketConnection::read(bool wait)
{
    if (!wait) {
        return {};
    }
    if (m_fd < 0) {
        throw util::ConnectionError(QStringLiteral("The connection to %1 is closed").arg(description()));
    }
    // An empty reply after the first-byte wait decodes to an empty string.
    return decodeReply(receiveReply(), description());
}

QByteArray SocketConnection::receiveReply()
{
    QByteArray reply;
    std::array<char, CHUNK_SIZE> chunk{};
    const auto firstByteDeadline = detail::Clock::now() + FIRST_BYTE_TIME;
    // Set at the first byte: a peer that drips bytes without ever ending its line is not
    // waited for without end.
    detail::Clock::time_point replyDeadline;
    for (;;) {
        // Before any byte arrives, the wait is what is left of FIRST_BYTE_TIME.
        int timeout = detail::millisecondsUntil(firstByteDeadline);
        if (!reply.isEmpty()) {
            if (detail::Clock::now() >= replyDeadline) {
                qCWarning(logger) << "The reply from" << description() << "did not end within" << LONGEST_REPLY.count()
                                  << "ms; taking the" << reply.size() << "bytes that came";
                return reply;
            }
            // Example: first byte at 300 ms gives a reply deadline at 5300 ms; each later wait is
            // at most 70 ms, so a 70 ms pause ends the reply sooner.
            timeout = std::min(static_cast<int>(QUIET_TIME.count()), detail::millisecondsUntil(replyDeadline));
        }
        pollfd waiting{m_fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, timeout);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(QStringLiteral("Lost the connection to"), errno);
        }
        if (ready == 0) {
            if (reply.isEmpty()) {
                qCDebug(logger) << "No reply from" << description() << "within" << FIRST_BYTE_TIME.count() << "ms";
            }
            return reply;
        }
        const ssize_t n = ::recv(m_fd, chunk.data(), chunk.size(), 0);
        if (n == 0) {
            return reply;  // the peer closed: the reply is what arrived
        }
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
                continue;
            }
            fail(QStringLiteral("Lost the connection to"), errno);
        }
        const auto* lineFeed = static_cast<const char*>(std::memchr(chunk.data(), '\n', static_cast<size_t>(n)));
        // Takes the chunk up to and including its line feed, or all of it when there is none.
        const qsizetype take = lineFeed ? lineFeed - chunk.data() + 1 : n;
        // A reply of exactly MAX_REPLY_BYTES is accepted; one byte more fails.
        if (reply.size() + take > MAX_REPLY_BYTES) {
            const QString message =
                QStringLiteral("The reply from %1 is longer than %2 bytes").arg(description()).arg(MAX_REPLY_BYTES);
            // Closing drops the rest of the overlong reply, so later reads report a closed
            // connection.
            close();
            throw util::ConnectionError(message);
        }
        if (reply.isEmpty()) {
            // The deadline starts at the first accepted bytes, not at the call.
            replyDeadline = detail::Clock::now() + LONGEST_REPLY;
        }
        reply.append(chunk.data(), take);
        if (lineFeed) {
            return reply;
        }
    }
}

void SocketConnection::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

}  // namespace vantorix
