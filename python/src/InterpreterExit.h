#pragma once

#include "Pybind.h"

#include <chrono>

namespace pyquillon {

// Python ends its daemon threads at interpreter exit by unwinding them as soon as they next
// take the interpreter lock. A thread that is then inside one of our waits has C++ frames
// whose destructors take that lock again, and unwinding through them aborts the process,
// outputs still on. So every wait that can last runs inside a LockReleased, and the exit
// hook (closeEveryUnit) first stops the units' work, then waits until every LockReleased has
// been left, before Python goes on ending.
class LockReleased {
public:
    // Releases the interpreter lock; refused (RuntimeError) once the interpreter is exiting.
    LockReleased();
    ~LockReleased() = default;
    LockReleased(const LockReleased&) = delete;
    LockReleased& operator=(const LockReleased&) = delete;
    LockReleased(LockReleased&&) = delete;
    LockReleased& operator=(LockReleased&&) = delete;

private:
    // Counts this wait from before the lock is released until after it is taken back, so
    // that the exit hook knows when no thread still needs to take it.
    struct Counted {
        Counted();
        ~Counted();
        Counted(const Counted&) = delete;
        Counted& operator=(const Counted&) = delete;
        Counted(Counted&&) = delete;
        Counted& operator=(Counted&&) = delete;
    };
    // Declared first, so left last: after the lock is back.
    Counted m_counted;
    pybind11::gil_scoped_release m_released;
};

// True once the exit hook has begun: a wait then ends at its next look, without taking the
// interpreter lock to run Python's signal handlers.
bool interpreterExiting();
// The exit hook's first step, with the lock held.
void beginInterpreterExit();
// The exit hook's last step, with the lock released: waits until every LockReleased has
// been left, at most `bound`. False when one is still open then.
bool awaitLockReleasedWaits(std::chrono::milliseconds bound);

}  // namespace pyquillon
