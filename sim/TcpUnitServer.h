#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <chrono>

class SimUnit;
class TcpSession;

// Serves the unit on TCP. While the unit is resetting it stops listening, so that
// connections are refused, and drops the connections it holds. A stall leaves connection
// requests unanswered instead, as a congested network does.
class TcpUnitServer : public QObject {
    Q_OBJECT

public:
    TcpUnitServer(SimUnit& unit, QHostAddress address, quint16 port, std::chrono::milliseconds idleGap,
                  QObject* parent = nullptr);

    bool listen();
    QString errorString() const { return m_server.errorString(); }

private:
    void acceptConnections();
    void setReachable(bool reachable);
    void stallConnections(int ms);
    void settleEarlier(TcpSession* current);

    SimUnit& m_unit;
    QHostAddress m_address;
    quint16 m_port = 0;
    std::chrono::milliseconds m_idleGap;
    QTcpServer m_server;
    QTimer m_retryTimer;
    bool m_settling = false;
    quint64 m_sessionCount = 0;
};
