#pragma once

#include "CommandAssembler.h"
#include "ReplySender.h"

#include <QObject>

#include <functional>

class QTcpSocket;
class SimUnit;

// One client connection. It usually carries a single command, but may carry several in turn
// (a discovery reads the serial number twice on one connection); it ends when the client
// closes it.
class TcpSession : public QObject {
    Q_OBJECT

public:
    // `beforeCommand` runs before each command of this session is handled.
    TcpSession(QTcpSocket* socket, SimUnit& unit, std::chrono::milliseconds idleGap, quint64 number,
               std::function<void(TcpSession*)> beforeCommand, QObject* parent);

    // Sessions are numbered in the order the connections were accepted.
    quint64 number() const { return m_number; }

    void abort();
    // Takes whatever the client has sent as a whole command now. A client writes each
    // command at once and goes on to the next connection only when done with this one, so
    // a command that begins elsewhere means this one is complete.
    void settle();

private:
    void readAvailable();
    void peerClosed();
    void handleCommand(const QByteArray& command);
    // Closes the connection once the reply is out, when the unit takes one command per
    // connection.
    void closeIfAnswered();

    QTcpSocket* m_socket = nullptr;
    SimUnit& m_unit;
    quint64 m_number = 0;
    std::function<void(TcpSession*)> m_beforeCommand;
    CommandAssembler m_assembler;
    ReplySender m_sender;
    bool m_closed = false;
    bool m_closeWhenAnswered = false;
};
