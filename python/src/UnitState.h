#pragma once

#include "LogRelay.h"
#include "Pybind.h"
#include "cli/FailureSorting.h"
#include "models/ChannelSwitchOff.h"
#include "models/KelvraSMU.h"
#include "models/MeasureThread.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace pyquillon {

// What a Unit and its channel objects share: the opened unit, the lock that lets one
// exchange at a time use it, and whichever task (a stream's loop, a sweep) has it now.
//
// Threads: the Python threads of a script, each holding the interpreter lock when it calls
// in; every exchange runs with that lock released and this object's own lock held, so
// other Python threads go on meanwhile and no two of them talk to the unit at once.
class UnitState {
public:
    enum class Task { None, Stream, Sweep };

    explicit UnitState(std::shared_ptr<models::KelvraSMU> smu);

    const QString& address() const { return m_address; }
    const std::shared_ptr<models::KelvraSMU>& smu() const { return m_smu; }
    bool isClosed() const;

    // Runs work on the unit without the interpreter lock. Refused (RuntimeError) while a
    // stream or a sweep has the unit, and (ValueError) once the unit is closed. A reply
    // that cannot be read as what was asked for is the unit's fault, as on the command
    // line: a CommunicationError.
    template <typename Work> auto exchange(Work&& work) -> decltype(work());

    // A setting change: carried out now, or handed to a running stream's loop, which
    // performs it before its next pass (`key` as models::PendingCall has it).
    void change(const QString& key, std::function<void()> operation, bool isSwitch = false);

    // A stream or a sweep takes the unit; refused while another task has it or the unit is
    // closed. `stop` ends the task and waits for it (called without the interpreter lock),
    // for a close that comes while the task runs. endTask gives the unit back.
    void beginTask(Task task, std::function<void()> stop, std::shared_ptr<models::MeasureThread> loop = nullptr);
    void endTask();
    Task task() const;

    // Ends a running task, switches every channel off (each on its own) and closes the
    // unit; later calls are refused. A second close does nothing and reports success.
    models::SwitchOffOutcome close();

private:
    void requireIdle(const char* operation) const;

    QString m_address;
    std::shared_ptr<models::KelvraSMU> m_smu;
    mutable std::mutex m_stateMutex;  // guards m_task, m_loop, m_stopTask, m_closed
    std::mutex m_unitMutex;           // one exchange at a time
    Task m_task = Task::None;
    std::shared_ptr<models::MeasureThread> m_loop;
    std::function<void()> m_stopTask;
    bool m_closed = false;
};

template <typename Work> auto UnitState::exchange(Work&& work) -> decltype(work())
{
    requireIdle("talk to the unit");
    // What the libraries logged since the last call goes to Python's logging now.
    LogRelay::flush();
    const pybind11::gil_scoped_release released;
    const std::lock_guard lock(m_unitMutex);
    return cli::talkingToUnit(std::forward<Work>(work));
}

}  // namespace pyquillon
