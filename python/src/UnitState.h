#pragma once

#include "InterpreterExit.h"
#include "InterruptCheck.h"
#include "LogRelay.h"
#include "Pybind.h"
#include "models/BlockingSession.h"
#include "models/ChannelSwitchOff.h"
#include "models/KelvraSMU.h"
#include "models/UnitReplies.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace pyquillon {

// What a Unit and its channel objects share: the unit session (the window's own, through
// its blocking face), which owns the opened unit and decides whether a change is performed
// now or handed to a running loop, who may use the unit, and how it is switched off. This
// class only turns the session's refusals into Python's words and waits without the
// interpreter lock, looking at Ctrl+C meanwhile.
//
// Threads: the Python threads of a script, each holding the interpreter lock when it calls
// in; every wait runs with that lock released, so other Python threads go on meanwhile.
class UnitState {
public:
    enum class Task { None, Stream, Sweep };

    // Opens the unit at the address (CommunicationError when it cannot be reached).
    explicit UnitState(const QString& address);

    const QString& address() const { return m_address; }
    // The session's unit, for binding a channel's operations; the session owns it.
    models::KelvraSMU* smu() const { return m_session.unit(); }
    models::BlockingSession& session() { return m_session; }
    bool isClosed() const;

    // Runs work on the unit without the interpreter lock. Refused (RuntimeError) while a
    // stream or a sweep has the unit, and (ValueError) once the unit is closed. A reply
    // that cannot be read as what was asked for is the unit's fault, as on the command
    // line: a CommunicationError.
    template <typename Work> auto exchange(Work&& work) -> decltype(work());

    // A setting change: the session performs it now, or hands it to a running stream's
    // loop, which performs it before its next pass (`key` as models::PendingCall has it).
    void change(const QString& key, std::function<void()> operation, bool isSwitch = false);

    // Which task the session gives the unit to now, as Python names them.
    Task task() const;
    // Refuses (as exchange() does) unless the unit is open and nothing else has it.
    void requireIdle(const char* operation) const;

    // Ends a running task, switches every channel off (each on its own) and closes the
    // unit; later calls are refused. A second close does nothing and reports success.
    models::SwitchOffOutcome close();

    // Waits (without the interpreter lock) in slices, running Python's signal handlers
    // between them: pybind11::error_already_set for Ctrl+C.
    static bool pythonInterrupted();

private:
    QString m_address;
    models::BlockingSession m_session;
};

template <typename Work> auto UnitState::exchange(Work&& work) -> decltype(work())
{
    using Result = decltype(work());
    requireIdle("talk to the unit");
    // What the libraries logged since the last call goes to Python's logging now.
    LogRelay::flush();
    const LockReleased released;
    return models::talkingToUnit([&] {
        if constexpr (std::is_void_v<Result>) {
            m_session.query<bool>(
                [&work](models::KelvraSMU&) {
                    work();
                    return true;
                },
                &UnitState::pythonInterrupted);
        } else {
            return m_session.query<Result>([&work](models::KelvraSMU&) { return work(); },
                                           &UnitState::pythonInterrupted);
        }
    });
}

}  // namespace pyquillon
