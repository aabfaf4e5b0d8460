#pragma once

#include <QString>

#include <limits>

class QSettings;

namespace util {

// Numbers read back from the settings store. The store may hold anything (a file edited by
// hand, a value written by another version): a value that is missing, not a number, not
// finite or outside [low, high] reads as the fallback, and one that is present but unusable
// is logged.
int storedInt(const QSettings& store, const QString& key, int fallback, int low = std::numeric_limits<int>::min(),
              int high = std::numeric_limits<int>::max());
double storedDouble(const QSettings& store, const QString& key, double fallback);
// 0 or 1 as written for a check box; anything else reads as the fallback.
bool storedFlag(const QSettings& store, const QString& key, bool fallback);

}  // namespace util
