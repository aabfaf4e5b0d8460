#pragma once

#include <QObject>

namespace util {
class SignalPipe;
}

// SIGINT (Ctrl+C in the terminal that started the window), SIGTERM and SIGHUP (logout, the
// terminal closed) as a Qt signal on the GUI thread, so that the window closes as it does
// for the user instead of dying with the unit's outputs on. SIGXFSZ is ignored from
// construction on: a file that reaches the size limit fails its write as a full disk does,
// and the writer's own failure handling runs.
//
// One object at a time; the default handling comes back when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);

signals:
    void received(int signalNumber);

private:
    util::SignalPipe* m_pipe;
};
