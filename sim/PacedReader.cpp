/*
 * Queues fed bytes in m_pending and lets deliverDue hand on as many as the baud allows since the
 * burst began, re-checked every millisecond by m_tick. Finish requests are byte counts that run
 * once m_delivered reaches them.
 */
#include "PacedReader.h"

#include <algorithm>

PacedReader::PacedReader(int baud, Deliver deliver, Finish finish, QObject* parent)
    : QObject(parent), m_baud(baud), m_deliver(std::move(deliver)), m_finish(std::move(finish))
{
    m_tick.setTimerType(Qt::PreciseTimer);
    m_tick.setInterval(1);
    connect(&m_tick, &QTimer::timeout, this, &PacedReader::deliverDue);
}

void PacedReader::feed(const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        return;
    }
    // A burst starts only on an empty queue, so idle time before it earns no credit.
    if (m_pending.isEmpty()) {
        m_burstClock.start();
        m_deliveredInBurst = 0;
    }
    m_pending.append(bytes);
    m_fed += bytes.size();
    deliverDue();
}

void PacedReader::finishAfterPending()
{
    m_finishAt.append(m_fed);
    deliverDue();
}

void PacedReader::clear()
{
    m_tick.stop();
    // Discarded bytes count as delivered, so later finish counts stay aligned with m_fed.
    m_delivered += m_pending.size();
    m_pending.clear();
    m_finishAt.clear();
}

void PacedReader::deliverDue()
{
    for (;;) {
        while (!m_finishAt.isEmpty() && m_finishAt.first() <= m_delivered) {
            m_finishAt.removeFirst();
            m_finish();
        }
        if (m_pending.isEmpty()) {
            break;
        }
        qint64 allowed = m_pending.size();
        if (m_baud > 0) {
            // A byte has arrived once its ten bit times have passed.
            const qint64 due = m_burstClock.nsecsElapsed() * m_baud / 10 / 1'000'000'000;
            allowed = std::min(allowed, due - m_deliveredInBurst);
        }
        if (!m_finishAt.isEmpty()) {
            // Delivery stops at a finish boundary so the finish runs, on the next pass, between
            // the bytes before and after it.
            allowed = std::min(allowed, m_finishAt.first() - m_delivered);
        }
        if (allowed <= 0) {
            break;
        }
        const QByteArray bytes = m_pending.left(allowed);
        m_pending.remove(0, allowed);
        m_delivered += allowed;
        m_deliveredInBurst += allowed;
        m_deliver(bytes);
    }
    if (m_pending.isEmpty()) {
        m_tick.stop();
    } else if (!m_tick.isActive()) {
        m_tick.start();
    }
}
