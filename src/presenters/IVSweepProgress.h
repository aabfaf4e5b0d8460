#pragma once

#include <QCoreApplication>
#include <QString>

// How far a running IV sweep (or family of sweeps) is and about how long it still takes:
// points done of points planned, the time left estimated from the measured time per point,
// and before the first point from the settle time alone (a point never takes less than its
// settle time).
class IVSweepProgress {
    Q_DECLARE_TR_FUNCTIONS(IVSweepProgress)

public:
    IVSweepProgress() = default;
    // `planned` points per curve, `curves` curves.
    IVSweepProgress(int planned, double settle_time, int curves = 1)
        : m_planned(planned), m_settleTime(settle_time), m_curves(curves)
    {
    }

    int planned() const { return m_planned; }
    int curves() const { return m_curves; }
    // Seconds left after `done` points in all that took `elapsed` seconds together.
    double secondsLeft(int done, double elapsed) const;
    // "IV sweep: 12 of 101 points, about 1 min 30 s left"
    QString text(int done, double elapsed) const { return text(0, done, elapsed); }
    // With `done` points of curve `curve` (from 0) measured; for a family "IV sweep: curve 2
    // of 5, point 12 of 101, about 3 min left".
    QString text(int curve, int done, double elapsed) const;

    // "less than a second", "45 s", "1 min 30 s", "2 h 5 min"
    static QString durationText(double seconds);

private:
    int m_planned = 0;
    double m_settleTime = 0.0;
    int m_curves = 1;
};
