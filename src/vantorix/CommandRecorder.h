#pragma once

#include "vantorix/ConnectionTuple.h"
#include "vantorix/DeviceFactory.h"

#include <QHash>
#include <QList>
#include <QQueue>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

namespace vantorix {

// A scripted unit for tests: it hands out devices on RecordingConnections, records every
// command text written on them, in order, and answers queries from a script. Make it with
// std::make_shared; the factory and the connections keep it alive.
//
// A query is answered by the next reply queued for its exact text, else by the standing
// reply set for that text, else with empty text (as a serial port that timed out).
// Safe to use from several threads.
class CommandRecorder : public std::enable_shared_from_this<CommandRecorder> {
public:
    // A factory whose devices talk to this recorder (and record their connection tuple).
    DeviceFactory factory();

    void setReply(const QString& command, const QString& reply);
    void queueReply(const QString& command, const QString& reply);
    // raise is called (and should throw) when this command is written; empty clears it.
    void failCommand(const QString& command, std::function<void()> raise);
    // raise is called (and should throw) whenever the factory opens a device; empty clears.
    void failOpening(std::function<void()> raise);

    QStringList commands() const;
    QList<ConnectionTuple> openedConnections() const;
    int openCount() const;
    int closeCount() const;
    // Forgets the recorded commands and connections; the script stays.
    void clearRecord();

    // Called by RecordingConnection.
    void recordWrite(const QString& command);
    QString replyTo(const QString& command);
    void recordClose();

private:
    mutable std::mutex m_mutex;
    QStringList m_commands;
    QList<ConnectionTuple> m_opened;
    int m_closed = 0;
    QHash<QString, QString> m_standing;
    QHash<QString, QQueue<QString>> m_queued;
    QHash<QString, std::function<void()>> m_failures;
    std::function<void()> m_openingFailure;
};

}  // namespace vantorix
