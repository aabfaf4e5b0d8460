/*
 * Converts the text arguments of set commands into typed values, returning nothing when a word
 * does not parse or falls outside the allowed range, so callers can answer with an
 * invalid-argument reply.
 */
#include "Arguments.h"

#include <cmath>

namespace arguments {

std::optional<bool> toBool(const QString& word)
{
    if (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    // Any integer word is accepted: "2" or "-1" gives true, "0" gives false, and a word such as
    // "yes" gives nothing.
    bool ok = false;
    const int value = word.toInt(&ok);
    return ok ? std::optional<bool>(value != 0) : std::nullopt;
}

std::optional<double> toDouble(const QString& word)
{
    bool ok = false;
    const double value = word.toDouble(&ok);
    // Infinities and NaN are refused even when the text parses.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> toInt(const QString& word, int low, int high)
{
    bool ok = false;
    const int value = word.toInt(&ok);
    // Both bounds are inclusive: with 1 and 9, "9" passes and "10" gives nothing.
    if (!ok || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

}  // namespace arguments
