#pragma once

#include "Pybind.h"

namespace pyquillon {

// The Python face of each part, with the docstrings help() shows.
void bindChannels(pybind11::module_& module);
void bindCurveAndStream(pybind11::module_& module);
void bindUnit(pybind11::module_& module);

}  // namespace pyquillon
