#include "LoopStream.h"

#include "InterruptCheck.h"
#include "PythonErrors.h"
#include "PythonTypes.h"

#include <QCoreApplication>
#include <QEvent>

#include <cmath>
#include <utility>

namespace py = pybind11;

namespace pyquillon {

namespace {

// Samples waiting for a script that does not take them: beyond this the oldest go, with
// a warning, instead of memory growing for as long as the loop runs.
constexpr std::size_t maxWaiting = 100000;

}  // namespace

LoopStream::LoopStream(std::shared_ptr<UnitState> unit, double interval, std::optional<double> duration,
                       std::unique_ptr<SampleFile> file)
    : m_unit(std::move(unit)), m_interval(interval), m_duration(duration), m_file(std::move(file))
{
    if (!std::isfinite(interval) || interval < 0.0) {
        throw py::value_error(QStringLiteral("interval takes 0 s or more, not '%1'").arg(interval).toStdString());
    }
    if (duration && (!std::isfinite(*duration) || *duration <= 0.0)) {
        throw py::value_error(QStringLiteral("duration takes more than 0 s, not '%1'").arg(*duration).toStdString());
    }
    const std::shared_ptr<models::KelvraSMU>& smu = m_unit->smu();
    if (!smu->smu1().enabled() && !smu->smu2().enabled() && !smu->vsense1().enabled() && !smu->vsense2().enabled()) {
        throw py::value_error(QStringLiteral("no channel of the unit at %1 is on, so the loop has nothing to "
                                             "measure: switch one on first (unit.smu1.enabled = True)")
                                  .arg(m_unit->address())
                                  .toStdString());
    }
    m_task = std::make_shared<models::MeasureThread>(smu);
    connectLoop();
    m_unit->beginTask(
        UnitState::Task::Stream,
        [this] {
            // A close of the unit while the stream runs: the loop ends and the channels go off.
            m_task->disconnectSmu();
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_finished; });
        },
        m_task);
    m_start = std::chrono::steady_clock::now();
    m_thread = std::thread([task = m_task] { task->run(); });
}

LoopStream::~LoopStream()
{
    if (!m_closed) {
        stopLoop(false);
        finish();
    }
}

void LoopStream::connectLoop()
{
    const models::MeasureSignals* loopSignals = m_task->signalsObject();
    // Direct connections: the slots run on the loop's thread, which has no event loop.
    QObject::connect(loopSignals, &models::MeasureSignals::data_signal, [this](const models::AllSmuData& sample) {
        // The pass's own time, stamped where it was measured, decides what is kept.
        const double timestamp = static_cast<double>(sample.time_ms) / 1000.0;
        const std::lock_guard lock(m_mutex);
        if (m_duration && secondsSinceStart() >= *m_duration) {
            m_task->stopThread();
            return;
        }
        if (m_lastKept && timestamp - *m_lastKept < m_interval) {
            return;
        }
        m_lastKept = timestamp;
        if (m_kept.size() >= maxWaiting) {
            m_kept.pop_front();
            m_overflowed = true;
        }
        m_kept.push_back({timestamp, sample});
        m_changed.notify_all();
    });
    QObject::connect(loopSignals, &models::MeasureSignals::limit_error, [this](int channel) {
        const std::lock_guard lock(m_mutex);
        m_trips.push_back(channel);
        m_changed.notify_all();
    });
    QObject::connect(loopSignals, &models::MeasureSignals::com_error, [this](const util::ErrorInfo& info) {
        const std::lock_guard lock(m_mutex);
        m_communicationFailure = info;
    });
    QObject::connect(loopSignals, &models::MeasureSignals::error, [this](const util::ErrorInfo& info) {
        const std::lock_guard lock(m_mutex);
        m_otherFailure = info;
    });
    QObject::connect(loopSignals, &models::MeasureSignals::finished, [this] {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
        m_changed.notify_all();
    });
}

double LoopStream::secondsSinceStart() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

void LoopStream::stopLoop(bool switchOff)
{
    if (switchOff) {
        m_task->disconnectSmu();
    } else {
        m_task->stopThread();
    }
}

void LoopStream::finish()
{
    {
        const py::gil_scoped_release released;
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    m_closed = true;
    m_unit->endTask();
    if (m_file) {
        m_file->finish();
    }
    m_task.reset();
    // The loop's signal object goes by deleteLater; this thread runs no event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void LoopStream::close()
{
    if (m_closed) {
        return;
    }
    stopLoop(false);
    finish();
}

void LoopStream::exit(const py::object& exceptionType)
{
    if (m_closed) {
        return;
    }
    const bool interrupted = !exceptionType.is_none() && PyType_Check(exceptionType.ptr()) &&
                             PyObject_IsSubclass(exceptionType.ptr(), PyExc_KeyboardInterrupt) == 1;
    stopLoop(interrupted);
    finish();
}

py::object LoopStream::next()
{
    if (m_closed) {
        throw py::stop_iteration();
    }
    std::optional<Kept> kept;
    std::deque<int> trips;
    bool finished = false;
    bool overflowed = false;
    try {
        while (true) {
            {
                const py::gil_scoped_release released;
                std::unique_lock lock(m_mutex);
                m_changed.wait_for(lock, SIGNAL_SLICE,
                                   [this] { return m_finished || !m_kept.empty() || !m_trips.empty(); });
                trips.swap(m_trips);
                overflowed = std::exchange(m_overflowed, false);
                if (!m_kept.empty()) {
                    kept = m_kept.front();
                    m_kept.pop_front();
                }
                finished = m_finished;
            }
            checkSignals();
            for (const int channel : trips) {
                const QString text = QStringLiteral("SMU %1 exceeded its limit and was switched off").arg(channel);
                if (PyErr_WarnEx(PyExc_RuntimeWarning, text.toUtf8().constData(), 1) != 0) {
                    throw py::error_already_set();
                }
            }
            trips.clear();
            if (overflowed &&
                PyErr_WarnEx(PyExc_RuntimeWarning, "samples the script did not take in time were dropped", 1) != 0) {
                throw py::error_already_set();
            }
            if (kept || finished) {
                break;
            }
            if (m_duration && secondsSinceStart() >= *m_duration) {
                stopLoop(false);
            }
        }
    } catch (...) {
        // Ctrl+C, or a warning turned into an error: the loop ends with everything off.
        stopLoop(true);
        finish();
        throw;
    }
    if (kept) {
        if (m_file) {
            try {
                m_file->write(kept->sample);
            } catch (...) {
                // A row that cannot be written ends the stream, as break would.
                stopLoop(false);
                finish();
                throw;
            }
        }
        return PythonTypes::get().sampleOf(kept->sample);
    }
    finish();
    std::optional<util::ErrorInfo> communication;
    std::optional<util::ErrorInfo> other;
    {
        const std::lock_guard lock(m_mutex);
        communication = m_communicationFailure;
        other = m_otherFailure;
    }
    if (communication) {
        const QString text = QStringLiteral("communication with the unit failed: %1").arg(communication->message);
        PyErr_SetString(communicationErrorType(), text.toUtf8().constData());
        throw py::error_already_set();
    }
    if (other) {
        throw std::runtime_error(QStringLiteral("unexpected %1: %2").arg(other->title, other->message).toStdString());
    }
    throw py::stop_iteration();
}

QString LoopStream::repr() const
{
    return QStringLiteral("<quillon.Stream of the unit at %1, %2>")
        .arg(m_unit->address(), m_closed ? QStringLiteral("ended") : QStringLiteral("running"));
}

}  // namespace pyquillon
