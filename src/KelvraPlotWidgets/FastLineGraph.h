#pragma once

#include <qcustomplot.h>

// A graph (points in key order) whose wide lines draw fast: the same look as QCPGraph,
// adaptive sampling included, with the line itself drawn by ThickLinePainter. Thousands of
// jagged points with a 3 px pen take milliseconds instead of a large part of a second.
class FastLineGraph : public QCPGraph {
    Q_OBJECT

public:
    FastLineGraph(QCPAxis* keyAxis, QCPAxis* valueAxis);

protected:
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override;
};
