#pragma once

#include "cli/ExitCode.h"

#include <QObject>

namespace util {
class SignalPipe;
}

namespace cli {

// Ctrl+C (SIGINT), SIGTERM and SIGHUP (the terminal closed) for quillon-cli. One watcher
// at a time.
//
// Until armSwitchOff() nothing of the run is switched on, and a signal ends the program at
// once with its exit code: a search or an exchange in progress is not waited for, and a
// unit being opened is never switched on. Once armed, the handler only writes one byte to
// a pipe and the signal arrives as a Qt signal on the watcher's thread, so that the loop
// or sweep is asked to stop and switch the channels off instead of the program dying with
// the unit's outputs on.
//
// Threads: the handler runs on whichever thread the system picks; everything it touches
// is a lock-free atomic or the pipe. The rest is for the watcher's thread.
class InterruptWatcher : public QObject {
    Q_OBJECT

public:
    explicit InterruptWatcher(QObject* parent = nullptr);
    ~InterruptWatcher() override;
    InterruptWatcher(const InterruptWatcher&) = delete;
    InterruptWatcher& operator=(const InterruptWatcher&) = delete;

    // Called just before the first channel may be switched on.
    void armSwitchOff();
    // The first signal received (SIGINT, SIGTERM or SIGHUP), or 0.
    int received() const { return m_received; }
    // How many have arrived so far, for a note on the first and on the later ones.
    int signalCount() const { return m_count; }
    // Takes in what arrived while the event loop was not running (a blocking exchange).
    void poll();

signals:
    // Every time one arrives; `first` is true for the first.
    void interrupted(int signalNumber, bool first);

private:
    void arrived(int signalNumber);

    util::SignalPipe* m_pipe;
    int m_received = 0;
    int m_count = 0;
};

// 130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP.
ExitCode exitCodeForSignal(int signalNumber);

}  // namespace cli
