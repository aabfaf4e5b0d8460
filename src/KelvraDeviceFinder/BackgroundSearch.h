#pragma once

#include "KelvraDeviceFinder/KelvraDeviceFinder.h"
#include "KelvraDeviceFinder/UnitMap.h"

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

namespace finder {

// A search on a thread of its own that whoever asked can give up without waiting for it:
// a probe of a unit that does not answer lasts its whole time-out, and a window that closes
// or a script stopped by Ctrl+C should not sit through the probes left. Given up (stop(), or
// this object destroyed), the search ends before its next probe, on its own; the thread
// keeps only its own copies and is never joined.
//
// Threads: made, asked and destroyed on one thread; `done` is called on the search's
// thread, never after this object has been destroyed.
class BackgroundSearch {
public:
    // Starts the search at once.
    explicit BackgroundSearch(KelvraDeviceFinder finder, std::function<void()> done = {});
    // Gives the search up and forgets it.
    ~BackgroundSearch();
    BackgroundSearch(const BackgroundSearch&) = delete;
    BackgroundSearch& operator=(const BackgroundSearch&) = delete;
    BackgroundSearch(BackgroundSearch&&) = delete;
    BackgroundSearch& operator=(BackgroundSearch&&) = delete;

    // True when the search has ended within `bound`.
    bool waitFor(std::chrono::milliseconds bound) const;
    // Asks the search to end before its next probe.
    void stop();
    // What it found; call once waitFor() has said it ended.
    UnitMap result() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::stop_source m_stop;
};

}  // namespace finder
