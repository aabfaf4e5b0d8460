/*
 * Logs a failure's trace lines, joined by newlines, as one critical record.
 */
#include "util/LogTraceback.h"

#include "util/Failures.h"

namespace util {

void logTraceback(const QLoggingCategory& logger, const std::exception& failure)
{
    qCCritical(logger).noquote() << traceLines(failure).join(QLatin1Char('\n'));
}

}  // namespace util
