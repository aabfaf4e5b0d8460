#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>

#include <vector>

// Antialiased rendering of a wide polyline whose x never turns back (a graph's line: keys
// only grow, or only shrink), at a small fraction of the cost of stroking it as a path.
//
// A wide stroke of such a line meets every vertical line in at most one interval. The
// rasteriser samples a few vertical lines per pixel column, collects the interval each of
// them crosses (from the outlines of the segments' rectangles, the bevels at the joints and
// the caps), and turns the intervals into exact vertical coverage. Every pixel is written
// once per run of points, however often the line doubles back over it, so a jagged curve of
// thousands of points costs little more than its covered area.
//
// Coordinates are device pixels; pixel (i, j) covers [i, i + 1] x [j, j + 1].
class StrokeRasteriser {
public:
    static constexpr int SAMPLES_PER_PIXEL = 4;

    // `area` bounds the output (in device pixels); `width` is the pen width in device
    // pixels; square caps extend both ends of a run by half the width, flat caps do not.
    StrokeRasteriser(const QRect& area, double width, bool squareCaps);

    // Whether the points never turn back in x (NaN points, which split runs, are skipped).
    static bool isMonotoneInX(const QPointF* points, int count);

    // Adds the stroke of one unbroken run of finite points. The run must not turn back in x.
    void addRun(const QPointF* points, int count);

    // Writes the coverage collected since the last flush into `image` (premultiplied ARGB32,
    // at least `area`'s size, pixel (0, 0) at area's top-left) in `colour`, keeping a pixel's larger
    // coverage where it was covered before. Returns the rectangle written, in image pixels.
    QRect flush(QImage& image, const QColor& colour);

private:
    void addPolygonEdge(QPointF from, QPointF to);
    void fillColumn(int column, QImage& image, const QRgb* shades, QRect& written) const;

    QRect m_area;
    double m_halfWidth;
    bool m_squareCaps;
    // Per sample line: the top and bottom of the stroke's interval, relative to m_area.top().
    std::vector<float> m_top;
    std::vector<float> m_bottom;
    int m_firstSample;
    int m_lastSample;
};
