#include "PtyUnitServer.h"

#include "SimUnit.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Three byte times at the line's speed, and never less than the TCP gap.
std::chrono::milliseconds serialIdleGap(int baud, std::chrono::milliseconds gap)
{
    if (baud <= 0) {
        return gap;
    }
    const auto threeBytes = std::chrono::milliseconds(30'000 / baud + 1);
    return std::max(gap, threeBytes);
}
}  // namespace

PtyUnitServer::PtyUnitServer(SimUnit& unit, QString linkPath, int baud, std::chrono::milliseconds idleGap,
                             QObject* parent)
    : QObject(parent), m_unit(unit), m_linkPath(std::move(linkPath)), m_baud(baud),
      m_assembler([&unit](const QByteArray& text) { return unit.isComplete(text); }, serialIdleGap(baud, idleGap)),
      m_reader(
          baud,
          [this](const QByteArray& bytes) {
              if (m_assembler.isEmpty()) {
                  discardStaleReplies();
              }
              m_assembler.feed(bytes);
          },
          [this] {
              // What the client wrote before it closed is its last command.
              m_assembler.finish();
              discardStaleReplies();
          })
{
    connect(&m_assembler, &CommandAssembler::commandReady, this, &PtyUnitServer::handleCommand);
    connect(&m_watcher, &PtyClientWatcher::clientOpened, this, &PtyUnitServer::clientOpened);
    connect(&m_watcher, &PtyClientWatcher::clientClosed, this, &PtyUnitServer::clientClosed);
    connect(&m_watcher, &PtyClientWatcher::lostTrack, this, [this] { m_clients = 0; });
    connect(&m_unit, &SimUnit::reachableChanged, this, [this](bool reachable) {
        if (!reachable && m_writer) {
            m_reader.clear();
            m_assembler.discard();
            discardStaleReplies();
        }
    });
}

PtyUnitServer::~PtyUnitServer()
{
    m_notifier.reset();
    if (m_linked && QFileInfo(m_linkPath).symLinkTarget() == m_devicePath) {
        QFile::remove(m_linkPath);
    }
    if (m_slave >= 0) {
        ::close(m_slave);
    }
    if (m_master >= 0) {
        ::close(m_master);
    }
}

bool PtyUnitServer::open(QString* error)
{
    if (::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0) {
        *error = QStringLiteral("cannot open a pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    // Raw between clients: no echo of replies back to the unit, no line editing.
    termios settings{};
    ::tcgetattr(m_slave, &settings);
    ::cfmakeraw(&settings);
    ::cfsetspeed(&settings, B9600);
    ::tcsetattr(m_slave, TCSANOW, &settings);
    m_devicePath = QString::fromLocal8Bit(::ttyname(m_slave));

    const QFileInfo link(m_linkPath);
    if (link.isSymLink()) {
        QFile::remove(m_linkPath);
    } else if (link.exists()) {
        *error = QStringLiteral("%1 exists and is not a symbolic link").arg(m_linkPath);
        return false;
    }
    if (!QFile::link(m_devicePath, m_linkPath)) {
        *error = QStringLiteral("cannot link %1 to %2").arg(m_linkPath, m_devicePath);
        return false;
    }
    m_linked = true;
    if (!m_watcher.watch(m_devicePath)) {
        *error = QStringLiteral("cannot watch %1: %2").arg(m_devicePath, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }

    m_writer = std::make_unique<PacedWriter>(m_master, m_baud);
    m_sender = std::make_unique<ReplySender>([this](const QByteArray& bytes) { m_writer->write(bytes); });
    m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &PtyUnitServer::readAvailable);
    return true;
}

void PtyUnitServer::readAvailable()
{
    // Opens first: the bytes a client writes come after its open.
    m_watcher.processPending();
    readInput();
}

void PtyUnitServer::readInput()
{
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(m_master, buffer, sizeof buffer);
        if (count <= 0) {
            // EAGAIN: all read. EIO cannot last, as this server holds the other side open.
            return;
        }
        if (!m_unit.isReachable()) {
            continue;  // a resetting unit hears nothing
        }
        m_reader.feed(QByteArray(buffer, count));
    }
}

void PtyUnitServer::clientOpened()
{
    if (m_clients++ == 0) {
        discardStaleReplies();
    }
}

void PtyUnitServer::clientClosed()
{
    m_clients = std::max(0, m_clients - 1);
    if (m_clients > 0) {
        return;
    }
    // The client wrote before it closed, so its bytes are in the line even when the close is
    // heard first: with the pacing nothing else would part them from the next client's
    // command, so they are read now, before the end mark. Unless another client has opened
    // since: its bytes may be there too, and stay for after its open. Bytes read are still
    // on their way at the line's pace; the end mark waits for them.
    if (!m_watcher.hasUnreported()) {
        readInput();
    }
    m_reader.finishAfterPending();
}

void PtyUnitServer::discardStaleReplies()
{
    // Called when a client opens the port, when the last one closes it and when a command
    // begins: replies still queued or in the line (one nobody read, one that came too late)
    // are for nobody now, and would be taken for the answer to the next command.
    m_sender->cancel();
    m_writer->clear();
    ::tcflush(m_slave, TCIFLUSH);
}

void PtyUnitServer::handleCommand(const QByteArray& command)
{
    const ReplyPlan plan = m_unit.handle(command, Transport::Serial);
    // A serial line cannot be dropped: a dropping unit just stays silent.
    if (!plan.drop) {
        m_sender->send(plan.parts);
    }
}
