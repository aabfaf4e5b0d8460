#include "SweepRunner.h"

#include "InterruptCheck.h"
#include "cli/FailureSorting.h"
#include "cli/UnitAccess.h"
#include "models/IVCurveModel.h"
#include "models/RunRecorder.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace py = pybind11;

namespace pyquillon {

namespace {

// What the sweep's thread reports to the waiting one.
struct SweepProgress {
    std::mutex mutex;
    std::condition_variable changed;
    models::IVCurveMap latest;
    std::optional<models::IVCurveMap> result;
    std::exception_ptr failure;
    bool finished = false;
};

}  // namespace

SweepRunner::SweepRunner(std::shared_ptr<UnitState> unit, models::IVCurveSettings settings, py::object progress)
    : m_unit(std::move(unit)), m_settings(std::move(settings)), m_progress(std::move(progress))
{
}

SweepCurve SweepRunner::run()
{
    // Everything that can be refused is refused before the unit hears anything.
    models::IVCurveModel::validateSettings(m_settings);
    if (m_settings.voltage_source == 2 || m_settings.secondary_voltage != 0.0) {
        cli::requireFitted(*m_unit->smu(), QStringLiteral("smu2"));
    }
    const qsizetype points =
        models::IVCurveModel::generateVoltageList(m_settings).size() * (m_settings.hysteresis ? 2 : 1);

    // For the curve's context file: what the unit has not said yet, then the sweep's record.
    m_unit->exchange(
        [this] { models::completeContext(*m_unit->smu(), models::SweepRecorder::channelsOf(m_settings)); });
    models::SweepRecorder recorder(*m_unit->smu(), m_settings);

    models::IVCurveModel model;
    SweepProgress state;
    const auto awaitEnd = [&state] {
        std::unique_lock lock(state.mutex);
        state.changed.wait(lock, [&state] { return state.finished; });
    };
    m_unit->beginTask(UnitState::Task::Sweep, [&model, &awaitEnd] {
        model.stopMeasurement();
        awaitEnd();
    });
    std::thread worker([&] {
        std::optional<models::IVCurveMap> result;
        std::exception_ptr failure;
        try {
            // A reply that is not a number is the unit's fault, as on the command line.
            result = cli::talkingToUnit([&] {
                return model.measureIV(m_unit->smu(), m_settings, [&state](const models::IVCurveMap& curve) {
                    const std::lock_guard lock(state.mutex);
                    state.latest = curve;
                    state.changed.notify_all();
                });
            });
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard lock(state.mutex);
        state.result = std::move(result);
        state.failure = failure;
        state.finished = true;
        state.changed.notify_all();
    });
    // Whatever ends the wait, the thread is joined and the unit given back.
    const auto finish = [&] {
        {
            const py::gil_scoped_release released;
            worker.join();
        }
        m_unit->endTask();
        recorder.finish();
    };

    qsizetype reported = 0;
    try {
        while (true) {
            models::IVCurveMap snapshot;
            bool finished = false;
            {
                const py::gil_scoped_release released;
                std::unique_lock lock(state.mutex);
                state.changed.wait_for(lock, SIGNAL_SLICE,
                                       [&] { return state.finished || state.latest.size() > reported; });
                snapshot = state.latest;
                finished = state.finished;
            }
            checkSignals();
            for (; reported < snapshot.size(); ++reported) {
                if (m_progress && !m_progress.is_none()) {
                    m_progress(reported + 1, points, snapshot.voltage.at(reported), snapshot.current.at(reported));
                }
            }
            if (finished) {
                break;
            }
        }
    } catch (py::error_already_set& interruption) {
        model.stopMeasurement();
        finish();
        models::IVCurveMap measured;
        {
            const std::lock_guard lock(state.mutex);
            measured = state.result ? *state.result : state.latest;
        }
        // The points are not lost with the interruption: `except KeyboardInterrupt as e: e.curve`.
        if (interruption.value()) {
            try {
                SweepCurve partial(measured, m_settings, false);
                partial.setSweep(recorder.record());
                interruption.value().attr("curve") = py::cast(std::move(partial));
            } catch (const py::error_already_set&) {
                // An exception object that takes no attributes: raised as it is.
            }
        }
        throw;
    } catch (...) {
        model.stopMeasurement();
        finish();
        throw;
    }
    finish();
    if (state.failure) {
        std::rethrow_exception(state.failure);
    }
    const models::IVCurveMap& curve = state.result ? *state.result : state.latest;
    const bool complete = curve.size() == points;
    SweepCurve result(curve, m_settings, complete);
    result.setSweep(recorder.record());
    return result;
}

}  // namespace pyquillon
