/*
 * Opens a terminal device for raw 9600-baud 8N1 exchange, writes with a deadline that also covers
 * draining the output queue, and reads into a pending buffer that outlives each call. Errors from
 * open, configure, read and write go through fail, which closes the descriptor and throws, so the
 * connection is closed after such an error; time-outs and overlong replies throw without closing.
 * readLine and readBytes both fill m_pending through receiveUntil and take from its front, so
 * bytes past a line feed or past count stay for the next call. read decodes one readLine result as
 * UTF-8.
 */
#include "vantorix/SerialConnection.h"

#include "util/Failures.h"
#include "vantorix/Logging.h"
#include "vantorix/PortAccessHint.h"
#include "vantorix/PortPermissionError.h"
#include "vantorix/ReplyText.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace vantorix {

SerialConnection::SerialConnection(QString port, double timeout, double writeTimeout)
    : m_port(std::move(port)), m_timeout(timeout), m_writeTimeout(writeTimeout)
{
    const QByteArray path = m_port.toLocal8Bit();
    // An empty name is refused before open is called, with a message of its own.
    if (path.isEmpty()) {
        throw util::SerialPortError(QStringLiteral("could not open port: no port name given"));
    }
    // O_NONBLOCK keeps open from waiting on the modem lines and makes every later read and write
    // return at once, so all waiting is done by poll; O_NOCTTY keeps the port from becoming this
    // process's controlling terminal.
    m_fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        fail(QStringLiteral("could not open port"), errno);
    }
    // The lock keeps out other users of this program's kind, root included; TIOCEXCL keeps
    // out everyone else who is not root.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        // A lock held elsewhere reports EWOULDBLOCK, which is turned into EBUSY so the message
        // says the port is busy.
        fail(QStringLiteral("could not open port"), errno == EWOULDBLOCK ? EBUSY : errno);
    }
    termios settings{};
    // This call fails on a device that is not a terminal, which is how such a port is refused.
    if (::tcgetattr(m_fd, &settings) != 0) {
        fail(QStringLiteral("could not open port"), errno);
    }
    ::ioctl(m_fd, TIOCEXCL);
    ::cfmakeraw(&settings);
    // Clearing CRTSCTS here and IXON, IXOFF and IXANY below turns off both kinds of flow control;
    // CLOCAL ignores the modem status lines and CREAD enables the receiver.
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // With VMIN and VTIME at zero a read returns whatever is buffered, possibly nothing, and never
    // blocks.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    ::cfsetispeed(&settings, B9600);
    ::cfsetospeed(&settings, B9600);
    if (::tcsetattr(m_fd, TCSANOW, &settings) != 0) {
        fail(QStringLiteral("could not configure port"), errno);
    }
    // Assert the modem lines as a terminal program would; ports without them say no.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(m_fd, TIOCMBIS, &lines);
    ::tcflush(m_fd, TCIFLUSH);
    qCDebug(logger) << "Opened serial port" << m_port;
}

// Uses the same open flags and lock as the constructor but never calls tcsetattr, so the port's
// settings stay as they were; closing the descriptor releases the lock again. An empty name fails
// in open and gives false.
bool SerialConnection::canOpen(const QString& port)
{
    const QByteArray path = port.toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    termios settings{};
    const bool usable = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::tcgetattr(fd, &settings) == 0;
    ::close(fd);
    return usable;
}

SerialConnection::~SerialConnection()
{
    close();
}

// Closing before the throw matters in the constructor: its destructor does not run after a throw,
// so this is the only place the descriptor and lock are released.
void SerialConnection::fail(const QString& what, int error)
{
    const QString message = QStringLiteral("%1 %2: %3").arg(what, m_port, QString::fromLocal8Bit(std::strerror(error)));
    close();
    if (error == EACCES || error == EPERM) {
        // The port is there but not ours to use: tell the user how to get access.
        throw PortPermissionError(message, portAccessHint(m_port));
    }
    throw util::SerialPortError(message);
}

void SerialConnection::close()
{
    // m_fd is set to -1 so a second call, including the destructor's, closes nothing twice.
    if (m_fd >= 0) {
        // Exclusive mode outlives this descriptor while anyone else holds the terminal.
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
        m_fd = -1;
    }
    m_pending.clear();
}

void SerialConnection::writeBytes(const QByteArray& bytes)
{
    if (m_fd < 0) {
        throw util::SerialPortError(QStringLiteral("Port %1 is not open").arg(m_port));
    }
    // One deadline covers both the write loop and the drain, so the whole call is bounded by the
    // write time-out.
    const auto deadline = detail::Clock::now() + detail::seconds(m_writeTimeout);
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            fail(QStringLiteral("could not write to port"), errno);
        }
        // Reached when write returned zero or EAGAIN; waits for room in the output buffer until
        // the shared deadline.
        pollfd waiting{m_fd, POLLOUT, 0};
        const int ready = ::poll(&waiting, 1, detail::millisecondsUntil(deadline));
        if (ready == 0) {
            throw util::SerialPortError(QStringLiteral("Write timeout on %1").arg(m_port));
        }
    }
    drainUntil(deadline);
}

void SerialConnection::drainUntil(detail::Clock::time_point deadline)
{
    for (;;) {
        int queued = 0;
        // TIOCOUTQ gives the bytes still queued for sending; if the query fails the output is
        // taken as drained.
        if (::ioctl(m_fd, TIOCOUTQ, &queued) != 0 || queued <= 0) {
            return;
        }
        if (detail::Clock::now() >= deadline) {
            throw util::SerialPortError(QStringLiteral("Write timeout on %1").arg(m_port));
        }
        // At 9600 baud a byte takes about a millisecond to leave.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void SerialConnection::write(const QString& text)
{
    writeBytes(text.toUtf8());
}

// Appends at most one chunk of 1024 bytes per call and returns true after it, so callers loop
// until they have what they need.
bool SerialConnection::receiveUntil(detail::Clock::time_point deadline)
{
    for (;;) {
        pollfd waiting{m_fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, detail::millisecondsUntil(deadline));
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(QStringLiteral("could not read from port"), errno);
        }
        if (ready == 0) {
            return false;
        }
        std::array<char, 1024> chunk{};
        const ssize_t n = ::read(m_fd, chunk.data(), chunk.size());
        if (n > 0) {
            m_pending.append(chunk.data(), n);
            return true;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            continue;
        }
        // Ready to read yet nothing to read: the device is gone.
        fail(QStringLiteral("could not read from port"), n == 0 ? ENODEV : errno);
    }
}

QByteArray SerialConnection::readLine()
{
    if (m_fd < 0) {
        throw util::SerialPortError(QStringLiteral("Port %1 is not open").arg(m_port));
    }
    const auto deadline = detail::Clock::now() + detail::seconds(m_timeout);
    bool expired = false;
    for (;;) {
        const qsizetype lineFeed = m_pending.indexOf('\n');
        // A line feed counts only if it lies within MAX_REPLY_BYTES; the returned line keeps its
        // line feed.
        if (lineFeed >= 0 && lineFeed < MAX_REPLY_BYTES) {
            QByteArray line = m_pending.left(lineFeed + 1);
            m_pending.remove(0, lineFeed + 1);
            return line;
        }
        // No usable line feed and more than MAX_REPLY_BYTES pending: the pending bytes are dropped
        // so the next read starts fresh.
        if (m_pending.size() > MAX_REPLY_BYTES) {
            m_pending.clear();
            throw util::SerialPortError(
                QStringLiteral("The reply from %1 is longer than %2 bytes").arg(m_port).arg(MAX_REPLY_BYTES));
        }
        // At the time-out the reply is what has arrived, even while more keeps coming.
        if (expired || !receiveUntil(deadline)) {
            return std::exchange(m_pending, {});
        }
        // Once data arrives after the deadline, the loop runs once more to look for a line feed,
        // then returns all pending bytes rather than reading on while the device keeps sending.
        expired = detail::Clock::now() >= deadline;
    }
}

QByteArray SerialConnection::readBytes(qsizetype count)
{
    if (m_fd < 0) {
        throw util::SerialPortError(QStringLiteral("Port %1 is not open").arg(m_port));
    }
    const auto deadline = detail::Clock::now() + detail::seconds(m_timeout);
    bool expired = false;
    // Stops at count pending bytes, at a poll that times out, or after the first chunk that
    // arrives past the deadline.
    while (m_pending.size() < count && !expired && receiveUntil(deadline)) {
        expired = detail::Clock::now() >= deadline;
    }
    // Takes at most count bytes; any surplus stays pending for the next read.
    QByteArray bytes = m_pending.left(count);
    m_pending.remove(0, bytes.size());
    return bytes;
}

QString SerialConnection::read(bool wait)
{
    if (!wait) {
        return {};
    }
    // The line is already removed from the pending bytes when decoding fails, so an invalid reply
    // is not seen again.
    return decodeReply(readLine(), m_port);
}

}  // namespace vantorix
