/*
 * Looks up per-range values in the tables of CurrentRanges.h, turning a range a table lacks into
 * util::BadArgument, and gives the nominal full-scale current of ranges 1 to 5.
 */
#include "models/CurrentRanges.h"

#include "util/Failures.h"

namespace models {

double currentLimitFor(int range)
{
    const auto found = CURRENT_LIMITS.find(range);
    if (found == CURRENT_LIMITS.end()) {
        throw util::BadArgument(
            QStringLiteral("There is no current limit for current range %1: ranges are 0 to 5.").arg(range));
    }
    return found->second;
}

ThresholdTuple thresholdsFor(int range)
{
    const auto found = AUTORANGE_THRESHOLDS.find(range);
    // Range 0 (automatic) has a current limit but no thresholds, so it passes currentLimitFor and
    // fails here.
    if (found == AUTORANGE_THRESHOLDS.end()) {
        throw util::BadArgument(
            QStringLiteral("Automatic ranging works from current ranges 1 to 5, not from range %1.").arg(range));
    }
    return found->second;
}

std::optional<double> fullScaleCurrent(int range, bool newRanges)
{
    switch (range) {
    case 1:
        // Only range 1 depends on the firmware flag, so range 0 gets nothing.
        return newRanges ? 0.2 : 0.15;
    case 2:
        return 0.02;
    case 3:
        return 0.002;
    case 4:
        return 0.0002;
    case 5:
        return 2e-05;
    default:
        return std::nullopt;
    }
}

}  // namespace models
