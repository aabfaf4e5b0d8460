#pragma once

#include "models/PendingCall.h"
#include "models/SweepJob.h"
#include "models/UnitSession.h"
#include "models/data_models/AllSmuData.h"
#include "models/data_models/IVCurveFamily.h"
#include "models/data_models/SmuProperties.h"
#include "util/ErrorInfo.h"
#include "util/SessionFailures.h"

#include <QString>
#include <QStringList>
#include <QThread>
#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace models {

// What the measurement loop reported, in the order it happened.
struct LoopEvent {
    enum class Kind { Sample, LimitTripped, Failed, Ended };
    Kind kind = Kind::Ended;
    AllSmuData sample;
    // When the sample reached the session, for scripts that keep one per interval.
    std::chrono::system_clock::time_point arrived;
    int channel = 0;
    util::ErrorInfo failure;
    bool unitLost = false;
};

// The unit session for scripts and the command line: the very UnitSession that the window
// drives, living on a thread of its own with its own pool, behind calls that wait for
// their outcome. So a change is performed now or handed to the loop, a sweep is handed the
// unit, a failure is classified and the unit is switched off exactly as in the window;
// the front ends only parse, print and convert.
//
// Waiting: each wait polls an `Interrupt` in short slices (the command line's signal
// watcher, Python's Ctrl+C check), which may return true (stop) or throw; a sweep is then
// stopped and waited for, so the unit is never left to a sweep nobody follows.
//
// Threads: any thread may call; the session's own thread performs the calls one at a time,
// and refuses what the state does not allow (an exchange while a stream runs). requestStop()
// is for signal handlers and other threads: it sets an atomic that interruptible waits and a
// running sweep look at.
class BlockingSession {
public:
    using Interrupt = std::function<bool()>;
    // How long a wait sleeps between looks at its Interrupt.
    static constexpr std::chrono::milliseconds SLICE{50};

    BlockingSession();
    ~BlockingSession();
    // Makes the process's Qt application object when there is none yet (a Python script):
    // the session's thread needs one. Call it on the main thread where possible.
    static void ensureApplication();
    BlockingSession(const BlockingSession&) = delete;
    BlockingSession& operator=(const BlockingSession&) = delete;

    // Opens the unit (versions, board type, the channels' states) and, with `allSettings`,
    // reads every setting into the properties as the window does (otherwise only the board
    // type is filled in); throws the opening's failure (a communication failure for a unit
    // that cannot be reached).
    SmuProperties open(const QString& address, const Interrupt& interrupted = {}, bool allSettings = false);
    QString address() const { return m_address; }
    // The opened unit, for binding operations to its channels; the session owns it, and it
    // is used only through the session's calls. Null before the first opening.
    KelvraSMU* unit() const { return m_unit; }
    UnitSession::State state() const;
    bool isOpen() const;
    // Opened, never closed, and no longer in use: the unit was lost.
    bool isLost() const;

    // Runs an exchange that needs the unit to itself (a query, a one-off measurement) on
    // the session's thread and returns what it returns; its failure is thrown here. Refused
    // (util::BusyError) while a stream or sweep has the unit, and once it is closed.
    template <typename Result>
    Result query(const std::function<Result(KelvraSMU&)>& exchange, const Interrupt& interrupted = {});

    // A setting change: performed now, or handed to the running loop. A failure of one
    // performed now is thrown; refused (util::BusyError) while a sweep has the unit or it
    // is closed.
    void apply(PendingCall call, const Interrupt& interrupted = {});

    // Starts the loop; its reports wait in a queue for nextLoopEvent(). Refused
    // (util::BusyError) unless the unit is open and nothing else has it.
    void startMeasuring();
    // Ends the loop, with every channel switched off or leaving them as they are, and waits
    // until it has ended. Nothing when no loop runs.
    void stopMeasuring(bool switchOff);
    // The next report of the loop, waiting at most `wait`; the last one is Ended.
    std::optional<LoopEvent> nextLoopEvent(std::chrono::milliseconds wait);
    // Reports dropped because nobody took them (the oldest go beyond a bound); reset on reading.
    bool takeOverflow();

    // Runs the sweep: hands it to the session, waits for its end and returns the curves; a
    // failure is thrown once the engine has switched off (the curves measured until then
    // stay in the job). `progress` is called on the calling thread for every point;
    // `interrupted` returning true, a requestStop(), or either throwing stops the sweep,
    // which is waited for, then the stop's exception (if any) is rethrown.
    IVCurveFamily sweep(SweepJob& job, const std::function<void(const IVCurveUpdate&)>& progress,
                        const Interrupt& interrupted = {});

    // From a signal handler or another thread: ends the current wait as `interrupted` does.
    void requestStop() { m_stopRequested.store(true, std::memory_order_release); }
    bool stopRequested() const { return m_stopRequested.load(std::memory_order_acquire); }
    void clearStop() { m_stopRequested.store(false, std::memory_order_release); }

    // Lets the unit go as it is, nothing sent (quillon-cli set, info and iv: a setting is
    // meant to stay, and a sweep switches off what it switched on). A lost unit is left as
    // its failure left it. While a loop or sweep runs, as close().
    void leave();

    // Lets the unit go: a loop or sweep ends, every channel is switched off (the channels
    // in `first` first), the session waits for its tasks at most `boundMs` (negative: as
    // long as it takes). Returns what may still be on, and why. A second close does nothing
    // and reports success.
    SwitchOffOutcome close(const QStringList& first = {}, int boundMs = -1);

private:
    // Runs `work` on the session's thread and waits for it. Given an `interrupted`, it and
    // requestStop() are looked at between slices, and an interruption (util::Interrupted,
    // or what `interrupted` threw) ends the wait, leaving the work to finish there with
    // state of its own.
    void call(const std::function<void()>& work, const Interrupt& interrupted = {});
    bool interruptedNow(const Interrupt& interrupted) const;
    void pushEvent(LoopEvent event);
    // The loop's reports end (once): the Ended event every reader sees.
    void endEvents();
    // On the session's thread: the exchange's failure, or a BusyError when refused.
    std::exception_ptr performNow(const std::function<void(KelvraSMU&)>& exchange);
    QString busyText() const;
    // Waits until the session neither measures nor hands over nor sweeps.
    void awaitSettled();

    QThread m_thread;
    QThreadPool m_pool;
    UnitSession* m_session = nullptr;
    QString m_address;
    KelvraSMU* m_unit = nullptr;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_closed{true};
    // The session's state as it last published it, for reading from any thread.
    std::atomic<UnitSession::State> m_state{UnitSession::State::Closed};

    // The loop's reports, from the session's thread to the caller's.
    std::mutex m_eventMutex;
    std::condition_variable m_eventArrived;
    std::deque<LoopEvent> m_events;
    bool m_overflowed = false;
    bool m_measuring = false;
};

template <typename Result>
Result BlockingSession::query(const std::function<Result(KelvraSMU&)>& exchange, const Interrupt& interrupted)
{
    struct Outcome {
        std::optional<Result> result;
        std::exception_ptr failure;
    };
    // Shared with the work: an interrupted wait leaves it to finish on its own.
    auto outcome = std::make_shared<Outcome>();
    call(
        [this, exchange, outcome] {
            outcome->failure = performNow([&exchange, &outcome](KelvraSMU& unit) { outcome->result = exchange(unit); });
        },
        interrupted);
    if (outcome->failure) {
        std::rethrow_exception(outcome->failure);
    }
    return std::move(*outcome->result);
}

}  // namespace models
