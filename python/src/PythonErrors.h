#pragma once

#include "Pybind.h"

#include <exception>

namespace pyquillon {

// The failures of the core libraries as a script meets them: a value out of bounds or a
// setting the unit cannot take is a ValueError, a file that cannot be written an OSError,
// a lost or babbling unit a quillon.CommunicationError (a ConnectionError), anything else
// a RuntimeError; each with the message the command line prints.
void registerErrors(pybind11::module_& module);

// Sets Python's error indicator to the failure as the translation above names it.
void setPythonError(std::exception_ptr failure);

// quillon.CommunicationError, once registered.
PyObject* communicationErrorType();

}  // namespace pyquillon
