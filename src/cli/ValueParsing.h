#pragma once

#include <QString>

namespace cli {

// Reading the values of options and arguments; each fails with a UsageError that names
// the option and says what it takes.

// A finite decimal number: 1.5, -0.25, 2.5e-05.
double parseNumber(const QString& text, const QString& name);
// A whole number from low to high.
int parseCode(const QString& text, const QString& name, int low, int high);
// A count of at least 1.
long long parseCount(const QString& text, const QString& name);
// on/off, true/false, yes/no, 1/0, in any case.
bool parseSwitch(const QString& text, const QString& name);

}  // namespace cli
