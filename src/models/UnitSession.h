#pragma once

#include "models/KelvraSMU.h"
#include "models/PendingCall.h"
#include "models/data_models/AllSmuData.h"
#include "util/ErrorInfo.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThreadPool;

namespace util {
class Worker;
}

namespace models {

class MeasureThread;

// The one owner of the connected unit's use. It holds the unit opened last and whichever
// task is using it on the thread pool: the measurement loop, a one-off reset, or a task
// such as an IV sweep. A request (a setting change bound to its target) is performed now
// when nothing else uses the unit, or handed to the running loop; a request that reaches
// a loop that is already ending waits and is performed once the loop has finished. So
// only one party ever talks to the unit, and callers need not know which.
//
// The loop's signals are relayed on this one long-lived object, so receivers connect once
// instead of at every start of a loop. A failure during a reset comes out as `reset_error`,
// never as `com_error`: whoever asked for the reset decides what it means.
//
// Threads: every operation and every signal on the GUI thread. Tasks run on the pool and
// report by queued connection; the only state they share with this object is their own
// request flags (see LoopRequests) and a done flag each sets as its very last act, read
// here with acquire ordering by busy().
//
// Lifetime: the pool must outlive the session's tasks; the owner drains it before the
// session goes.
class UnitSession : public QObject {
    Q_OBJECT

public:
    enum class Applied {
        Performed,  // done now, on the calling thread
        Queued,     // the loop (or the end of the loop) will perform it
        Refused,    // no unit, or a task other than the loop is using it
    };

    explicit UnitSession(QThreadPool& pool, QObject* parent = nullptr);
    ~UnitSession() override;
    UnitSession(const UnitSession&) = delete;
    UnitSession& operator=(const UnitSession&) = delete;

    // Takes a freshly opened unit; it replaces the earlier one, whose tasks, if any still
    // run, are no longer relayed.
    void open(std::shared_ptr<KelvraSMU> smu);
    const std::shared_ptr<KelvraSMU>& smu() const { return m_smu; }

    // From startLoop() until `loop_finished`.
    bool loopRunning() const { return m_loop != nullptr; }
    // Whether a task of this session is still running on the pool (its run() has not
    // returned). Becomes false before the task's last signals have been delivered.
    bool busy() const;
    bool resetting() const { return m_resetting; }

    // Starts the measurement loop. False when there is no unit or the unit is in use.
    bool startLoop();

    // Performs the request now, or hands it to the running loop. A request performed now
    // throws its failure to the caller; one the loop performs reports its failure as the
    // loop does (`com_error`, `error`).
    Applied apply(PendingCall call);

    // Asks the running loop to switch every channel off and end: `disconnected`, then
    // `loop_finished`. False when no loop runs: nothing is sent.
    bool requestDisconnect();

    // Switches every channel off and resets the unit on the pool, through the running loop
    // or a one-off task: ends in `reset` with the unit's address, or in `reset_error`.
    // False when there is no unit or a task other than the loop is using it.
    bool requestReset();

    // Runs a task (an IV sweep) on the pool as the unit's only user. False, and the worker
    // deleted unrun, when there is no unit or the unit is in use.
    bool runTask(util::Worker* worker);

signals:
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
    // Runs the callable on the pool and marks the returned flag when it is done.
    std::shared_ptr<std::atomic<bool>> startOnPool(std::function<void()> run);
    void relayLoop(const std::shared_ptr<MeasureThread>& task);
    void loopFinished(const MeasureThread* task);
    void startResetTask();
    void performDeferred();
    bool usedByOtherTask() const;
    bool anyChannelOn() const;

    QThreadPool& m_pool;
    std::shared_ptr<KelvraSMU> m_smu;
    std::shared_ptr<MeasureThread> m_loop;
    // Set by each task as its run() returns.
    std::shared_ptr<std::atomic<bool>> m_loopDone;
    std::shared_ptr<std::atomic<bool>> m_otherTaskDone;
    // Requests that reached a loop that was already ending.
    QList<PendingCall> m_deferred;
    bool m_disconnectAfterLoop = false;
    bool m_resetAfterLoop = false;
    bool m_resetting = false;
    // Set when the loop reported a lost unit: what still waits for it is dropped.
    bool m_loopFailed = false;
};

}  // namespace models
