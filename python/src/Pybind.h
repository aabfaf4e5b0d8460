#pragma once

// pybind11 for this module's sources: Python's headers name a struct member `slots`, which
// Qt defines as a keyword macro, so the macro is put aside while they are read.
#pragma push_macro("slots")
#undef slots
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#pragma pop_macro("slots")
