#pragma once

#include "Pybind.h"
#include "SweepCurve.h"
#include "UnitState.h"
#include "models/data_models/IVCurveSettings.h"

#include <memory>

namespace pyquillon {

// unit.sweep(): the IV tab's sweep engine on a thread of its own, while the calling thread
// waits without the interpreter lock, hands each new point to the progress callable and
// watches for Ctrl+C. An interruption (or a callable that raises) stops the sweep, which
// switches both SMU channels off at 0 V, and is raised once that is done, with the points
// measured until then as the exception's `curve`.
class SweepRunner {
public:
    SweepRunner(std::shared_ptr<UnitState> unit, models::IVCurveSettings settings, pybind11::object progress);

    SweepCurve run();

private:
    std::shared_ptr<UnitState> m_unit;
    models::IVCurveSettings m_settings;
    pybind11::object m_progress;
};

}  // namespace pyquillon
