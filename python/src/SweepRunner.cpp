#include "SweepRunner.h"

#include "InterpreterExit.h"
#include "PythonErrors.h"
#include "models/RunRecorder.h"
#include "models/UnitReplies.h"

#include <cxxabi.h>
#include <exception>

namespace py = pybind11;

namespace pyquillon {

SweepRunner::SweepRunner(std::shared_ptr<UnitState> unit, models::IVCurveSettings settings, py::object progress)
    : m_unit(std::move(unit)), m_settings(std::move(settings)), m_progress(std::move(progress))
{
    if (m_progress && !m_progress.is_none()) {
        // Old scripts' progress(point, points, voltage, current) keep working; one that takes
        // the curve as keywords gets it.
        try {
            py::module_::import("inspect")
                .attr("signature")(m_progress)
                .attr("bind")(1, 1, 0.0, 0.0, py::arg("curve") = 1, py::arg("curves") = 1);
            m_progressTakesCurve = true;
        } catch (const py::error_already_set&) {
            m_progressTakesCurve = false;
        }
    }
}

py::object SweepRunner::result(const models::SweepJob& job, bool complete, const models::SweepRecord& sweep) const
{
    const models::IVCurveFamily& family = job.measured();
    if (!job.isFamily()) {
        const models::IVCurveMap points = family.curves.isEmpty() ? models::IVCurveMap() : family.curves.constFirst();
        SweepCurve curve(points, m_settings, job.curveLabel(0), complete);
        curve.setSweep(sweep);
        return py::cast(std::move(curve));
    }
    QList<SweepCurve> curves;
    for (qsizetype c = 0; c < family.size(); ++c) {
        const bool whole = complete || c + 1 < family.size();
        curves << SweepCurve(family.curves.at(c), m_settings, job.curveLabel(c), whole,
                             family.secondary_voltages.value(c));
        curves.last().setSweep(sweep);
    }
    return py::cast(SweepFamily(std::move(curves), complete));
}

void SweepRunner::report(const models::SweepJob& job, const models::IVCurveUpdate& update, qsizetype& reported)
{
    if (!m_progress || m_progress.is_none() || update.data.isEmpty()) {
        return;
    }
    const qsizetype point = update.data.size();
    const double voltage = update.data.voltage.last();
    const double current = update.data.current.last();
    if (m_progressTakesCurve) {
        m_progress(point, job.pointsPerCurve(), voltage, current, py::arg("curve") = update.curve + 1,
                   py::arg("curves") = job.curveCount());
    } else {
        m_progress(point, job.pointsPerCurve(), voltage, current);
    }
    ++reported;
}

py::object SweepRunner::run()
{
    // Everything that can be refused is refused before the unit hears anything.
    models::SweepJob job(m_settings);
    m_unit->requireIdle("start a sweep");
    job.checkBoard(m_unit->smu()->boardType(), m_unit->address());
    // For the curves' context file: what the unit has not said yet, then the sweep's record.
    models::KelvraSMU& smu = *m_unit->smu();
    const QStringList channels = models::SweepRecorder::channelsOf(m_settings);
    m_unit->exchange([&smu, &channels] { models::completeContext(smu, channels); });
    models::SweepRecorder recorder(smu, m_settings);

    qsizetype reported = 0;
    std::exception_ptr ended;
    {
        const LockReleased released;
        try {
            models::talkingToUnit([&] {
                return m_unit->session().sweep(
                    job,
                    [&](const models::IVCurveUpdate& update) {
                        if (interpreterExiting()) {
                            return;
                        }
                        const py::gil_scoped_acquire held;
                        report(job, update, reported);
                    },
                    &UnitState::pythonInterrupted);
            });
        } catch (const abi::__forced_unwind&) {
            // The interpreter ends this thread (a daemon thread at exit): never swallowed.
            throw;
        } catch (...) {
            ended = std::current_exception();
        }
    }
    recorder.finish();
    if (!ended || interpreterExiting()) {
        // At exit the hook has stopped the sweep: its thread gets what was measured, and
        // nothing is raised that only a traceback at exit would show.
        return result(job, !ended && job.complete() && !job.stopRequested(), recorder.record());
    }
    // Ctrl+C, SIGTERM, a lost unit: the points are not lost with it.
    const py::object measured = result(job, false, recorder.record());
    const char* const attribute = job.isFamily() ? "family" : "curve";
    try {
        std::rethrow_exception(ended);
    } catch (py::error_already_set& raised) {
        try {
            raised.value().attr(attribute) = measured;
        } catch (const py::error_already_set&) {
            // An exception object that takes no attributes: raised as it is.
        }
        throw;
    } catch (...) {
        // Our own failures become Python exceptions here, so that they can carry the curve.
        setPythonError(ended);
        py::error_already_set raised;
        try {
            raised.value().attr(attribute) = measured;
        } catch (const py::error_already_set&) {
            // An exception object that takes no attributes: raised as it is.
        }
        throw raised;
    }
}

}  // namespace pyquillon
