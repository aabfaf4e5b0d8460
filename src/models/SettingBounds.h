#pragma once

#include <QString>

#include <utility>

namespace models {

// What the window's own fields accept, so that no other way in (the command line, a sweep
// started from code, a script) can send the unit more.

// Output voltages, voltage limits and sweep voltages, in V: -MAX_VOLTAGE to MAX_VOLTAGE.
inline constexpr double MAX_VOLTAGE = 10.5;
// Settle time of a sweep point, in s.
inline constexpr double MAX_SETTLE_TIME = 86400.0;
// Oversampling rate codes of every channel.
inline constexpr int MIN_OSR = 1;
inline constexpr int MAX_OSR = 9;

// The current limits a range accepts, in A (lowest, highest): from the window's smallest
// step up to the limit the range itself is set with. Range 0 stands for "not known", which
// accepts what any range does.
std::pair<double, double> currentLimitBounds(int range);

// How a refused setting is worded wherever a user typed it (the command line, the Python
// module): the setting's name, what it takes, and the value as the user gave it.
// "smu1 voltage takes -10.5 to 10.5 V, not '12'"
QString boundedRefusal(const QString& name, double low, double high, const QString& unit, const QString& given);
// "smu1 osr takes a whole number from 1 to 9, not '12'"
QString codeRefusal(const QString& name, int low, int high, const QString& given);
// A limit of 0 or below would trip the channel at once: "smu1 vlimit takes a limit above 0, not '0'"
QString limitRefusal(const QString& name, const QString& given);

}  // namespace models
