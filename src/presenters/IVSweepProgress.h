#pragma once

#include <QCoreApplication>
#include <QString>

// How far a running IV sweep is and about how long it still takes: points done of points
// planned, the time left estimated from the measured time per point, and before the first
// point from the settle time alone (a point never takes less than its settle time).
class IVSweepProgress {
    Q_DECLARE_TR_FUNCTIONS(IVSweepProgress)

public:
    IVSweepProgress() = default;
    IVSweepProgress(int planned, double settle_time) : m_planned(planned), m_settleTime(settle_time) {}

    int planned() const { return m_planned; }
    // Seconds left after `done` points that took `elapsed` seconds together.
    double secondsLeft(int done, double elapsed) const;
    // "IV sweep: 12 of 101 points, about 1 min 30 s left"
    QString text(int done, double elapsed) const;

    // "less than a second", "45 s", "1 min 30 s", "2 h 5 min"
    static QString durationText(double seconds);

private:
    int m_planned = 0;
    double m_settleTime = 0.0;
};
