/*
 * Every operation takes the one mutex, so the closed check, the change to the list and the flag it
 * sets happen as one step for the other thread. take() and close() hand back the whole list and
 * leave it empty.
 */
#include "models/LoopRequests.h"

#include <QMutexLocker>

namespace models {

bool LoopRequests::put(PendingCall call)
{
    QMutexLocker lock(&m_mutex);
    if (m_closed) {
        return false;
    }
    if (!call.key.isEmpty()) {
        // Removing the earlier call before appending is what moves a repeated key to the end. Two
        // puts of "smu1.voltage" leave one call: the second one, last in the list.
        m_calls.removeIf([&call](const PendingCall& waiting) { return waiting.key == call.key; });
    }
    m_calls.append(std::move(call));
    // Set after the append and still under the lock, so a loop that sees pending() true finds the
    // call when it takes the list.
    m_pause.store(true, std::memory_order_release);
    return true;
}

bool LoopRequests::request(std::atomic<bool>* reason)
{
    QMutexLocker lock(&m_mutex);
    if (m_closed) {
        return false;
    }
    if (reason != nullptr) {
        reason->store(true, std::memory_order_release);
    }
    m_stop.store(true, std::memory_order_release);
    return true;
}

bool LoopRequests::requestStop()
{
    return request(nullptr);
}

bool LoopRequests::requestDisconnect()
{
    return request(&m_disconnect);
}

bool LoopRequests::requestReset()
{
    return request(&m_reset);
}

QList<PendingCall> LoopRequests::take()
{
    QMutexLocker lock(&m_mutex);
    // Cleared under the lock, together with the emptying. A put that comes after this sets the
    // flag again for the next pass.
    m_pause.store(false, std::memory_order_release);
    return std::exchange(m_calls, {});
}

QList<PendingCall> LoopRequests::close()
{
    QMutexLocker lock(&m_mutex);
    m_closed = true;
    m_pause.store(false, std::memory_order_release);
    return std::exchange(m_calls, {});
}

bool LoopRequests::closeIfIdle()
{
    QMutexLocker lock(&m_mutex);
    if (!m_calls.isEmpty()) {
        return false;
    }
    // An empty list means the pause flag is already false, so only the closed state changes.
    m_closed = true;
    return true;
}

}  // namespace models
