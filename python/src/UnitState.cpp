/*
 * Python's view of one opened unit, shared by a Unit and its channel objects, which lets the
 * blocking session do the work and turns its refusals into Python exceptions. Every wait on the
 * unit runs with the interpreter lock released and polls pythonInterrupted() between slices, so
 * Ctrl+C is raised in the script while other Python threads keep running. requireIdle() is the
 * common gate: it reports a lost unit first, then a closed one, then a running stream or sweep.
 * Setting changes skip that gate while a stream runs, because the session hands them to the
 * stream's loop.
 */
#include "UnitState.h"

#include "PythonErrors.h"
#include "util/Failures.h"

#include <QLoggingCategory>

namespace py = pybind11;

namespace pyquillon {

namespace {
Q_LOGGING_CATEGORY(lcUnitState, "python.Unit")
}  // namespace

UnitState::UnitState(const QString& address) : m_address(address)
{
    // The interpreter lock is released for the whole open, so a slow or unreachable unit does not
    // stop the script's other Python threads.
    const LockReleased released;
    models::talkingToUnit([&] { return m_session.open(address, &UnitState::pythonInterrupted); });
}

bool UnitState::pythonInterrupted()
{
    // Returning true ends the wait; at interpreter exit the lock cannot be retaken, so signals are
    // not looked at.
    if (interpreterExiting()) {
        // The exit hook stops the unit's work; the lock is not ours to take any more.
        return true;
    }
    // Python's signal handlers need the lock, so it is taken back only for this check and given up
    // again when `held` goes out of scope.
    const py::gil_scoped_acquire held;
    // A pending Ctrl+C surfaces here as pybind11::error_already_set, which unwinds out of the
    // session's wait.
    checkSignals();
    return false;
}

bool UnitState::isClosed() const
{
    return !m_session.isOpen();
}

UnitState::Task UnitState::task() const
{
    switch (m_session.state()) {
    case models::UnitSession::State::Measuring:
        return Task::Stream;
    case models::UnitSession::State::Sweeping:
        return Task::Sweep;
    default:
        return Task::None;
    }
}

void UnitState::requireIdle(const char* operation) const
{
    // Checked first, so a unit that went away gets this communication error whatever isClosed()
    // reports.
    if (m_session.isLost()) {
        // The script did not close it: the unit went away, as the failure said.
        PyErr_SetString(communicationErrorType(),
                        QStringLiteral("communication with the unit failed: the unit at %1 was lost; open it again "
                                       "with quillon.open()")
                            .arg(m_address)
                            .toUtf8()
                            .constData());
        throw py::error_already_set();
    }
    if (isClosed()) {
        throw py::value_error(QStringLiteral("the unit at %1 is closed").arg(m_address).toStdString());
    }
    // A unit that is open but busy is refused with RuntimeError, whose text names the operation
    // and the address.
    switch (task()) {
    case Task::Stream:
        throw std::runtime_error(QStringLiteral("cannot %1 at %2 while a stream runs on it: end the stream first "
                                                "(settings may be changed, the stream's loop takes them)")
                                     .arg(QLatin1String(operation), m_address)
                                     .toStdString());
    case Task::Sweep:
        throw std::runtime_error(QStringLiteral("cannot %1 at %2 while a sweep runs on it")
                                     .arg(QLatin1String(operation), m_address)
                                     .toStdString());
    case Task::None:
        break;
    }
}

void UnitState::change(const QString& key, std::function<void()> operation, bool isSwitch)
{
    // Unlike requireIdle(), a running stream is not refused here: the session hands the change to
    // the stream's loop, which applies it before its next pass.
    if (isClosed() || task() == Task::Sweep) {
        requireIdle("change a setting");
    }
    if (isClosed()) {
        throw py::value_error(QStringLiteral("the unit at %1 is closed").arg(m_address).toStdString());
    }
    if (task() == Task::Sweep) {
        requireIdle("change a setting");
    }
    // Flushed while the interpreter lock is still held, before `released` gives it up.
    LogRelay::flush();
    const LockReleased released;
    models::talkingToUnit([&] {
        // The session decides whether `operation` runs now or is queued; `key` and `isSwitch` go
        // with it into the PendingCall.
        m_session.apply(models::PendingCall{key, std::move(operation), isSwitch}, &UnitState::pythonInterrupted);
        return true;
    });
}

models::SwitchOffOutcome UnitState::close()
{
    models::SwitchOffOutcome outcome;
    {
        // Switching the channels off waits on the unit, so the lock is released meanwhile; it
        // comes back before the warning and the flush.
        const py::gil_scoped_release released;
        outcome = m_session.close();
    }
    // A failed switch-off is logged with every channel that stayed on, joined by commas; the
    // outcome still goes back to the caller, which decides whether to raise.
    if (!outcome.succeeded()) {
        qCWarning(lcUnitState).noquote() << QStringLiteral("Could not switch %1 off at %2")
                                                .arg(outcome.failed.join(QStringLiteral(", ")), m_address);
    }
    // Flushed after the warning, so that warning also reaches Python's logging.
    LogRelay::flush();
    return outcome;
}

}  // namespace pyquillon
