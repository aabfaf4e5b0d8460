/*
 * Serves one accepted TCP connection. Incoming bytes go to a CommandAssembler, whose finished
 * commands pass through beforeCommand and the SimUnit, and the resulting parts leave through a
 * ReplySender. m_closed marks a session as finished for good; every path that sets it also cancels
 * pending parts and schedules deleteLater. In one-command mode the session closes itself once the
 * sender runs idle.
 */
#include "TcpSession.h"

#include "SimUnit.h"

#include <QTcpSocket>

TcpSession::TcpSession(QTcpSocket* socket, SimUnit& unit, std::chrono::milliseconds idleGap, quint64 number,
                       std::function<void(TcpSession*)> beforeCommand, QObject* parent)
    : QObject(parent), m_socket(socket), m_unit(unit), m_number(number), m_beforeCommand(std::move(beforeCommand)),
      m_assembler([&unit](const QByteArray& text) { return unit.isComplete(text); }, idleGap),
      m_sender([this](const QByteArray& bytes) {
          // Parts can still fire from the sender's timer after a close, so each write checks
          // m_closed first.
          if (!m_closed) {
              m_socket->write(bytes);
              m_socket->flush();
              // Checked after every part, since in one-command mode the last written part is what
              // allows the close.
              closeIfAnswered();
          }
      })
{
    // The session owns the socket from here on, so deleting the session also frees the socket.
    m_socket->setParent(this);
    // Turns off Nagle's delay, so short replies are not held back waiting for more bytes.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &TcpSession::readAvailable);
    connect(m_socket, &QTcpSocket::disconnected, this, &TcpSession::peerClosed);
    connect(&m_assembler, &CommandAssembler::commandReady, this, &TcpSession::handleCommand);
    // Bytes may have arrived between the accept and these connections.
    readAvailable();
}

void TcpSession::abort()
{
    if (m_closed) {
        return;
    }
    m_closed = true;
    m_sender.cancel();
    m_assembler.discard();
    m_socket->abort();
    deleteLater();
}

void TcpSession::settle()
{
    if (m_closed) {
        return;
    }
    // The bytes may still wait in the system's buffer, unseen by the event loop.
    if (m_socket->bytesAvailable() == 0) {
        // A zero timeout polls the socket once without blocking, pulling in bytes the event loop
        // has not reported yet.
        m_socket->waitForReadyRead(0);
    }
    readAvailable();
    if (!m_closed) {
        // Checked again because reading may have completed a command whose handling closed this
        // session.
        m_assembler.finish();
    }
}

void TcpSession::readAvailable()
{
    if (m_closeWhenAnswered) {
        // In one-command mode the bytes are still read, so they do not pile up in the socket's
        // buffer.
        m_socket->readAll();  // more than one command: not heard
        return;
    }
    if (!m_closed) {
        m_assembler.feed(m_socket->readAll());
    }
}

void TcpSession::peerClosed()
{
    if (m_closed) {
        return;
    }
    // A set command is usually followed at once by the close: it still counts.
    m_assembler.feed(m_socket->readAll());
    m_assembler.finish();
    m_closed = true;
    m_sender.cancel();
    deleteLater();
}

void TcpSession::handleCommand(const QByteArray& command)
{
    // Sessions with lower numbers are settled first, so their pending commands take effect before
    // this one.
    m_beforeCommand(this);
    const ReplyPlan plan = m_unit.handle(command, Transport::Tcp);
    // Handling can reach code outside this session, so the session may already be closed when it
    // returns.
    if (m_closed) {
        return;
    }
    if (plan.drop) {
        m_closed = true;
        m_sender.cancel();
        m_assembler.discard();
        // A drop ends the connection without any reply and throws away any partial command.
        m_socket->disconnectFromHost();
        deleteLater();
        return;
    }
    m_closeWhenAnswered = m_unit.closesAfterEachCommand();
    if (m_closeWhenAnswered) {
        // After the first command, whatever else arrives on this connection is ignored.
        m_assembler.discard();
    }
    m_sender.send(plan.parts);
    // When all parts had no delay they are already written, and the session closes here; otherwise
    // the writer calls this again after the last part.
    closeIfAnswered();
}

void TcpSession::closeIfAnswered()
{
    if (!m_closeWhenAnswered || m_closed || !m_sender.isIdle()) {
        return;
    }
    m_closed = true;
    m_sender.cancel();
    m_socket->disconnectFromHost();
    deleteLater();
}
