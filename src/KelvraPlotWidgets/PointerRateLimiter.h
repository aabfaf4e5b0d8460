#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QTimer>

// Passes on pointer positions at most `rate` times a second. A position offered too soon
// after the last one waits, replaced by any newer one, so the latest position always gets
// through. GUI thread only.
class PointerRateLimiter : public QObject {
    Q_OBJECT

public:
    explicit PointerRateLimiter(int rate, QObject* parent = nullptr);

    void offer(const QPointF& position);

signals:
    void released(const QPointF& position);

private:
    void releasePending();

    qint64 m_intervalNs;
    QElapsedTimer m_sinceRelease;
    QTimer m_timer;
    QPointF m_pending;
};
