/*
 * Fits a plot's two axes to its visible data until the user moves them. fit() runs before each
 * replot and refits every axis still followed. Range changes that AutoRange makes itself are
 * flagged by m_settingRange. Any other change on an axis, caught by axisMoved, stops that axis
 * following until setFollows turns it back on, and setRange stops it as well.
 */
#include "KelvraPlotWidgets/AutoRange.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

AutoRange::AutoRange(QCustomPlot* plot, QCPAxis* xAxis, QCPAxis* yAxis)
    : QObject(plot), m_plot(plot), m_x(xAxis), m_y(yAxis)
{
    // rangeChanged fires for every range change, including those fit() and setRange() make;
    // axisMoved tells these apart through m_settingRange.
    connect(m_x, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] { axisMoved(m_x); });
    connect(m_y, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] { axisMoved(m_y); });
    connect(m_plot, &QCustomPlot::beforeReplot, this, &AutoRange::fit);
}

void AutoRange::setFollows(bool x, bool y)
{
    m_followX = x;
    m_followY = y;
}

void AutoRange::setPadding(double share)
{
    // The padding is a share of the data span added at each end: 0.1 on a span of 2 adds 0.2 below
    // and 0.2 above.
    m_padding = std::clamp(share, 0.0, 0.45);
}

void AutoRange::setRange(QCPAxis* axis, double lower, double upper)
{
    if (axis == m_x) {
        m_followX = false;
    }
    if (axis == m_y) {
        m_followY = false;
    }
    m_settingRange = true;
    axis->setRange(lower, upper);
    m_settingRange = false;
}

void AutoRange::fit()
{
    m_settingRange = true;
    if (m_followX) {
        fitAxis(m_x);
    }
    if (m_followY) {
        fitAxis(m_y);
    }
    m_settingRange = false;
}

void AutoRange::fitAxis(QCPAxis* axis)
{
    QCPRange total;
    bool found = false;
    // Only visible plottables on this axis count. A plottable with this axis as its key axis
    // contributes its key range; otherwise it contributes its value range over both signs.
    for (int i = 0; i < m_plot->plottableCount(); ++i) {
        QCPAbstractPlottable* plottable = m_plot->plottable(i);
        if (!plottable->realVisibility()) {
            continue;
        }
        const bool onKeyAxis = plottable->keyAxis() == axis;
        if (!onKeyAxis && plottable->valueAxis() != axis) {
            continue;
        }
        bool foundHere = false;
        const QCPRange range =
            onKeyAxis ? plottable->getKeyRange(foundHere) : plottable->getValueRange(foundHere, QCP::sdBoth);
        if (!foundHere) {
            continue;
        }
        if (!found) {
            total = range;
            found = true;
        } else {
            total.expand(range);
        }
    }
    if (!found) {
        return;
    }
    double span = total.size();
    // A zero span is widened before padding: points all at 2.0 become 1.9 to 2.1, and points all
    // at 0 become -0.5 to 0.5.
    if (span <= 0.0 || !std::isfinite(span)) {
        // A single value: give it some room, relative to its size where it has one.
        const double centre = total.center();
        const double room = centre != 0.0 ? std::abs(centre) * 0.05 : 0.5;
        total = QCPRange(centre - room, centre + room);
        span = total.size();
    }
    total.lower -= span * m_padding;
    total.upper += span * m_padding;
    // If the padded range is not a valid range, the axis keeps its current range.
    if (QCPRange::validRange(total)) {
        axis->setRange(total);
    }
}

void AutoRange::axisMoved(QCPAxis* axis)
{
    // Changes made by fit() or setRange() run with m_settingRange set and do not stop following.
    if (m_settingRange) {
        return;
    }
    if (axis == m_x) {
        m_followX = false;
    }
    if (axis == m_y) {
        m_followY = false;
    }
}
