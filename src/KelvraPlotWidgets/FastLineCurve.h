#pragma once

#include <qcustomplot.h>

// A curve that keeps its points in the order given (a sweep that comes back, say), drawn
// like QCPCurve but with its wide lines drawn by ThickLinePainter.
class FastLineCurve : public QCPCurve {
    Q_OBJECT

public:
    FastLineCurve(QCPAxis* keyAxis, QCPAxis* valueAxis);

protected:
    void drawCurveLine(QCPPainter* painter, const QVector<QPointF>& lines) const override;
};
