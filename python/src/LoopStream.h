#pragma once

#include "Pybind.h"
#include "SampleFile.h"
#include "UnitState.h"
#include "models/MeasureThread.h"
#include "util/ErrorInfo.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace pyquillon {

// unit.stream(): the window's measurement loop on a thread of its own, its samples handed
// out one at a time. The loop measures the channels that are on as fast as the unit
// answers; a sample is kept when `interval` seconds have passed since the last one kept
// (the first always), as the Data Logger keeps them, and the stream ends once `duration`
// seconds have passed. While it runs, settings written through the unit's properties go
// to the loop, which performs them before its next pass.
//
// Ending (the duration, close(), leaving a `with` block, or the object going) stops the
// loop and leaves the channels as they are; Ctrl+C while next() waits, or one that leaves
// the stream's `with` block, stops the loop with every channel switched off. A lost unit ends the stream with
// quillon.CommunicationError once the samples before the loss have been handed out.
class LoopStream {
public:
    // `file`, when given, takes every sample handed out.
    LoopStream(std::shared_ptr<UnitState> unit, double interval, std::optional<double> duration,
               std::unique_ptr<SampleFile> file = nullptr);
    ~LoopStream();
    LoopStream(const LoopStream&) = delete;
    LoopStream& operator=(const LoopStream&) = delete;

    // The next sample; pybind11::stop_iteration at the end.
    pybind11::object next();
    void close();
    // Leaving a `with` block by Ctrl+C (a KeyboardInterrupt raised anywhere in the block,
    // also outside next()) stops the loop with every channel switched off; any other way
    // out is close().
    void exit(const pybind11::object& exceptionType);
    QString repr() const;

private:
    struct Kept {
        double timestamp;  // seconds since the epoch
        models::AllSmuData sample;
    };

    void connectLoop();
    void stopLoop(bool switchOff);
    // Waits (without the interpreter lock) for the loop to finish; joins its thread.
    void finish();
    double secondsSinceStart() const;

    std::shared_ptr<UnitState> m_unit;
    double m_interval;
    std::optional<double> m_duration;
    std::chrono::steady_clock::time_point m_start;
    std::shared_ptr<models::MeasureThread> m_task;
    std::thread m_thread;
    bool m_closed = false;
    std::unique_ptr<SampleFile> m_file;

    // Shared with the loop's thread.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Kept> m_kept;
    std::optional<double> m_lastKept;
    std::optional<util::ErrorInfo> m_communicationFailure;
    std::optional<util::ErrorInfo> m_otherFailure;
    std::deque<int> m_trips;
    bool m_finished = false;
    bool m_overflowed = false;
};

}  // namespace pyquillon
