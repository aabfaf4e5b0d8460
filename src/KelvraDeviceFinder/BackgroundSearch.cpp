/*
 * Runs one finder search on a detached thread and hands its result over through a shared block.
 * Both sides hold the block by shared_ptr, so it outlives whichever side ends first. The mutex
 * guards the result, the done flag and the callback, and the stop source lets the owner cut the
 * search short.
 */
#include "KelvraDeviceFinder/BackgroundSearch.h"

#include <QtGlobal>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace finder {

struct BackgroundSearch::Shared {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    UnitMap units;
    // Cleared by the owner's destructor, under the mutex, so it is never called late.
    std::function<void()> notify;
};

BackgroundSearch::BackgroundSearch(KelvraDeviceFinder finder, std::function<void()> done)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->notify = std::move(done);
    // The thread owns copies of the finder, the shared block and the stop token, and it touches
    // nothing of this object. A search that throws still ends with an empty map and the done flag
    // set.
    std::thread([finder = std::move(finder), shared = m_shared, token = m_stop.get_token()] {
        UnitMap units;
        try {
            units = finder.findSMUs(token);
        } catch (const std::exception& failure) {
            // The finder skips a candidate that fails; what is left fails the whole search.
            qWarning("The search for units failed: %s", failure.what());
        }
        const std::lock_guard lock(shared->mutex);
        shared->units = std::move(units);
        shared->done = true;
        shared->ended.notify_all();
        // The callback runs with the mutex held, so it must not call waitFor() or result(). In
        // turn, the destructor's lock waits for a running callback to return.
        if (shared->notify) {
            shared->notify();
        }
    }).detach();
}

BackgroundSearch::~BackgroundSearch()
{
    m_stop.request_stop();
    const std::lock_guard lock(m_shared->mutex);
    m_shared->notify = nullptr;
}

bool BackgroundSearch::waitFor(std::chrono::milliseconds bound) const
{
    std::unique_lock lock(m_shared->mutex);
    return m_shared->ended.wait_for(lock, bound, [this] { return m_shared->done; });
}

void BackgroundSearch::stop()
{
    m_stop.request_stop();
}

UnitMap BackgroundSearch::result() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->units;
}

}  // namespace finder
