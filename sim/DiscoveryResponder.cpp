/*
 * Answers discovery datagrams on a UDP socket. readDatagrams drains every pending datagram,
 * ignores any whose payload is not exactly the probe or that arrives while the unit is
 * unreachable, and sends the answer back to the sender's address and port.
 */
#include "DiscoveryResponder.h"

#include "SimUnit.h"

#include <QDebug>
#include <QNetworkDatagram>

namespace {
const QByteArray probe = QByteArrayLiteral("vynx");
// Clients read at most four bytes of the answer and do not look at them.
const QByteArray answer = QByteArrayLiteral("vynx");
}  // namespace

DiscoveryResponder::DiscoveryResponder(const SimUnit& unit, QHostAddress address, quint16 port, bool verbose,
                                       QObject* parent)
    : QObject(parent), m_unit(unit), m_address(std::move(address)), m_port(port), m_verbose(verbose)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &DiscoveryResponder::readDatagrams);
}

bool DiscoveryResponder::bind()
{
    return m_socket.bind(m_address, m_port);
}

void DiscoveryResponder::readDatagrams()
{
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        // An unreachable unit stays silent, so a discovery made while it resets does not find it.
        if (datagram.data() != probe || !m_unit.isReachable()) {
            continue;
        }
        if (m_verbose) {
            qInfo().noquote() << "discovery from" << datagram.senderAddress().toString() << datagram.senderPort();
        }
        m_socket.writeDatagram(answer, datagram.senderAddress(), static_cast<quint16>(datagram.senderPort()));
    }
}
