#pragma once

#include <utility>

namespace models {

// What the window's own fields accept, so that no other way in (the command line, a sweep
// started from code) can send the unit more.

// Output voltages, voltage limits and sweep voltages, in V: -MAX_VOLTAGE to MAX_VOLTAGE.
inline constexpr double MAX_VOLTAGE = 10.5;
// Settle time of a sweep point, in s.
inline constexpr double MAX_SETTLE_TIME = 86400.0;

// The current limits a range accepts, in A (lowest, highest): from the window's smallest
// step up to the limit the range itself is set with. Range 0 stands for "not known", which
// accepts what any range does.
std::pair<double, double> currentLimitBounds(int range);

}  // namespace models
