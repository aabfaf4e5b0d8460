#pragma once

#include "vantorix/Connection.h"

#include <QByteArray>

namespace vantorix {

// A serial port opened at 9600 baud, 8 data bits, no parity, 1 stop bit, no flow control.
//
// Writes wait until the port's output has drained; a write that cannot finish within the
// write time-out is a util::SerialPortError. A read returns one line (up to and including
// the first line feed) or whatever has arrived when the read time-out expires, possibly
// nothing. Bytes after a line feed stay for the next read.
//
// The port is driven through the system's terminal interface directly, so that a
// connection may be used from any one thread at a time (callback commands run on a
// thread of their own), and is held exclusively while open.
class SerialConnection : public Connection {
public:
    static constexpr int BAUD_RATE = 9600;

    // Time-outs in seconds. Fails with util::SerialPortError when the port is missing,
    // busy, not permitted or not a terminal.
    explicit SerialConnection(QString port, double timeout = 0.1, double writeTimeout = 0.1);
    ~SerialConnection() override;

    QString read(bool wait) override;
    void write(const QString& text) override;
    void close() override;
    QString description() const override { return m_port; }

    // The raw forms: one line (or what arrived at the time-out), and up to count bytes
    // (fewer when the time-out passes first).
    QByteArray readLine();
    QByteArray readBytes(qsizetype count);
    void writeBytes(const QByteArray& bytes);

    // Whether the port opens now (exists, is a terminal, is free and permitted), tried
    // without changing its settings.
    static bool canOpen(const QString& port);

    const QString& port() const { return m_port; }
    double timeout() const { return m_timeout; }
    double writeTimeout() const { return m_writeTimeout; }
    bool isOpen() const { return m_fd >= 0; }

private:
    [[noreturn]] void fail(const QString& what, int error);
    // Reads what the port has into the pending bytes, waiting at most until the deadline;
    // false when the deadline passed without data.
    bool receiveUntil(detail::Clock::time_point deadline);
    void drainUntil(detail::Clock::time_point deadline);

    QString m_port;
    double m_timeout = 0.1;
    double m_writeTimeout = 0.1;
    int m_fd = -1;
    QByteArray m_pending;
};

}  // namespace vantorix
