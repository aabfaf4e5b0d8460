#pragma once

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

// The full-scale current of range 1 to 5 in A, as the front panel's range list names it:
// 200 mA, 20 mA, 2000 µA, 200 µA, 20 µA; range 1 is 150 mA on firmware before 2.4.0.
// Nothing for a range outside 1 to 5.
std::optional<double> fullScaleCurrent(int range, bool newRanges = true);

}  // namespace models
