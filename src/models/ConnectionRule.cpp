#include "models/ConnectionRule.h"

namespace models {

bool isSerialPortAddress(const QString& address)
{
    return address.contains(QLatin1String("com"), Qt::CaseInsensitive) || address.startsWith(QLatin1String("/dev/"));
}

vantorix::ConnectionTuple connectionFor(const QString& address)
{
    return {address, isSerialPortAddress(address) ? 0 : vantorix::TCP_PORT};
}

}  // namespace models
