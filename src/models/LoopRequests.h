#pragma once

#include "models/PendingCall.h"

#include <QList>
#include <QMutex>

#include <atomic>

namespace models {

// What the GUI thread asks of a running measurement loop: the setting changes waiting to
// be performed, in the order they were asked for, and the requests to stop, disconnect
// and reset.
//
// A call whose key matches one still waiting replaces it: the earlier one is dropped and
// the new one goes to the end, so a later request is also performed after everything
// asked for before it. Once the loop has closed the requests, nothing more is accepted
// and the asking side learns so from the return value, so no request is lost unnoticed.
//
// Threads: put() and the request*() operations on the GUI thread; the rest on the loop's
// thread. One mutex guards the calls and the closed state; the calls are performed by the
// loop outside the lock, so a call put while others are being performed waits for the
// next take(). The flags only ever go from false to true: each request sets its own flag
// before `stop` (release), and the loop reads `stop` with acquire, so a loop that sees
// `stop` also sees why.
class LoopRequests {
public:
    // False once closed: the call was not taken, and whoever asked must perform it.
    bool put(PendingCall call);
    // False once closed.
    bool requestStop();
    bool requestDisconnect();
    bool requestReset();

    bool stopRequested() const { return m_stop.load(std::memory_order_acquire); }
    bool disconnectRequested() const { return m_disconnect.load(std::memory_order_acquire); }
    bool resetRequested() const { return m_reset.load(std::memory_order_acquire); }
    // Whether a call is waiting, without taking the lock.
    bool pending() const { return m_pause.load(std::memory_order_acquire); }

    // Every waiting call, in order; none is left waiting.
    QList<PendingCall> take();
    // Refuses everything asked later and returns the calls still waiting.
    QList<PendingCall> close();
    // Closes only when no call is waiting; false (and still open) otherwise.
    bool closeIfIdle();

private:
    bool request(std::atomic<bool>* reason);

    mutable QMutex m_mutex;
    QList<PendingCall> m_calls;
    bool m_closed = false;
    std::atomic<bool> m_pause{false};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_disconnect{false};
    std::atomic<bool> m_reset{false};
};

}  // namespace models
