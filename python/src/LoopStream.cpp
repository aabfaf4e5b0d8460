/*
 * Drives a unit session's measurement loop from Python. The constructor checks its arguments and
 * starts the loop; next() and newest() pull loop events and turn kept samples into Sample tuples;
 * stop(), close(), exit() and endWithEverythingOff() end it. Waits run in LockReleased slices of
 * SIGNAL_SLICE, so signals are checked between them. m_mutex guards the kept time, the stored
 * failures and the stopping and ended flags that concurrently iterating threads share. Failures
 * reported by the loop are kept until its Ended event, and next() raises them only after the
 * earlier samples have been handed out.
 */
#include "LoopStream.h"

#include "InterpreterExit.h"
#include "InterruptCheck.h"
#include "PythonErrors.h"
#include "PythonTypes.h"

#include <cmath>
#include <utility>

namespace py = pybind11;

namespace pyquillon {

namespace {

// Whether an exception that leaves a stream's `with` block means "stop now, everything
// off" (Ctrl+C, a termination signal) rather than an error of the script's own.
bool meansSwitchOff(const py::object& exceptionType)
{
    // Anything that is not a class, including the None a `with` block passes on a normal exit,
    // never means switching off.
    if (exceptionType.is_none() || !PyType_Check(exceptionType.ptr())) {
        return false;
    }
    // Subclasses count too, so a script's own subclass of KeyboardInterrupt or SystemExit also
    // switches everything off.
    return PyObject_IsSubclass(exceptionType.ptr(), PyExc_KeyboardInterrupt) == 1 ||
           PyObject_IsSubclass(exceptionType.ptr(), PyExc_SystemExit) == 1;
}

}  // namespace

LoopStream::LoopStream(std::shared_ptr<UnitState> unit, double interval, std::optional<double> duration,
                       std::unique_ptr<SampleFile> file)
    : m_unit(std::move(unit)), m_interval(interval), m_duration(duration), m_file(std::move(file))
{
    // NaN and infinity are refused; an interval of 0 keeps every pass, because the gap test in
    // take() then never holds.
    if (!std::isfinite(interval) || interval < 0.0) {
        throw py::value_error(QStringLiteral("interval takes 0 s or more, not '%1'").arg(interval).toStdString());
    }
    // An absent duration means the stream runs until it is ended some other way.
    if (duration && (!std::isfinite(*duration) || *duration <= 0.0)) {
        throw py::value_error(QStringLiteral("duration takes more than 0 s, not '%1'").arg(*duration).toStdString());
    }
    // Both checks come before startMeasuring, so a refusal here starts nothing on the unit.
    m_unit->requireIdle("start a stream");
    if (models::channelsOn(*m_unit->smu()).isEmpty()) {
        throw py::value_error(QStringLiteral("no channel of the unit at %1 is on, so the loop has nothing to "
                                             "measure: switch one on first (unit.smu1.enabled = True)")
                                  .arg(m_unit->address())
                                  .toStdString());
    }
    {
        // Starting may block, so it runs without the interpreter lock; LockReleased also refuses
        // once the interpreter is exiting.
        const LockReleased released;
        m_unit->session().startMeasuring();
    }
    // The duration is counted from when the loop has started, not from when construction began.
    m_start = std::chrono::steady_clock::now();
}

LoopStream::~LoopStream()
{
    // A destructor must not throw; stop(false) leaves the channels as they are.
    try {
        stop(false);
    } catch (...) {
        // A stream that goes away takes its loop with it, whatever else fails then.
    }
    // Runs even when stop failed; it does nothing without a file.
    finishFile();
}

void LoopStream::finishFile()
{
    if (m_file) {
        m_file->finish();
    }
}

double LoopStream::secondsSinceStart() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

void LoopStream::stop(bool switchOff)
{
    {
        const std::lock_guard lock(m_mutex);
        // A repeated plain stop returns at once, but a switch-off stop still goes ahead after an
        // earlier plain one, so the channels do get switched off.
        if (m_stopping && !switchOff) {
            return;
        }
        m_stopping = true;
    }
    // stopMeasuring waits for the loop, so the interpreter lock is released first; the state check
    // skips a loop that has already stopped.
    const py::gil_scoped_release released;
    if (m_unit->session().state() == models::UnitSession::State::Measuring) {
        m_unit->session().stopMeasuring(switchOff);
    }
}

void LoopStream::close()
{
    stop(false);
    finishFile();
    const std::lock_guard lock(m_mutex);
    // Set last, so ended() turns the next call to next() into StopIteration only after the file is
    // finished.
    m_ended = true;
}

void LoopStream::exit(const py::object& exceptionType)
{
    stop(meansSwitchOff(exceptionType));
    finishFile();
    const std::lock_guard lock(m_mutex);
    m_ended = true;
}

std::optional<py::object> LoopStream::take(const models::LoopEvent& event)
{
    switch (event.kind) {
    case models::LoopEvent::Kind::Sample: {
        // The pass's own time, stamped where it was measured, decides what is kept.
        const qint64 measured = event.sample.time_ms;
        {
            const std::lock_guard lock(m_mutex);
            // With an interval of 0.5 s and the last kept pass at 1000 ms, a pass at 1400 ms gives
            // 0.4 s and is dropped, while one at 1500 ms gives 0.5 s and becomes the new
            // m_lastKept. Once stopping, every sample still queued is dropped.
            if (m_stopping || (m_lastKept && static_cast<double>(measured - *m_lastKept) / 1000.0 < m_interval)) {
                return std::nullopt;
            }
            m_lastKept = measured;
        }
        if (m_file) {
            // A row that cannot be written ends the stream as the command line's ends: with
            // everything off (endWithEverythingOff).
            m_file->write(event.sample);
        }
        return PythonTypes::get().sampleOf(event.sample);
    }
    case models::LoopEvent::Kind::LimitTripped: {
        const QString text = QStringLiteral("SMU %1 exceeded its limit and was switched off").arg(event.channel);
        // A filter that turns the warning into an error makes it propagate, and next()'s catch
        // then ends the loop with everything off.
        if (PyErr_WarnEx(PyExc_RuntimeWarning, text.toUtf8().constData(), 1) != 0) {
            throw py::error_already_set();
        }
        return std::nullopt;
    }
    case models::LoopEvent::Kind::Failed: {
        const std::lock_guard lock(m_mutex);
        (event.unitLost ? m_communicationFailure : m_otherFailure) = event.failure;
        return std::nullopt;
    }
    // next() and newest() handle Ended before calling take(), so this case hands out nothing.
    case models::LoopEvent::Kind::Ended:
        break;
    }
    return std::nullopt;
}

void LoopStream::endWithEverythingOff()
{
    stop(true);
    finishFile();
    const std::lock_guard lock(m_mutex);
    m_ended = true;
}

bool LoopStream::ended() const
{
    const std::lock_guard lock(m_mutex);
    return m_ended;
}

py::object LoopStream::next()
{
    // Once ended, every later call from any thread gets StopIteration.
    if (ended()) {
        throw py::stop_iteration();
    }
    models::BlockingSession& session = m_unit->session();
    try {
        while (true) {
            if (interpreterExiting()) {
                // The exit hook has closed the unit: the stream just ends.
                break;
            }
            std::optional<models::LoopEvent> event;
            {
                const LockReleased released;
                // Waits at most SIGNAL_SLICE; nullopt means the slice ran out with no event.
                event = session.nextLoopEvent(SIGNAL_SLICE);
            }
            // Runs after every slice, event or not, so Ctrl+C is seen within one slice.
            checkSignals();
            if (session.takeOverflow() &&
                PyErr_WarnEx(PyExc_RuntimeWarning, "samples the script did not take in time were dropped", 1) != 0) {
                throw py::error_already_set();
            }
            // Stopping here does not leave the loop: the loop's Ended event still arrives and
            // breaks it, and take() drops samples in the meantime because stopping is set.
            if (m_duration && secondsSinceStart() >= *m_duration) {
                stop(false);
            }
            if (!event) {
                continue;
            }
            if (event->kind == models::LoopEvent::Kind::Ended) {
                break;
            }
            if (std::optional<py::object> sample = take(*event)) {
                return *sample;
            }
        }
    } catch (...) {
        // Ctrl+C, a termination signal, or a warning turned into an error: the loop ends
        // with everything off.
        endWithEverythingOff();
        // The original exception goes on to Python after the loop and file have been ended.
        throw;
    }
    // Reached on Ended or at interpreter exit. The failures are taken out under the mutex, so only
    // one thread raises them and the others get StopIteration.
    finishFile();
    std::optional<util::ErrorInfo> communication;
    std::optional<util::ErrorInfo> other;
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
        communication = std::exchange(m_communicationFailure, std::nullopt);
        other = std::exchange(m_otherFailure, std::nullopt);
    }
    // A lost unit wins over any other stored failure.
    if (communication) {
        const QString text = QStringLiteral("communication with the unit failed: %1").arg(communication->message);
        PyErr_SetString(communicationErrorType(), text.toUtf8().constData());
        throw py::error_already_set();
    }
    if (other) {
        // Not a util::Failure, so the translator leaves it to pybind11, which raises it as a
        // RuntimeError.
        throw std::runtime_error(QStringLiteral("unexpected %1: %2").arg(other->title, other->message).toStdString());
    }
    throw py::stop_iteration();
}

py::object LoopStream::newest()
{
    py::object latest = py::none();
    if (ended()) {
        return latest;
    }
    models::BlockingSession& session = m_unit->session();
    try {
        // Only what has arrived: no wait. The loop's end stays queued for next(), which
        // every reader sees.
        while (std::optional<models::LoopEvent> event = session.nextLoopEvent(std::chrono::milliseconds(0))) {
            if (event->kind == models::LoopEvent::Kind::Ended) {
                break;
            }
            // Each kept sample replaces the one before it; passed-over samples still set
            // m_lastKept and still go to the file.
            if (std::optional<py::object> sample = take(*event)) {
                latest = *sample;
            }
        }
    } catch (...) {
        endWithEverythingOff();
        throw;
    }
    return latest;
}

QString LoopStream::repr() const
{
    const std::lock_guard lock(m_mutex);
    // Reads m_ended under the mutex because other threads may be ending the stream.
    return QStringLiteral("<quillon.Stream of the unit at %1, %2>")
        .arg(m_unit->address(), m_ended ? QStringLiteral("ended") : QStringLiteral("running"));
}

}  // namespace pyquillon
