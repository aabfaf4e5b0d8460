/*
 * Flushes queued log records before Python's signal handlers run, so they reach logging before any
 * KeyboardInterrupt propagates.
 */
#include "InterruptCheck.h"

#include "LogRelay.h"
#include "Pybind.h"

namespace pyquillon {

void checkSignals()
{
    LogRelay::flush();
    if (PyErr_CheckSignals() != 0) {
        throw pybind11::error_already_set();
    }
}

}  // namespace pyquillon
