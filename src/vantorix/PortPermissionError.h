#pragma once

#include "util/Failures.h"

#include <exception>

namespace vantorix {

// A serial port that exists but that this user may not open. It carries what the user can
// do about it (see portAccessHint), which front ends show beside the message.
class PortPermissionError : public util::SerialPortError {
public:
    PortPermissionError(QString message, QString hint);

    const QString& hint() const { return m_hint; }

    // The hint a caught failure carries: empty unless it is a PortPermissionError.
    static QString hintOf(const std::exception& failure);

private:
    QString m_hint;
};

}  // namespace vantorix
