#include "CommandAssembler.h"

namespace {
// Far beyond any command; a stream without pause or end is cut here rather than hoarded.
constexpr qsizetype maxCommandSize = 4096;
}  // namespace

CommandAssembler::CommandAssembler(CompletenessCheck isComplete, std::chrono::milliseconds idleGap, QObject* parent)
    : QObject(parent), m_isComplete(std::move(isComplete))
{
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setTimerType(Qt::PreciseTimer);
    m_idleTimer.setInterval(idleGap);
    connect(&m_idleTimer, &QTimer::timeout, this, &CommandAssembler::emitBuffer);
}

void CommandAssembler::feed(const QByteArray& bytes)
{
    m_buffer.append(bytes);
    qsizetype lineEnd = 0;
    while ((lineEnd = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray command = m_buffer.left(lineEnd + 1);
        m_buffer.remove(0, lineEnd + 1);
        emit commandReady(command);
    }
    if (m_buffer.isEmpty()) {
        m_idleTimer.stop();
    } else if (m_isComplete(m_buffer) || m_buffer.size() > maxCommandSize) {
        emitBuffer();
    } else {
        m_idleTimer.start();
    }
}

void CommandAssembler::finish()
{
    emitBuffer();
}

void CommandAssembler::discard()
{
    m_idleTimer.stop();
    m_buffer.clear();
}

void CommandAssembler::emitBuffer()
{
    m_idleTimer.stop();
    if (m_buffer.isEmpty()) {
        return;
    }
    // Cleared before the signal: a receiver may feed or finish this assembler again.
    const QByteArray command = std::exchange(m_buffer, {});
    emit commandReady(command);
}
