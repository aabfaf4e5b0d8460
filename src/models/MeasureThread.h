#pragma once

#include "models/KelvraSMU.h"
#include "models/LoopRequests.h"
#include "models/MeasureSignals.h"
#include "models/PendingCall.h"
#include "models/data_models/AllSmuData.h"
#include "models/data_models/SmuChannelData.h"

#include <QRunnable>

#include <memory>
#include <optional>

class QThreadPool;

namespace models {

// The continuous measurement loop: while any channel is on, each pass performs the
// setting changes waiting for it, reads the error flag of every SMU channel that is on
// (switching a tripped one off), measures the channels that are on and emits one sample.
// After the loop it carries out the disconnect and reset requests, then emits `finished`.
// A pass that fails, or a change the unit never received, ends the loop: it reports the
// failure once and makes one attempt to switch every channel off instead.
// Started with its reset request already made, it only resets the unit.
//
// Threads: construct, request and connect on the GUI thread; run() on a pool thread,
// which is then the only user of the unit. The GUI thread reaches the unit only through
// setPause() (see LoopRequests for the locking). A task is never restarted.
//
// Lifetime: the task is not deleted by the pool. Start it with start(), which keeps it
// alive while it runs; whoever still calls its requests holds a std::shared_ptr too.
class MeasureThread : public QRunnable {
public:
    explicit MeasureThread(std::shared_ptr<KelvraSMU> smu);
    ~MeasureThread() override;
    MeasureThread(const MeasureThread&) = delete;
    MeasureThread& operator=(const MeasureThread&) = delete;

    // Starts the task on the pool, holding a reference to it until run() returns.
    static void start(QThreadPool& pool, const std::shared_ptr<MeasureThread>& task);

    // The task's signals ("signals" itself is a Qt keyword).
    MeasureSignals* signalsObject() const { return m_signals; }
    const std::shared_ptr<KelvraSMU>& smu() const { return m_smu; }

    void run() override;
    // Whether the loop ended on a failure; read once `finished` has arrived.
    bool failed() const { return m_failed; }

    // "smuN measure" on SMU channel n.
    SmuChannelData measureSmu(int n);

    // The requests return false when the loop has already ended and takes no more; the
    // caller then acts itself once `finished` has arrived.
    bool stopThread();
    // Ends the loop after the current pass, then switches every channel off.
    bool disconnectSmu();
    // Ends the loop after the current pass, then switches every channel off and resets.
    bool resetSmu();
    // Queues a setting change to be performed before the next pass; a waiting call with
    // the same key is replaced. False when the loop has ended: perform it yourself.
    bool setPause(PendingCall call);

    // Performs every waiting call, in order (loop thread).
    void changeSetting();

private:
    // One pass: the sample, or nothing when the loop must end without one.
    std::optional<AllSmuData> measurePass();
    void measureLoop();
    void runTails();
    bool anyChannelOn() const;
    // A tripped SMU channel is switched off and reported; its reading stays (0, 0). Says
    // whether the channel was measured or found tripped.
    SmuChannelData readSmu(int n, bool& measured, bool& tripped);
    void performCall(const PendingCall& call);
    void reportFailure(const std::exception& failure);
    void switchOffAfterFailure();
    void dropWaitingCalls(const char* reason);

    std::shared_ptr<KelvraSMU> m_smu;
    MeasureSignals* m_signals;
    LoopRequests m_requests;
    // Set on the loop's thread when a pass or a change failed: the loop ends and switches off.
    bool m_failed = false;
};

}  // namespace models
