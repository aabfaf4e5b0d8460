/*
 * Turns a Python value into a bool only when it is unambiguous: Python booleans and objects whose
 * dtype reads as bool (such as numpy's booleans) pass as they are, the ints 0 and 1 become False
 * and True, and anything else raises TypeError naming the setting.
 */
#include "SwitchValue.h"

#include <string>

namespace py = pybind11;

namespace pyquillon {

bool switchValue(const py::handle& value, const char* name)
{
    if (py::isinstance<py::bool_>(value)) {
        return value.cast<bool>();
    }
    // numpy's own booleans read as what they are.
    if (py::hasattr(value, "dtype") && py::str(value.attr("dtype")).cast<std::string>() == "bool") {
        return value.cast<bool>();
    }
    if (py::isinstance<py::int_>(value)) {
        const long long number = value.cast<long long>();
        if (number == 0 || number == 1) {
            return number == 1;
        }
    }
    throw py::type_error(std::string(name) + " takes True or False (or 1 and 0), not " +
                         py::repr(value).cast<std::string>());
}

}  // namespace pyquillon
