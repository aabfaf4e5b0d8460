/*
 * A test connection that records each written command with the shared recorder and keeps it, so
 * that a waiting read returns the recorder's scripted reply to the last command.
 */
#include "vantorix/RecordingConnection.h"

#include "util/Failures.h"
#include "vantorix/CommandRecorder.h"

namespace vantorix {

RecordingConnection::RecordingConnection(std::shared_ptr<CommandRecorder> recorder) : m_recorder(std::move(recorder)) {}

RecordingConnection::~RecordingConnection() = default;

void RecordingConnection::write(const QString& text)
{
    if (!m_open) {
        throw util::ConnectionError(QStringLiteral("The recording connection is closed"));
    }
    m_lastCommand = text;
    m_recorder->recordWrite(text);
}

QString RecordingConnection::read(bool wait)
{
    if (!wait) {
        return {};
    }
    return m_recorder->replyTo(m_lastCommand);
}

void RecordingConnection::close()
{
    // Only the first close reaches the recorder; later writes throw ConnectionError, while reads
    // still answer.
    if (m_open) {
        m_open = false;
        m_recorder->recordClose();
    }
}

}  // namespace vantorix
