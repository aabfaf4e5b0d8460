#pragma once

#include "Pybind.h"
#include "SweepCurve.h"
#include "UnitState.h"
#include "models/SweepJob.h"
#include "models/data_models/IVCurveSettings.h"
#include "models/data_models/RunContext.h"

#include <memory>

namespace pyquillon {

// unit.sweep(): a models::SweepJob run by the unit session (the IV tab's and quillon-cli's
// own), while the calling thread waits without the interpreter lock, hands each new point
// to the progress callable and watches for Ctrl+C. An interruption (or a callable that
// raises) stops the sweep, which switches both SMU channels off at 0 V; any exception that
// ends the sweep (Ctrl+C, SIGTERM, a lost unit) is raised once that is done, with what was
// measured until then as its `curve` (a single sweep) or `family` (a family) attribute.
class SweepRunner {
public:
    SweepRunner(std::shared_ptr<UnitState> unit, models::IVCurveSettings settings, pybind11::object progress);

    // A quillon.Curve for a single sweep, a quillon.Family for a stepped secondary voltage.
    pybind11::object run();

private:
    // The curves measured, with the sweep's context for their files.
    pybind11::object result(const models::SweepJob& job, bool complete, const models::SweepRecord& sweep) const;
    void report(const models::SweepJob& job, const models::IVCurveUpdate& update, qsizetype& reported);

    std::shared_ptr<UnitState> m_unit;
    models::IVCurveSettings m_settings;
    pybind11::object m_progress;
    // Whether the callable takes the curve too (curve=, curves=), as a family's progress.
    bool m_progressTakesCurve = false;
};

}  // namespace pyquillon
