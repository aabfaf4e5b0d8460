#include "ReplySender.h"

ReplySender::ReplySender(Writer writer, QObject* parent) : QObject(parent), m_writer(std::move(writer))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_writer(m_queue.dequeue().bytes);
        writeDue();
    });
}

void ReplySender::send(const QList<ReplyPart>& parts)
{
    const bool wasIdle = m_queue.isEmpty();
    for (const ReplyPart& part : parts) {
        m_queue.enqueue(part);
    }
    if (wasIdle) {
        writeDue();
    }
}

void ReplySender::cancel()
{
    m_timer.stop();
    m_queue.clear();
}

void ReplySender::writeDue()
{
    // Parts without a delay go out at once, so that a plain reply costs no event-loop turn.
    while (!m_queue.isEmpty() && m_queue.head().delayMs <= 0) {
        m_writer(m_queue.dequeue().bytes);
    }
    if (!m_queue.isEmpty()) {
        m_timer.start(m_queue.head().delayMs);
    }
}
