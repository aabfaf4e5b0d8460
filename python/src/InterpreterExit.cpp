/*
 * Keeps a count of open LockReleased waits and a flag for the interpreter's exit, both guarded by
 * one mutex. Counted raises the count unless the exit has begun, and its destructor lowers it and
 * wakes awaitLockReleasedWaits, which returns once the count is zero or the bound has passed.
 */
#include "InterpreterExit.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace pyquillon {

namespace {

std::mutex waitsMutex;
std::condition_variable waitsLeft;
int openWaits = 0;
bool exiting = false;

}  // namespace

LockReleased::Counted::Counted()
{
    const std::lock_guard lock(waitsMutex);
    if (exiting) {
        throw std::runtime_error("the Python interpreter is exiting: every unit has been closed");
    }
    ++openWaits;
}

LockReleased::Counted::~Counted()
{
    {
        const std::lock_guard lock(waitsMutex);
        --openWaits;
    }
    // Notified after the mutex has been released, so a woken waiter can take it at once.
    waitsLeft.notify_all();
}

LockReleased::LockReleased() = default;

bool interpreterExiting()
{
    const std::lock_guard lock(waitsMutex);
    return exiting;
}

void beginInterpreterExit()
{
    const std::lock_guard lock(waitsMutex);
    exiting = true;
}

bool awaitLockReleasedWaits(std::chrono::milliseconds bound)
{
    std::unique_lock lock(waitsMutex);
    return waitsLeft.wait_for(lock, bound, [] { return openWaits == 0; });
}

}  // namespace pyquillon
