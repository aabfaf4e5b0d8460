/*
 * Turns seconds into a normalised LongTime by floor division, checks range and accepted QVariant
 * types, and formats a LongTime as zero-padded h:mm:ss text.
 */
#include "models/data_models/LongTime.h"

#include "util/Failures.h"
#include "util/NumberText.h"

#include <cmath>

namespace models {

namespace {

// Floor division and modulo of doubles with the remainder taking the divisor's sign, the
// rounding that durations before zero need (-1 s is -1 h plus 3599 s).
struct FloorDivision {
    double quotient;
    double remainder;
};

FloorDivision floorDivide(double value, double divisor)
{
    // Example for -1 s over 3600: fmod gives -1, so the quotient starts at 0; the signs differ, so
    // the remainder becomes 3599 and the quotient -1.
    double remainder = std::fmod(value, divisor);
    double quotient = (value - remainder) / divisor;
    if (remainder != 0.0) {
        if ((divisor < 0) != (remainder < 0)) {
            remainder += divisor;
            quotient -= 1.0;
        }
    } else {
        remainder = std::copysign(0.0, divisor);
    }
    // A quotient more than 0.5 above its floor is rounded up, so float error in the division
    // cannot drop an hour; a zero quotient takes the sign of value/divisor.
    if (quotient != 0.0) {
        const double floored = std::floor(quotient);
        quotient = quotient - floored > 0.5 ? floored + 1.0 : floored;
    } else {
        quotient = std::copysign(0.0, value / divisor);
    }
    return {quotient, remainder};
}

QString padded(const QString& digits)
{
    // At least two characters, zeros after any sign, as "%02d" pads.
    if (digits.size() >= 2) {
        return digits;
    }
    return QStringLiteral("0") + digits;
}

}  // namespace

LongTime LongTime::fromSeconds(double t)
{
    // Hours must fit a long long; 2^62 hours leaves room for the arithmetic.
    constexpr double limit = 4611686018427387904.0 * 3600.0;
    // NaN, infinities and times whose hours reach 2^62 fail here, before any cast to long long.
    if (!std::isfinite(t) || std::fabs(t) >= limit) {
        throw util::BadArgument(
            QStringLiteral("%1 is not a valid time in seconds: it is out of range").arg(util::numberText(t)));
    }
    const FloorDivision hours = floorDivide(t, 3600.0);
    const FloorDivision minutes = floorDivide(hours.remainder, 60.0);
    // Seconds come from t mod 60, which equals the hours remainder mod 60 because 3600 is a
    // multiple of 60. For -1 s this gives 59, so the result is -1 h 59 min 59 s.
    const FloorDivision seconds = floorDivide(t, 60.0);
    return LongTime(static_cast<long long>(hours.quotient), static_cast<long long>(minutes.quotient),
                    seconds.remainder);
}

LongTime LongTime::fromSeconds(const QVariant& t)
{
    switch (t.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return fromSeconds(t.toDouble());
    default: {
        // An empty QVariant has no type name, hence the fallback text.
        const char* name = t.metaType().name();
        throw util::TypeError(QStringLiteral("%1 is not a valid type for a time in seconds")
                                  .arg(name ? QString::fromLatin1(name) : QStringLiteral("an empty value")));
    }
    }
}

QString LongTime::toString() const
{
    // Adding zero turns a rounded -0 into 0.
    const double roundedSeconds = std::nearbyint(seconds) + 0.0;
    // Below 1e15 the long long cast is exact; larger values are printed in fixed-point form with
    // no decimals.
    const QString secondsText = std::fabs(roundedSeconds) < 1e15
                                    ? QString::number(static_cast<long long>(roundedSeconds))
                                    : QString::number(roundedSeconds, 'f', 0);
    return padded(QString::number(hours)) + QLatin1Char(':') + padded(QString::number(minutes)) + QLatin1Char(':') +
           padded(secondsText);
}

}  // namespace models
