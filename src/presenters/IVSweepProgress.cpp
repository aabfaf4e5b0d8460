/*
 * Turns points done and time elapsed into a progress line and an estimate of the time left. The
 * estimate multiplies the points still planned, across all curves, by the mean time per point so
 * far, which is never taken below the settle time.
 */
#include "presenters/IVSweepProgress.h"

#include <algorithm>
#include <cmath>

double IVSweepProgress::secondsLeft(int done, double elapsed) const
{
    const double total = static_cast<double>(m_planned) * m_curves;
    const double left = std::max(total - done, 0.0);
    // For example, 11 of 101 points done in 5.5 s with a settle time of 0.3 s gives 0.5 s per
    // point, so 90 × 0.5 = 45 s are left.
    const double perPoint = done > 0 ? std::max(elapsed / done, m_settleTime) : m_settleTime;
    return left * perPoint;
}

QString IVSweepProgress::text(int curve, int done, double elapsed) const
{
    const QString points =
        m_curves > 1
            ? tr("IV sweep: curve %1 of %2, point %3 of %4").arg(curve + 1).arg(m_curves).arg(done).arg(m_planned)
            : tr("IV sweep: %1 of %2 points").arg(done).arg(m_planned);
    // Counts across curves: with 101 planned, curve index 1 and 12 points done, this is 1 × 101 +
    // 12 = 113.
    const int doneInAll = curve * m_planned + done;
    if (doneInAll >= m_planned * m_curves) {
        return points;
    }
    // Before the first point of a sweep without a settle time nothing is known yet.
    if (doneInAll == 0 && m_settleTime <= 0.0) {
        return points;
    }
    const double left = secondsLeft(doneInAll, elapsed);
    if (left < 1.0) {
        return tr("%1, less than a second left").arg(points);
    }
    return tr("%1, about %2 left").arg(points, durationText(left));
}

QString IVSweepProgress::durationText(double seconds)
{
    if (!std::isfinite(seconds)) {
        return tr("an unknown time");
    }
    if (seconds < 1.0) {
        return tr("less than a second");
    }
    const auto whole = static_cast<long long>(std::llround(seconds));
    if (whole < 60) {
        return tr("%1 s").arg(whole);
    }
    if (whole < 3600) {
        return tr("%1 min %2 s").arg(whole / 60).arg(whole % 60);
    }
    // Above an hour the value is rounded to whole minutes: 7290 s gives (7290 + 30) / 60 = 122
    // min, shown as "2 h 2 min".
    const long long minutes = (whole + 30) / 60;
    return tr("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}
