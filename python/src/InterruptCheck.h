#pragma once

#include <chrono>

namespace pyquillon {

// How long a wait for the unit goes without the interpreter lock before Python's signal
// handlers get their turn: Ctrl+C is seen within this time (and well within a second).
inline constexpr std::chrono::milliseconds SIGNAL_SLICE{50};

// Runs Python's signal handlers (with the interpreter lock held); throws
// pybind11::error_already_set with what they raised, a KeyboardInterrupt for Ctrl+C.
void checkSignals();

}  // namespace pyquillon
