#pragma once

#include "CommandInterpreter.h"
#include "CommandLog.h"
#include "FaultInjector.h"

#include <QObject>
#include <QTimer>

// The unit as its lines see it: logs and counts each command, lets the interpreter act on
// it, shapes the reply with the configured faults, and keeps the unit unreachable for a
// while after a reset. All lines (TCP, serial, discovery) share one unit.
class SimUnit : public QObject {
    Q_OBJECT

public:
    SimUnit(CommandInterpreter& interpreter, CommandLog& log, const FaultInjector& faults, int resetTimeMs,
            bool verbose, QObject* parent = nullptr);

    ReplyPlan handle(const QByteArray& command, Transport transport);
    bool isComplete(const QByteArray& text) const { return m_interpreter.isComplete(text); }
    bool isReachable() const { return m_reachable; }
    // The unit takes one command per TCP connection and closes it after its reply.
    bool closesAfterEachCommand() const { return m_faults.settings().oneCommand; }

signals:
    void reachableChanged(bool reachable);
    // TCP connection requests are to go unanswered for the time.
    void connectionsStalled(int ms);

private:
    void setReachable(bool reachable);

    CommandInterpreter& m_interpreter;
    CommandLog& m_log;
    const FaultInjector& m_faults;
    bool m_verbose = false;
    bool m_reachable = true;
    long long m_commandCount = 0;
    bool m_refusedOnce = false;
    bool m_stalledOnce = false;
    QTimer m_resetTimer;
};
