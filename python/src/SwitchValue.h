#pragma once

#include "Pybind.h"

namespace pyquillon {

// A yes/no setting as a script writes it: True or False, or 1 and 0. Anything else (a
// float NaN is "true" to Python, a string is never empty) is a TypeError, so that a
// mistake cannot switch an output on.
bool switchValue(const pybind11::handle& value, const char* name);

}  // namespace pyquillon
