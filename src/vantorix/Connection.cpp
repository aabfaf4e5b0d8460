/*
 * Provides the base link behaviour and two time helpers. The default read, write and close only
 * log that a subclass has not implemented them; read then returns empty text.
 */
#include "vantorix/Connection.h"

#include "vantorix/Logging.h"

#include <cmath>
#include <limits>

namespace vantorix {

QString Connection::read(bool /*wait*/)
{
    qCCritical(logger) << "Connection.read is not implemented by" << description();
    return {};
}

void Connection::write(const QString& /*text*/)
{
    qCCritical(logger) << "Connection.write is not implemented by" << description();
}

void Connection::close()
{
    qCCritical(logger) << "Connection.close is not implemented by" << description();
}

namespace detail {

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
        return 0;
    }
    // Rounded up so that 0.3 ms left gives 1, not a zero poll time-out that would not wait at all.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return ms > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(ms);
}

Clock::duration seconds(double value)
{
    // Written negated so that NaN, zero and negative values all give zero.
    if (!(value > 0)) {
        return Clock::duration::zero();
    }
    // A day is "for ever" for an exchange, and keeps the conversion in range.
    const double bounded = std::min(value, 86400.0);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bounded));
}

}  // namespace detail

}  // namespace vantorix
