/*
 * Throttles pointer positions: offer always keeps the newest position, and releasePending either
 * emits it at once or, when the last release was less than one interval ago, starts a single-shot
 * timer for the rest of the interval that calls releasePending again.
 */
#include "KelvraPlotWidgets/PointerRateLimiter.h"

#include <cmath>

PointerRateLimiter::PointerRateLimiter(int rate, QObject* parent)
    : QObject(parent), m_intervalNs(1'000'000'000LL / std::max(1, rate))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PointerRateLimiter::releasePending);
}

void PointerRateLimiter::offer(const QPointF& position)
{
    m_pending = position;
    if (m_timer.isActive()) {
        return;
    }
    releasePending();
}

void PointerRateLimiter::releasePending()
{
    if (m_sinceRelease.isValid()) {
        const qint64 remaining = m_intervalNs - m_sinceRelease.nsecsElapsed();
        if (remaining > 0) {
            // Rounded up: a timer may not fire before its time, so this never releases early.
            m_timer.start(static_cast<int>((remaining + 999'999) / 1'000'000));
            return;
        }
    }
    m_sinceRelease.start();
    emit released(m_pending);
}
