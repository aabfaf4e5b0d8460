#pragma once

#include <QObject>

class QSocketNotifier;

namespace cli {

// Turns Ctrl+C (SIGINT) and SIGTERM into a Qt signal on the thread that owns the watcher,
// so that a running loop or sweep can be asked to stop and switch the channels off
// instead of the program dying with the unit's outputs on. The handler only writes one
// byte to a pipe; everything else happens in the event loop. One watcher at a time.
class InterruptWatcher : public QObject {
    Q_OBJECT

public:
    explicit InterruptWatcher(QObject* parent = nullptr);
    ~InterruptWatcher() override;

    // The first signal received (SIGINT or SIGTERM), or 0.
    int received() const { return m_received; }
    // Takes in what arrived while the event loop was not running (a blocking exchange).
    void poll() { readPipe(); }

signals:
    // Every time one arrives; `first` is true for the first.
    void interrupted(int signalNumber, bool first);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
    int m_received = 0;
};

}  // namespace cli
