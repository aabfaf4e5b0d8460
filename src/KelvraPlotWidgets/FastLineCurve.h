#pragma once

#include "KelvraPlotWidgets/MarkerSprites.h"

#include <qcustomplot.h>

// A curve that keeps its points in the order given (a sweep that comes back, say), drawn
// like QCPCurve but with its wide lines drawn by ThickLinePainter and its markers copied
// from pictures rendered ahead (MarkerSprites).
class FastLineCurve : public QCPCurve {
    Q_OBJECT

public:
    FastLineCurve(QCPAxis* keyAxis, QCPAxis* valueAxis);

protected:
    void drawCurveLine(QCPPainter* painter, const QVector<QPointF>& lines) const override;
    void drawScatterPlot(QCPPainter* painter, const QVector<QPointF>& points,
                         const QCPScatterStyle& style) const override;

private:
    // A cache, filled while drawing.
    mutable MarkerSprites m_markers;
};
