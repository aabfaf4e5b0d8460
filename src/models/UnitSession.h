#pragma once

#include "models/KelvraSMU.h"
#include "models/PendingCall.h"
#include "models/data_models/AllSmuData.h"
#include "models/data_models/SmuProperties.h"
#include "util/ErrorInfo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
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
// IV sweep. Its life is one published state (see State and docs/architecture.md), and every
// control of the window enables itself from that state alone.
//
// A request (a setting change bound to its target) is performed now when nothing else uses
// the unit, or handed to the running loop; a request that reaches a loop that is already
// ending waits and is performed once the loop has finished. So only one party ever talks
// to the unit, and callers need not know which. A sweep is handed the unit by the session
// itself: the loop is asked to switch off and end, and the sweep starts once it has.
//
// What a failure means is decided here: a communication failure, wherever it happens, is a
// lost unit (`lost`, then Closed); a failure while opening is `connection_failed`.
//
// Threads: every operation and every signal on the GUI thread. Tasks run on the pool and
// report by queued connection; the only state they share with this object is their own
// request flags (see LoopRequests) and a done flag each sets as its very last act, read
// here with acquire ordering by busy().
//
// Lifetime: the pool must outlive the session's tasks; shutDown() ends them and drains it.
class UnitSession : public QObject {
    Q_OBJECT

public:
    enum class State {
        Closed,     // no unit in use (none opened yet, let go, or lost)
        Idle,       // connected, every channel off, no task
        Measuring,  // the measurement loop runs
        Resetting,  // the unit resets; the session reconnects when it is back
        Sweeping,   // an exclusive task has the unit, or will once the loop has ended
    };
    Q_ENUM(State)

    enum class Applied {
        Performed,  // done now, on the calling thread
        Queued,     // the loop (or the end of the loop) will perform it
        Refused,    // no unit in use, or the unit resets or is swept
        Failed,     // tried now and failed: `error`, or `lost` for a lost unit
    };

    // An exclusive task's work, handed the session's unit when the session starts it, and
    // how to ask it to end early (from the GUI thread, at any time).
    struct Task {
        std::function<QVariant(const std::shared_ptr<KelvraSMU>& unit, util::WorkerSignals& reports)> run;
        std::function<void()> stop;
    };

    explicit UnitSession(QThreadPool& pool, QObject* parent = nullptr);
    ~UnitSession() override;
    UnitSession(const UnitSession&) = delete;
    UnitSession& operator=(const UnitSession&) = delete;

    State state() const { return m_state; }
    static QString stateName(State state);

    // Opens the unit at the address and reads what the tabs load from it: `connected` with
    // the properties, and the loop started when a channel is already on. A unit that cannot
    // be reached gives `connection_failed`; any other failure is thrown to the caller.
    // Refused (false) while the unit resets or is swept; while an earlier loop still ends,
    // the opening waits for it (true, the outcome comes later).
    bool connectTo(const QString& address);
    // Takes a unit opened elsewhere (tests): Idle, nothing read or sent.
    void open(std::shared_ptr<KelvraSMU> smu);
    // The unit opened last, for reading (tests, screenshots); nobody keeps it.
    const std::shared_ptr<KelvraSMU>& smu() const { return m_smu; }

    // From startLoop() until `loop_finished`.
    bool loopRunning() const { return m_loop != nullptr; }
    // Whether a task of this session is still running on the pool (its run() has not
    // returned). Becomes false before the task's last signals have been delivered.
    bool busy() const;
    bool resetting() const { return m_state == State::Resetting; }
    bool anyChannelOn() const;

    // Starts the measurement loop. False unless Idle.
    bool startLoop();

    // Performs the request now, or hands it to the running loop. Only while Idle or
    // Measuring. A failure of a request performed now is reported as the loop reports its
    // own (`error`, or a lost unit) and the result is Failed.
    Applied apply(PendingCall call);

    // Lets the unit go: a running loop switches every channel off and ends (`disconnected`,
    // then `loop_finished`, then Closed); a sweep is asked to end (it switches off itself).
    // Nothing more is taken from then on.
    void close();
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
    // task never ran (the unit lost while the loop ended, or closed first).
    const util::WorkerSignals* startTask(Task task);

    // For closing the program: ends a sweep, the loop (switching every channel off) and a
    // reset's wait, then waits until the pool has no task of this session. The one blocking
    // wait; Closed afterwards.
    void shutDown();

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
    void setState(State state);
    // Runs the callable on the pool and marks the returned flag when it is done.
    std::shared_ptr<std::atomic<bool>> startOnPool(std::function<void()> run);
    void launchLoop();
    void relayLoop(const std::shared_ptr<MeasureThread>& task);
    void loopFinished(const MeasureThread* task);
    void startResetTask();
    void resetDone(const QString& address);
    void resetFailed(const util::ErrorInfo& info);
    void startPendingTask();
    void dropPendingTask();
    void taskFinished();
    void performDeferred();
    bool usedByOtherTask() const;
    // A communication failure on the GUI thread or in the loop: logged, `lost`, Closed.
    void unitLost(const util::ErrorInfo& failure);
    bool openUnit(const QString& address);

    QThreadPool& m_pool;
    State m_state = State::Closed;
    std::shared_ptr<KelvraSMU> m_smu;
    std::shared_ptr<MeasureThread> m_loop;
    // Set by each task as its run() returns.
    std::shared_ptr<std::atomic<bool>> m_loopDone;
    std::shared_ptr<std::atomic<bool>> m_otherTaskDone;
    // Requests that reached a loop that was already ending.
    QList<PendingCall> m_deferred;
    bool m_disconnectAfterLoop = false;
    bool m_resetAfterLoop = false;
    // Set when the loop reported a lost unit: what still waits for it is dropped.
    bool m_loopFailed = false;
    // Let go while the loop still switches off: Closed when it has ended.
    bool m_closing = false;
    // An opening asked for while the previous loop was still ending.
    QString m_connectAfterLoop;
    // The task waiting for the loop to end, and the stop of the task handed the unit.
    std::shared_ptr<util::Worker> m_pendingTask;
    std::function<void()> m_taskStop;
};

}  // namespace models
