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

}  // namespace cli
