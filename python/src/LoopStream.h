#pragma once

#include "Pybind.h"
#include "SampleFile.h"
#include "UnitState.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace pyquillon {

// unit.stream(): the unit session's measurement loop (the window's), its samples handed
// out one at a time. The loop measures the channels that are on as fast as the unit
// answers; a sample is kept when `interval` seconds have passed since the last one kept
// (the first always), as the Data Logger keeps them, and the stream ends once `duration`
// seconds have passed. While it runs, settings written through the unit's properties go
// to the loop, which performs them before its next pass.
//
// Ending (the duration, close(), leaving a `with` block, or the object going) stops the
// loop and leaves the channels as they are; Ctrl+C (or SIGTERM) while next() waits, or one
// that leaves the stream's `with` block, stops the loop with every channel switched off. A
// lost unit ends the stream with quillon.CommunicationError once the samples before the
// loss have been handed out.
//
// Threads: several Python threads may iterate one stream; each sample goes to one of them,
// and every one of them sees the end.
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
    // The newest sample that has already arrived, the older ones passed over (None when
    // none has): for pairing several units' loops by their latest pass.
    pybind11::object newest();
    void close();
    // Leaving a `with` block by Ctrl+C or a termination signal (an exception raised anywhere
    // in the block, also outside next()) stops the loop with every channel switched off;
    // any other way out is close().
    void exit(const pybind11::object& exceptionType);
    QString repr() const;

private:
    // One report of the loop: the sample to hand out when it is one the stream keeps; a
    // trip is warned of, a failure kept for the end.
    std::optional<pybind11::object> take(const models::LoopEvent& event);
    void endWithEverythingOff();
    bool ended() const;
    // Ends the loop (once) and waits for it without the interpreter lock.
    void stop(bool switchOff);
    // Completes the file's context once the stream has ended (with the interpreter lock).
    void finishFile();
    double secondsSinceStart() const;

    std::shared_ptr<UnitState> m_unit;
    double m_interval;
    std::optional<double> m_duration;
    std::chrono::steady_clock::time_point m_start;
    std::unique_ptr<SampleFile> m_file;

    // Shared by the Python threads that iterate the stream.
    mutable std::mutex m_mutex;
    // When the last sample kept was measured, ms since the epoch.
    std::optional<qint64> m_lastKept;
    std::optional<util::ErrorInfo> m_communicationFailure;
    std::optional<util::ErrorInfo> m_otherFailure;
    bool m_stopping = false;
    bool m_ended = false;
};

}  // namespace pyquillon
