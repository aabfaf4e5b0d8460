#include "TcpUnitServer.h"

#include "SimUnit.h"
#include "TcpSession.h"

#include <QDebug>
#include <QTcpSocket>

TcpUnitServer::TcpUnitServer(SimUnit& unit, QHostAddress address, quint16 port, std::chrono::milliseconds idleGap,
                             QObject* parent)
    : QObject(parent), m_unit(unit), m_address(std::move(address)), m_port(port), m_idleGap(idleGap)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TcpUnitServer::acceptConnections);
    connect(&m_unit, &SimUnit::reachableChanged, this, &TcpUnitServer::setReachable);
    connect(&m_unit, &SimUnit::connectionsStalled, this, &TcpUnitServer::stallConnections);
    m_retryTimer.setInterval(100);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] {
        if (listen()) {
            m_retryTimer.stop();
        }
    });
}

bool TcpUnitServer::listen()
{
    return m_server.isListening() || m_server.listen(m_address, m_port);
}

void TcpUnitServer::acceptConnections()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        new TcpSession(
            socket, m_unit, m_idleGap, ++m_sessionCount, [this](TcpSession* session) { settleEarlier(session); }, this);
    }
}

void TcpUnitServer::settleEarlier(TcpSession* current)
{
    // Commands take effect in the order the client sent them: a set command whose connection
    // has not been seen to close yet still comes before a command on a newer connection.
    if (m_settling) {
        return;
    }
    m_settling = true;
    for (TcpSession* session : findChildren<TcpSession*>(Qt::FindDirectChildrenOnly)) {
        if (current == nullptr || session->number() < current->number()) {
            session->settle();
        }
    }
    m_settling = false;
}

void TcpUnitServer::setReachable(bool reachable)
{
    if (reachable) {
        if (!listen()) {
            qWarning().noquote() << "cannot listen again after reset:" << m_server.errorString();
            m_retryTimer.start();
        }
        return;
    }
    m_retryTimer.stop();
    m_server.close();
    settleEarlier(nullptr);
    for (TcpSession* session : findChildren<TcpSession*>(Qt::FindDirectChildrenOnly)) {
        session->abort();
    }
}

void TcpUnitServer::stallConnections(int ms)
{
    // A listener with no room in its queue of connections waiting to be accepted, and that
    // one place taken by a connection of its own: the kernel leaves every further request
    // unanswered, and the client's connect times out. Its retry a second later is left
    // unanswered too.
    const int backlog = m_server.listenBacklogSize();
    m_server.close();
    m_server.setListenBacklogSize(0);
    if (!m_server.listen(m_address, m_port)) {
        qWarning().noquote() << "cannot listen for the stall:" << m_server.errorString();
        m_server.setListenBacklogSize(backlog);
        m_retryTimer.start();
        return;
    }
    m_server.pauseAccepting();
    auto* plug = new QTcpSocket(this);
    plug->connectToHost(m_address, m_port);
    QTimer::singleShot(ms, this, [this, plug, backlog] {
        plug->abort();
        plug->deleteLater();
        m_server.resumeAccepting();
        m_server.close();
        m_server.setListenBacklogSize(backlog);
        if (!listen()) {
            qWarning().noquote() << "cannot listen again after the stall:" << m_server.errorString();
            m_retryTimer.start();
        }
    });
}
