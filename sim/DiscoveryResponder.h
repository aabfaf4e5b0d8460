#pragma once

#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

class SimUnit;

// Answers the "vynx" discovery datagram. The socket is bound to the unit's own address, so
// the reply comes from the address that clients should connect to.
class DiscoveryResponder : public QObject {
    Q_OBJECT

public:
    DiscoveryResponder(const SimUnit& unit, QHostAddress address, quint16 port, bool verbose,
                       QObject* parent = nullptr);

    bool bind();
    QString errorString() const { return m_socket.errorString(); }

private:
    void readDatagrams();

    const SimUnit& m_unit;
    QHostAddress m_address;
    quint16 m_port = 0;
    bool m_verbose = false;
    QUdpSocket m_socket;
};
