#pragma once

#include "models/data_models/ChannelScales.h"
#include "util/Version.h"

#include <QString>

#include <map>
#include <optional>

namespace models {

// The current thresholds of one range for automatic ranging, in A: a current whose
// magnitude is above `up` needs a larger range (smaller index), one below `down` a smaller
// range (larger index).
struct ThresholdTuple {
    double up = 0.0;
    double down = 0.0;

    bool operator==(const ThresholdTuple& other) const = default;
};

// Current ranges run from 1 (the largest) to 5 (the smallest); 0 is automatic ranging in
// the sweep settings and carries the largest range's limit.
inline constexpr int LARGEST_RANGE = 1;
inline constexpr int SMALLEST_RANGE = 5;

// Range -> the current limit written with it, in A.
inline const std::map<int, double> CURRENT_LIMITS{
    {0, 0.225}, {1, 0.225}, {2, 0.0225}, {3, 0.00225}, {4, 0.000225}, {5, 2.25e-05},
};

// Range -> its automatic-ranging thresholds.
inline const std::map<int, ThresholdTuple> AUTORANGE_THRESHOLDS{
    {1, {0.225, 0.01}}, {2, {0.015, 0.001}}, {3, {0.0015, 0.0001}}, {4, {0.00015, 1e-05}}, {5, {1.5e-05, 2e-08}},
};

// Fail with util::BadArgument for a range the tables do not hold.
double currentLimitFor(int range);
ThresholdTuple thresholdsFor(int range);

// Whether the unit's largest range is 200 mA (from firmware 2.4.0 on) rather than 150 mA.
bool hasNewRanges(const util::Version& firmware);
// The range whose full scale (FULL_SCALE_CURRENTS) is `amperes`, to within the rounding of
// a typed decimal; nothing when no range has that full scale.
std::optional<int> rangeForFullScale(double amperes, bool newRanges);
// The full scales of ranges 1 to 5 as a list for messages: "0.2, 0.02, 0.002, 0.0002 or 2e-05".
QString fullScaleChoices(bool newRanges);
// The sampling rates as a list for messages: "128, 256, ... or 32768".
QString samplingRateChoices();

}  // namespace models
