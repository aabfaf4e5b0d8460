#include "models/CurrentRanges.h"

#include "util/Failures.h"
#include "util/NumberText.h"

#include <QStringList>

#include <cmath>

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
    if (found == AUTORANGE_THRESHOLDS.end()) {
        throw util::BadArgument(
            QStringLiteral("Automatic ranging works from current ranges 1 to 5, not from range %1.").arg(range));
    }
    return found->second;
}

namespace {

QString choices(const QStringList& items)
{
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + items.last();
}

}  // namespace

bool hasNewRanges(const util::Version& firmware)
{
    static const util::Version newRangesFirmware = util::Version::parse(QStringLiteral("2.4.0"));
    return firmware >= newRangesFirmware;
}

std::optional<int> rangeForFullScale(double amperes, bool newRanges)
{
    if (!std::isfinite(amperes)) {
        return std::nullopt;
    }
    for (int range = LARGEST_RANGE; range <= SMALLEST_RANGE; ++range) {
        const double scale = *fullScaleOf(range, newRanges);
        // 2e-5 typed as 0.00002 or computed as 20 * 1e-6 differs from the table in its last bits.
        if (std::abs(amperes - scale) <= scale * 1e-9) {
            return range;
        }
    }
    return std::nullopt;
}

QString fullScaleChoices(bool newRanges)
{
    QStringList items;
    for (int range = LARGEST_RANGE; range <= SMALLEST_RANGE; ++range) {
        items << util::numberText(*fullScaleOf(range, newRanges));
    }
    return choices(items);
}

QString samplingRateChoices()
{
    QStringList items;
    for (const int samples : SAMPLING_RATES) {
        items << QString::number(samples);
    }
    return choices(items);
}

}  // namespace models
