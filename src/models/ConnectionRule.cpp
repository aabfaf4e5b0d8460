#include "models/ConnectionRule.h"

#include <QRegularExpression>

namespace models {

bool isSerialPortAddress(const QString& address)
{
    // Only a whole "COMn" name: a host such as smu.company.com is a network address.
    static const QRegularExpression windowsPort(QStringLiteral("^com[0-9]+$"),
                                                QRegularExpression::CaseInsensitiveOption);
    return address.startsWith(QLatin1String("/dev/")) || windowsPort.match(address).hasMatch();
}

vantorix::ConnectionTuple connectionFor(const QString& address)
{
    return {address, isSerialPortAddress(address) ? 0 : vantorix::TCP_PORT};
}

}  // namespace models
