/*
 * Draws a QCPGraph's line through ThickLinePainter, or QCPGraph's own drawing when that returns
 * false; an absent or fully transparent pen draws nothing.
 */
#include "KelvraPlotWidgets/FastLineGraph.h"

#include "KelvraPlotWidgets/ThickLinePainter.h"

FastLineGraph::FastLineGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {}

void FastLineGraph::drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const
{
    if (painter->pen().style() == Qt::NoPen || painter->pen().color().alpha() == 0) {
        return;
    }
    applyDefaultAntialiasingHint(painter);
    if (!ThickLinePainter::draw(painter, lines)) {
        QCPGraph::drawLinePlot(painter, lines);
    }
}
