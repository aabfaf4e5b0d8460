#pragma once

#include <QString>

namespace pyquillon {

// A context file beside `dataPath` could not be written: a RuntimeWarning for the script
// (and a warning record for logging's "quillon"). The data file is not touched. Throws
// pybind11::error_already_set when the warning filters turn warnings into errors. With the
// interpreter lock.
void warnContextFailure(const QString& dataPath, const QString& reason);

}  // namespace pyquillon
