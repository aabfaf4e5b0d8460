#pragma once

#include <QPointF>
#include <QVector>

class QCPPainter;

// Draws a plottable's line with the painter's current pen, fast when the pen is wide.
//
// QPainter strokes a wide polyline as one path, which for thousands of jagged points takes
// the better part of a second. Here a line whose x never turns back is rendered by
// StrokeRasteriser into an image and blended in once; any other line is drawn as separate
// segments in one call. Both keep the look of the stroked polyline (bevel joins, the pen's
// square or flat caps) within a fraction of a pixel. Thin pens and vector output (PDF, SVG)
// are left to the caller, which strokes them as usual.
class ThickLinePainter {
public:
    enum class Method { Caller, Raster, Segments };

    // Returns false when the caller should draw the line itself. NaN points split the line.
    static bool draw(QCPPainter* painter, const QVector<QPointF>& lines);

    // How draw() would render the line with the painter in its current state.
    static Method methodFor(const QCPPainter* painter, const QVector<QPointF>& lines);

private:
    static bool drawRaster(QCPPainter* painter, const QVector<QPointF>& lines);
    static void drawSegments(QCPPainter* painter, const QVector<QPointF>& lines);
};
