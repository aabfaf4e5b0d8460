/*
 * Stands between the lines and the interpreter: each command is logged and counted, checked for a
 * drop, executed, and its reply shaped by the fault injector. Effects that take the unit off the
 * network (reset, refuse, stall) are posted to the event loop and announced through signals. A
 * reset keeps the unit unreachable until the reset timer fires.
 */
#include "SimUnit.h"

#include <QDebug>

SimUnit::SimUnit(CommandInterpreter& interpreter, CommandLog& log, const FaultInjector& faults, int resetTimeMs,
                 bool verbose, QObject* parent)
    : QObject(parent), m_interpreter(interpreter), m_log(log), m_faults(faults), m_verbose(verbose)
{
    m_resetTimer.setSingleShot(true);
    m_resetTimer.setInterval(resetTimeMs);
    connect(&m_resetTimer, &QTimer::timeout, this, [this] { setReachable(true); });
}

ReplyPlan SimUnit::handle(const QByteArray& command, Transport transport)
{
    m_log.append(command);
    ++m_commandCount;
    // The first plan is asked with an empty reply only to learn whether this command is dropped; a
    // dropped command is logged and counted but never reaches the interpreter.
    ReplyPlan plan = m_faults.plan(QByteArray(), m_commandCount);
    if (plan.drop) {
        if (m_verbose) {
            qInfo().noquote() << "dropped:" << command;
        }
        return plan;
    }
    // A terminator is not needed, but a client that sends one still means the same command.
    QByteArray text = command;
    while (text.endsWith('\n') || text.endsWith('\r')) {
        text.chop(1);
    }
    const CommandResult result = m_interpreter.execute(QString::fromUtf8(text), transport);
    if (m_verbose) {
        qInfo().noquote() << (transport == Transport::Tcp ? "tcp" : "serial") << command << "->"
                          << result.reply.trimmed();
    }
    // The refuse fault fires at most once per run, on the first command whose text starts with the
    // prefix; an empty prefix turns it off.
    if (!m_refusedOnce && !m_faults.settings().refuseAfter.isEmpty() &&
        QString::fromUtf8(text).startsWith(m_faults.settings().refuseAfter)) {
        m_refusedOnce = true;
        // Queued like a reset, then back after the fault's time: one short outage.
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit reachableChanged(false);
                // Emitted directly rather than through setReachable, so m_reachable stays true and
                // the reset timer is untouched during this outage.
                QTimer::singleShot(m_faults.settings().refuseMs, this, [this] { emit reachableChanged(true); });
            },
            Qt::QueuedConnection);
    }
    if (!m_stalledOnce && !m_faults.settings().stallAfter.isEmpty() &&
        QString::fromUtf8(text).startsWith(m_faults.settings().stallAfter)) {
        m_stalledOnce = true;
        QMetaObject::invokeMethod(
            this, [this] { emit connectionsStalled(m_faults.settings().stallMs); }, Qt::QueuedConnection);
    }
    if (result.reset) {
        // Queued, so that the line that carried "reset" finishes its own work first.
        QMetaObject::invokeMethod(
            this, [this] { setReachable(false); }, Qt::QueuedConnection);
    }
    // The same count is passed again, so both plans judge the same command.
    return m_faults.plan(result.reply, m_commandCount);
}

void SimUnit::setReachable(bool reachable)
{
    if (!reachable) {
        // Each reset restarts the timer, so a second reset during the outage lengthens it to a
        // full reset time from the second one.
        m_resetTimer.start();
    }
    if (m_reachable != reachable) {
        m_reachable = reachable;
        emit reachableChanged(reachable);
    }
}
