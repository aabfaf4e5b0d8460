#pragma once

#include "vantorix/Connection.h"

#include <chrono>

namespace vantorix {

// A TCP connection to a unit (IPv4), made at construction.
//
// A query's reply is complete at its first line feed. The first byte is awaited at most
// FIRST_BYTE_TIME, after which the reply is empty; a reply that has begun but has no line
// feed ends after QUIET_TIME without data, or at the latest LONGEST_REPLY after its first
// byte. A peer that closes the connection ends the reply with what arrived; one that sends
// more than MAX_REPLY_BYTES, or resets the connection, is a util::ConnectionError.
class SocketConnection : public Connection {
public:
    static constexpr int CHUNK_SIZE = 576;
    static constexpr std::chrono::milliseconds QUIET_TIME{70};
    static constexpr std::chrono::milliseconds FIRST_BYTE_TIME{1000};
    static constexpr std::chrono::milliseconds LONGEST_REPLY{5000};
    // A host that takes longer than this to accept is taken as unreachable.
    static constexpr std::chrono::milliseconds CONNECT_TIME{2000};

    // Fails with util::ConnectionError when the connection is refused, the host is
    // unreachable or unknown, or the connect takes longer than `connectTime`;
    // util::BadArgument for a port outside 1 to 65535.
    SocketConnection(QString host, int port, std::chrono::milliseconds connectTime = CONNECT_TIME);
    ~SocketConnection() override;

    QString read(bool wait) override;
    void write(const QString& text) override;
    void close() override;
    QString description() const override;

    const QString& host() const { return m_host; }
    int port() const { return m_port; }
    bool isOpen() const { return m_fd >= 0; }

private:
    [[noreturn]] void fail(const QString& what, int error);
    QByteArray receiveReply();

    QString m_host;
    int m_port = 0;
    int m_fd = -1;
};

}  // namespace vantorix
