#pragma once

#include <QLoggingCategory>

#include <exception>

namespace util {

// Writes a caught failure's whole trace, one record, at error level on the given logger.
void logTraceback(const QLoggingCategory& logger, const std::exception& failure);

}  // namespace util
