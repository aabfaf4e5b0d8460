#pragma once

#include <QList>
#include <QObject>

#include <initializer_list>

class QSocketNotifier;

namespace util {

// Process signals (SIGINT, SIGTERM, …) as a Qt signal on the thread that made the pipe, so
// that a program can end the way its user would end it instead of dying with the unit's
// outputs on. The system's handler only writes the signal's number into a pipe; the event
// loop reads it and emits `arrived`.
//
// A gate, when given, runs inside the system's handler first and may end the program there
// (it must keep to async-signal-safe calls); returning false drops the signal.
//
// One pipe at a time in a process; the default handling comes back when it goes.
//
// Threads: the handler runs on whichever thread the system picks and touches only the
// pipe; everything else belongs to the pipe's thread.
class SignalPipe : public QObject {
    Q_OBJECT

public:
    using Gate = bool (*)(int signalNumber);

    explicit SignalPipe(std::initializer_list<int> signalNumbers, Gate gate = nullptr, QObject* parent = nullptr);
    ~SignalPipe() override;
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    // False when no pipe could be made: the signals then keep their default handling.
    bool watching() const { return m_notifier != nullptr; }
    // Takes in what arrived while the event loop was not running (a blocking exchange).
    void poll();

signals:
    void arrived(int signalNumber);

private:
    QSocketNotifier* m_notifier = nullptr;
    QList<int> m_signalNumbers;
};

// Sets the process's handling of the signal to `handler` (SIG_DFL, SIG_IGN or a function).
void handleSignal(int signalNumber, void (*handler)(int));

}  // namespace util
