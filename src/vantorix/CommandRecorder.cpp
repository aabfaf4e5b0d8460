/*
 * Scripts a fake unit. The factory's devices write through RecordingConnection into recordWrite,
 * replyTo and recordClose here, which log each command and look up scripted replies and failures.
 * One mutex guards every field. Scripted throwing functions are copied out and called only after
 * the mutex is released.
 */
#include "vantorix/CommandRecorder.h"

#include "vantorix/Device.h"
#include "vantorix/RecordingConnection.h"

namespace vantorix {

DeviceFactory CommandRecorder::factory()
{
    // shared_from_this needs the recorder to be owned by a shared_ptr already; the captured copy
    // keeps it alive as long as the factory lives.
    std::shared_ptr<CommandRecorder> self = shared_from_this();
    return [self](const ConnectionTuple& connection) {
        std::function<void()> openingFailure;
        {
            std::lock_guard lock(self->m_mutex);
            openingFailure = self->m_openingFailure;
        }
        // The function is called outside the lock so it may query the recorder. If it throws, the
        // connection is neither recorded nor opened.
        if (openingFailure) {
            openingFailure();
        }
        {
            std::lock_guard lock(self->m_mutex);
            self->m_opened << connection;
        }
        auto device = std::make_unique<Device>();
        device->addConnection(std::make_unique<RecordingConnection>(self));
        return device;
    };
}

void CommandRecorder::setReply(const QString& command, const QString& reply)
{
    std::lock_guard lock(m_mutex);
    m_standing.insert(command, reply);
}

void CommandRecorder::queueReply(const QString& command, const QString& reply)
{
    std::lock_guard lock(m_mutex);
    m_queued[command].enqueue(reply);
}

void CommandRecorder::failCommand(const QString& command, std::function<void()> raise)
{
    std::lock_guard lock(m_mutex);
    if (raise) {
        m_failures.insert(command, std::move(raise));
    } else {
        m_failures.remove(command);
    }
}

void CommandRecorder::failOpening(std::function<void()> raise)
{
    std::lock_guard lock(m_mutex);
    m_openingFailure = std::move(raise);
}

QStringList CommandRecorder::commands() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

QList<ConnectionTuple> CommandRecorder::openedConnections() const
{
    std::lock_guard lock(m_mutex);
    return m_opened;
}

int CommandRecorder::openCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_opened.size());
}

int CommandRecorder::closeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

void CommandRecorder::clearRecord()
{
    std::lock_guard lock(m_mutex);
    m_commands.clear();
    m_opened.clear();
    m_closed = 0;
}

void CommandRecorder::recordWrite(const QString& command)
{
    std::function<void()> raise;
    {
        std::lock_guard lock(m_mutex);
        m_commands << command;
        // A command with no scripted failure gives an empty function. The command is logged before
        // raising, so a failed write still shows in commands().
        raise = m_failures.value(command);
    }
    // Outside the lock: the test's function throws, and may look at the record.
    if (raise) {
        raise();
    }
}

QString CommandRecorder::replyTo(const QString& command)
{
    std::lock_guard lock(m_mutex);
    // Queued replies come first: after queueReply("x","a") and setReply("x","b"), the first query
    // of "x" gets "a" and every later one gets "b".
    if (auto queued = m_queued.find(command); queued != m_queued.end() && !queued->isEmpty()) {
        return queued->dequeue();
    }
    return m_standing.value(command);
}

void CommandRecorder::recordClose()
{
    std::lock_guard lock(m_mutex);
    ++m_closed;
}

}  // namespace vantorix
