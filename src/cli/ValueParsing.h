#pragma once

#include <QString>

namespace cli {

// Reading the values of options and arguments; each fails with a UsageError that names
// the option and says what it takes.

// A finite decimal number: 1.5, -0.25, 2.5e-05.
double parseNumber(const QString& text, const QString& name);
// A finite decimal number from low to high; the message names both bounds and the unit.
double parseBounded(const QString& text, const QString& name, double low, double high, const QString& unit);
// The unit's address, trimmed; `command` names the command in the message of an empty one.
QString requireAddress(const QString& address, const QString& command);
// A whole number from low to high.
int parseCode(const QString& text, const QString& name, int low, int high);
// A count of at least 1.
long long parseCount(const QString& text, const QString& name);
// on/off, true/false, yes/no, 1/0, in any case.
bool parseSwitch(const QString& text, const QString& name);
// A current range by its full scale, in A or with a unit: 0.02, 20mA, "20 mA", 2000uA,
// 2e-5A. A bare whole number is the range's code (1 = 200 mA to 5 = 20 uA), as scripts
// written before full scales were taken have it; 150mA names range 1 too, which it is on
// firmware before 2.4.0. With `automatic`, "auto" and the code 0 stand for automatic ranging.
int parseCurrentRange(const QString& text, const QString& name, bool automatic = false);
// An oversampling rate by its samples per reading, 128 to 32768; 1 to 9 are the codes.
int parseSamplingRate(const QString& text, const QString& name);

}  // namespace cli
