#pragma once

#include "models/ChannelSwitchOff.h"
#include "models/KelvraSMU.h"
#include "models/PendingCall.h"
#include "models/data_models/AllSmuData.h"
#include "models/data_models/SmuProperties.h"
#include "util/ErrorInfo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class QThreadPool;

namespace util {
class Worker;
class WorkerSignals;
}  // namespace util

namespace models {

class MeasureThread;

// The one owner of the unit, from opening to letting go, and of whichever task uses it on
// the thread pool: the measurement loop, a one-off reset, or an exclusive task such as an
// IV sweep. Its life is one published state (see State and the transition table in
// docs/architecture.md), and every control of the window enables itself from that state
// alone. The window drives it on the GUI thread; scripts and the command line drive the
// same object through BlockingSession, which gives it a thread of its own.
//
// A request (a setting change bound to its target) is performed now when nothing else uses
// the unit, or handed to the running loop; a request that reaches a loop that is already
// ending waits and is performed once the loop has finished. So only one party ever talks
// to the unit, and callers need not know which. A sweep is handed the unit by the session
// itself: the loop is asked to switch off and end, and the sweep starts once it has.
//
// What the session does when the running loop has ended is a value of its own (`Then`),
// never a set of flags: each row of the table names it.
//
// What a failure means is decided here: a communication failure, wherever it happens (a
// change, the loop, a task), is a lost unit (`lost`, then Closed); a failure while opening
// is `connection_failed`.
//
// Threads: every operation and every signal on the thread the session lives on. Tasks run
// on the pool and report by queued connection; the only state they share with this object
// is their own request flags (see LoopRequests) and a done flag each sets as its very last
// act, read here with acquire ordering by busy().
//
// Lifetime: the pool must outlive the session's tasks; shutDown() ends them and drains it.
class UnitSession : public QObject {
    Q_OBJECT

public:
    enum class State {
        Closed,     // no unit in use (none opened yet, let go, or lost)
        Idle,       // connected, no loop and no task
        Measuring,  // the measurement loop runs
        Resetting,  // the unit resets; the session reconnects when it is back
        Sweeping,   // an exclusive task has the unit, or will once the loop has ended
    };
    Q_ENUM(State)

    enum class Applied {
        Performed,  // done now, on the session's thread
        Queued,     // the loop (or the end of the loop) will perform it
        Refused,    // no unit in use, or the unit resets or is swept
        Failed,     // tried now and failed: `error`, or `lost` for a lost unit
    };

    // Whether the loop runs by itself whenever a channel is on (the window), or only when
    // asked (a script measures when it says so).
    enum class Measure { WhileAnyChannelOn, WhenAsked };

    // An exclusive task's work, handed the session's unit when the session starts it, and
    // how to ask it to end early (from the session's thread, at any time).
    struct Task {
        std::function<QVariant(const std::shared_ptr<KelvraSMU>& unit, util::WorkerSignals& reports)> run;
        std::function<void()> stop;
    };

    explicit UnitSession(QThreadPool& pool, Measure measure = Measure::WhileAnyChannelOn, QObject* parent = nullptr);
    ~UnitSession() override;
    UnitSession(const UnitSession&) = delete;
    UnitSession& operator=(const UnitSession&) = delete;

    State state() const { return m_state; }
    static QString stateName(State state);

    // Opens the unit at the address and reads what the tabs load from it: `connected` with
    // the properties, and the loop started when a channel is already on (and the session
    // measures by itself). A unit that cannot be reached gives `connection_failed` and false
    // (the failure kept for lastOpeningFailure()); any other failure is thrown to the caller.
    // Refused (false) while the unit resets or is swept; while an earlier loop still ends,
    // the opening waits for it (true, the outcome comes later, and then every failure is a
    // `connection_failed`: nobody is left to catch it).
    bool connectTo(const QString& address);
    // Takes a unit opened elsewhere (tests): Idle, nothing read or sent.
    void open(std::shared_ptr<KelvraSMU> smu);
    // The unit opened last, for reading (tests, screenshots, the channels' presenters); nobody
    // keeps it.
    const std::shared_ptr<KelvraSMU>& smu() const { return m_smu; }
    // Why the last opening failed, for callers that rethrow it (BlockingSession).
    std::exception_ptr lastOpeningFailure() const { return m_openingFailure; }

    // From startLoop() until `loop_finished`.
    bool loopRunning() const { return m_loop != nullptr; }
    // Whether a task of this session is still running on the pool (its run() has not
    // returned). Becomes false before the task's last signals have been delivered.
    bool busy() const;
    bool resetting() const { return m_state == State::Resetting; }
    bool anyChannelOn() const;
    // Whether changes are taken: Idle or Measuring, and not letting go.
    bool takesChanges() const;

    // Starts the measurement loop. False unless Idle.
    bool startLoop();
    // Ends the loop after its pass, switching every channel off or leaving them as they are
    // (a script's stream ends); Idle once it has. False when no loop runs.
    bool stopLoop(bool switchOff = false);

    // Performs the request now, or hands it to the running loop. Only while Idle or
    // Measuring. A failure of a request performed now is reported as the loop reports its
    // own (`error`, or a lost unit) and the result is Failed; `failure` (when given) then
    // holds it. A request that leaves a channel on starts the loop when the session
    // measures by itself.
    Applied apply(PendingCall call, std::exception_ptr* failure = nullptr);

    // Runs an exchange that needs the unit to itself (a query, a one-off measurement) now,
    // on this thread, and returns its failure (null when it succeeded). Refused unless Idle:
    // then `refused` is set and nothing is sent. A communication failure is a lost unit.
    std::exception_ptr perform(const std::function<void(KelvraSMU&)>& exchange, bool* refused = nullptr);

    // Lets the unit go: a running loop switches every channel off and ends (`disconnected`,
    // then `loop_finished`, then Closed); a sweep is asked to end (it switches off itself); a
    // sweep still waiting for the loop is dropped unrun. Nothing more is taken from then on.
    void close();
    // Lets the unit go as it is, nothing sent (a command that only sets or reads): Closed.
    // False, and nothing changes, unless Idle.
    bool release();
    // The part of close() that ends the loop; false when no loop runs and nothing is sent.
    bool disconnectSmu();

    // Switches every channel off and resets the unit on the pool, through the running loop
    // or a one-off task; `reset` with the unit's address, then the unit is opened again. A
    // failure is `reset_error` and a lost unit. False (nothing changes) unless Idle or
    // Measuring.
    bool requestReset();

    // Hands the unit to an exclusive task: at once when Idle, after the loop has switched
    // every channel off and ended when Measuring. Returns the task's signals, to be
    // connected before control returns to the event loop, or nullptr when refused: then
    // nothing was sent and nothing changed. The signals end in `finished` also when the
    // task never ran (stopped, or the unit lost, while the loop ended): `message` says why
    // just before, and nothing of the task reached the unit.
    const util::WorkerSignals* startTask(Task task);
    // Asks the exclusive task to end: a running one ends at its next check; one still
    // waiting for the loop never starts.
    void stopTask();
    // Whether the exclusive task has been handed the unit (it runs, or ran).
    bool taskStarted() const { return m_taskStarted; }

    // For closing the program: ends a sweep, the loop (switching every channel off) and a
    // reset's wait, then waits until the pool has no task of this session, at most
    // `boundMs` (negative: as long as it takes). Closed afterwards. Returns the channels
    // that may still be on: those whose switch-off failed or was still under way.
    QStringList shutDown(int boundMs = -1);

    // After shutDown() (scripts and the command line): one more attempt at whatever the unit
    // model still has on, e.g. after a lost unit, the channels in `first` first, stopping
    // once the unit is found gone. What may still be on, and why.
    SwitchOffOutcome switchOffRemaining(const QStringList& first);

signals:
    void state_changed(models::UnitSession::State state);
    void connected(const models::SmuProperties& properties);
    // The unit could not be opened: a title and message for the user, details in `trace`.
    void connection_failed(const util::ErrorInfo& info);
    // The unit stopped answering: a title and message for the user. The failure itself has
    // been logged and came as `com_error` (or `reset_error`) first.
    void lost(const util::ErrorInfo& info);
    void data_signal(const models::AllSmuData& data);
    void com_error(const util::ErrorInfo& info);
    void error(const util::ErrorInfo& info);
    void limit_error(int channel);
    void disconnected();
    void reset(const QString& address);
    void reset_error(const util::ErrorInfo& info);
    void loop_finished();
    void task_finished();

private:
    // What to do once the running loop has ended.
    enum class Then {
        Measure,  // nothing asked: Idle once every channel is off, or measure on
        Close,    // let go: every channel off, then Closed
        Reset,    // the loop could not take the reset: a one-off reset task
        Reopen,   // open m_reopen (a reset done, or an opening asked for while it ended)
        Task,     // every channel off, then hand the unit to m_pendingTask
        Stop,     // asked to stop (a stream ended, a task stopped before it began): Idle after
        Drop,     // the unit was lost: whatever waited is dropped
    };

    void setState(State state);
    // Runs the callable on the pool and marks the returned flag when it is done.
    std::shared_ptr<std::atomic<bool>> startOnPool(std::function<void()> run);
    void launchLoop();
    void relayLoop(const std::shared_ptr<MeasureThread>& task);
    void loopFinished(const MeasureThread* task);
    void loopLost(const util::ErrorInfo& info);
    void startResetTask();
    void resetDone(const QString& address);
    void resetFailed(const util::ErrorInfo& info);
    void startPendingTask();
    void dropPendingTask(const QString& why);
    void taskFinished();
    // Performs the requests that reached the ending loop; false when the unit was lost.
    bool performDeferred();
    void dropDeferred(const char* why);
    // Switches off, on this thread, whatever the unit model still has on (the loop could not
    // take the request); false when the unit was lost doing so.
    bool switchOffWhatIsOn();
    bool usedByOtherTask() const;
    // A communication failure on this thread or in a task: logged, `lost`, Closed.
    void unitLost(const util::ErrorInfo& failure);
    // `deferred`: asked for earlier, so no caller is left to take a failure that is not a
    // communication failure: it is a `connection_failed` too.
    bool openUnit(const QString& address, bool deferred);
    bool measuresByItself() const { return m_measure == Measure::WhileAnyChannelOn; }

    QThreadPool& m_pool;
    const Measure m_measure;
    State m_state = State::Closed;
    Then m_then = Then::Measure;
    std::shared_ptr<KelvraSMU> m_smu;
    std::shared_ptr<MeasureThread> m_loop;
    // Set by each task as its run() returns.
    std::shared_ptr<std::atomic<bool>> m_loopDone;
    std::shared_ptr<std::atomic<bool>> m_otherTaskDone;
    // Requests that reached a loop that was already ending.
    QList<PendingCall> m_deferred;
    // Of Then::Reopen: the address to open.
    QString m_reopen;
    // Of Then::Task: the task waiting for the loop to end. Then, while it runs, its stop.
    std::shared_ptr<util::Worker> m_pendingTask;
    std::function<void()> m_taskStop;
    bool m_taskStarted = false;
    std::exception_ptr m_openingFailure;
    // A fact about the unit, not a step of the session: a switch-off of every channel went
    // through and nothing has been switched on since, so letting go sends nothing more.
    bool m_unitOff = false;
};

}  // namespace models
