/*
 * Draws a QCPCurve's line through ThickLinePainter, falling back to QCPCurve's drawing when that
 * returns false, and its markers through a sprite cache kept per curve.
 */
#include "KelvraPlotWidgets/FastLineCurve.h"

#include "KelvraPlotWidgets/ThickLinePainter.h"

FastLineCurve::FastLineCurve(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPCurve(keyAxis, valueAxis) {}

void FastLineCurve::drawCurveLine(QCPPainter* painter, const QVector<QPointF>& lines) const
{
    // An absent or fully transparent pen draws nothing.
    if (painter->pen().style() == Qt::NoPen || painter->pen().color().alpha() == 0) {
        return;
    }
    applyDefaultAntialiasingHint(painter);
    if (!ThickLinePainter::draw(painter, lines)) {
        QCPCurve::drawCurveLine(painter, lines);
    }
}

void FastLineCurve::drawScatterPlot(QCPPainter* painter, const QVector<QPointF>& points,
                                    const QCPScatterStyle& style) const
{
    applyScattersAntialiasingHint(painter);
    m_markers.draw(painter, points, style, mPen);
}
