#pragma once

#include <QObject>

class QCPAxis;
class QCustomPlot;

// Which of a plot's two axes follow its data. An axis follows the visible curves until its
// range is set some other way (by the owner, or by panning and zooming with the mouse) and
// again once it is asked to. The ranges are fitted just before each replot, so data added
// between replots is always in view.
class AutoRange : public QObject {
    Q_OBJECT

public:
    // A fitted range leaves this share of its span free on each side, unless set otherwise.
    static constexpr double PADDING = 0.02;

    AutoRange(QCustomPlot* plot, QCPAxis* xAxis, QCPAxis* yAxis);

    bool followsX() const { return m_followX; }
    bool followsY() const { return m_followY; }
    void setFollows(bool x, bool y);
    double padding() const { return m_padding; }
    void setPadding(double share);

    // Fixes an axis to a range; it no longer follows the data.
    void setRange(QCPAxis* axis, double lower, double upper);

    // Fits the following axes to the visible curves now.
    void fit();

private:
    void fitAxis(QCPAxis* axis);
    void axisMoved(QCPAxis* axis);

    QCustomPlot* m_plot;
    QCPAxis* m_x;
    QCPAxis* m_y;
    bool m_followX = true;
    bool m_followY = true;
    bool m_settingRange = false;
    double m_padding = PADDING;
};
