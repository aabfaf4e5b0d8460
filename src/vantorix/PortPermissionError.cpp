/*
 * Carries a user-facing hint beside a serial-port failure's message; hintOf takes it from any
 * caught exception.
 */
#include "vantorix/PortPermissionError.h"

namespace vantorix {

PortPermissionError::PortPermissionError(QString message, QString hint)
    : util::SerialPortError(std::move(message)), m_hint(std::move(hint))
{
}

QString PortPermissionError::hintOf(const std::exception& failure)
{
    const auto* denied = dynamic_cast<const PortPermissionError*>(&failure);
    return denied != nullptr ? denied->hint() : QString();
}

}  // namespace vantorix
