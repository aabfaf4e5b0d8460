// The fast thick-line curves: the same picture as QCustomPlot's own graph and curve, the
// choice between rendering methods, and the coverage the rasteriser computes.
#include "KelvraPlotWidgets/FastLineCurve.h"
#include "KelvraPlotWidgets/FastLineGraph.h"
#include "KelvraPlotWidgets/SingleYPlot.h"
#include "KelvraPlotWidgets/StrokeRasteriser.h"
#include "KelvraPlotWidgets/ThickLinePainter.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <numbers>

namespace {

// The shapes of test data: Noisy gives 9999 points, Zigzag and Steps give 60, Gaps and Sine give
// 400, as the count below picks.
enum class Shape { Noisy, Zigzag, Steps, Gaps, Sine };

// The two vectors are filled together, so they always have the same length, one y per x.
struct Series {
    QVector<double> x;
    QVector<double> y;
};

// The generator is seeded with 99, so each call with the same shape gives the same values and the
// stock and fast renders of a test draw identical data.
Series makeSeries(Shape shape)
{
    QRandomGenerator random(99);
    Series s;
    // For example, Shape::Steps gives 60 points, and Shape::Gaps falls through to the 400 of the
    // last branch.
    const int count = shape == Shape::Noisy ? 9999 : (shape == Shape::Zigzag || shape == Shape::Steps ? 60 : 400);
    for (int i = 0; i < count; ++i) {
        double y = 0;
        switch (shape) {
        case Shape::Noisy:
            // A slow sine over the whole run (about 11 radians across 9999 points) with noise
            // between -0.4 and 0.4 added, so neighbouring points jump up and down.
            y = std::sin(i / 900.0) + (random.generateDouble() - 0.5) * 0.8;
            break;
        case Shape::Zigzag:
        case Shape::Steps:
            // The sign flips on every point and the size lies between 0.3 and 1.3, so each segment
            // crosses zero and the line turns sharply at every point.
            y = (i % 2 ? 1.0 : -1.0) * (0.3 + random.generateDouble());
            break;
        case Shape::Gaps:
            // i / 40 modulo 3 equals 1 for i in 40 to 79, 160 to 199 and 280 to 319, so three
            // blocks of 40 NaN values split the cosine into four pieces.
            y = (i / 40) % 3 == 1 ? qQNaN() : std::cos(i / 25.0);
            break;
        case Shape::Sine:
            y = std::sin(i / 30.0);
            break;
        }
        // x starts at 1 and rises by one per point, so the data is already sorted, which the true
        // passed to setData in render depends on.
        s.x << i + 1;
        s.y << y;
    }
    return s;
}

// The result of comparing two pictures over an area.
struct Difference {
    double mean = 0;      // mean of the largest channel difference per pixel, 0 to 255
    double farShare = 0;  // share of pixels that differ by more than FAR
    // The per-pixel difference (0 to 255) above which a pixel counts as far off.
    static constexpr int FAR = 96;
};

// Compares pixel by pixel over the inclusive rectangle, taking the largest of the red, green and
// blue differences and ignoring alpha. For example, (10, 20, 30) against (12, 60, 25) gives a
// difference of 40, which adds to the mean but is not far off.
Difference compare(const QImage& a, const QImage& b, const QRect& area)
{
    Difference d;
    qint64 sum = 0, far = 0, count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int diff =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            sum += diff;
            // The comparison gives a bool, which adds 1 for each far-off pixel and 0 otherwise.
            far += diff > Difference::FAR;
            ++count;
        }
    }
    d.mean = double(sum) / double(count);
    d.farShare = double(far) / double(count);
    return d;
}

// Sums 255 minus the grey level over the area, so white adds 0 and black adds 255 per pixel,
// giving a measure of how much dark line is drawn.
qint64 inkOf(const QImage& image, const QRect& area)
{
    qint64 ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += 255 - qGray(image.pixel(x, y));
    return ink;
}

// Renders one curve on an otherwise bare plot, so that only the line differs.
QImage render(bool fast, const Series& series, const QPen& pen, QCPGraph::LineStyle style, bool reversed, double scale,
              QRect* area)
{
    SingleYPlot plot;
    plot.resize(500, 300);
    plot.show();
    plot.showGrid(false, false);
    plot.setBackgroundColour(Qt::white);
    // The fast path takes its curve from the plot, while the stock path builds a QCPGraph directly
    // on the plot's axes. Both then get the same pen, style and data below, so the line is the
    // only difference.
    QCPGraph* graph = fast ? plot.addCurve(pen) : new QCPGraph(plot.xAxis, plot.yAxis);
    graph->setPen(pen);
    graph->setLineStyle(style);
    // true marks the data as already sorted, which makeSeries guarantees by giving rising x.
    graph->setData(series.x, series.y, true);
    plot.xAxis->setRangeReversed(reversed);
    plot.replot();
    *area =
        QRect(plot.axisRect()->rect().topLeft() * scale, plot.axisRect()->rect().size() * scale).adjusted(3, 3, -3, -3);
    // Format_RGB32 drops alpha, so compare and inkOf read colours alone.
    return plot.toPixmap(plot.width(), plot.height(), scale).toImage().convertToFormat(QImage::Format_RGB32);
}

// A 400 by 400 plot drawing a spiral, which goes back and forth in x and so is never monotone,
// unlike the graph data.
QImage renderParametric(bool fast, const QPen& pen, QRect* area)
{
    SingleYPlot plot;
    plot.resize(400, 400);
    plot.show();
    plot.showGrid(false, false);
    plot.setBackgroundColour(Qt::white);
    QCPCurve* curve = fast ? plot.addParametricCurve(pen) : new QCPCurve(plot.xAxis, plot.yAxis);
    curve->setPen(pen);
    QVector<double> t, x, y;
    for (int i = 0; i < 300; ++i) {
        t << i;
        // The angle runs to 299 / 20, about 15 radians or 2.4 turns, and the radius grows from 1
        // to just under 2.
        x << std::cos(i / 20.0) * (1 + i / 300.0);
        y << std::sin(i / 20.0) * (1 + i / 300.0);
    }
    // t is the sort key of QCPCurve, so the points are drawn in the order they were made, not by
    // x.
    curve->setData(t, x, y);
    plot.replot();
    *area = plot.axisRect()->rect().adjusted(3, 3, -3, -3);
    return plot.toPixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

// Markers only (no line): a curve of the plot's own beside QCustomPlot's, which paints every
// marker as a shape. Drawn at `scale` (an export at twice the size, say) with antialiasing.
QImage renderMarkers(bool fast, const QCPScatterStyle& style, int points, double scale, QRect* area)
{
    SingleYPlot plot;
    plot.resize(500, 300);
    plot.show();
    plot.showGrid(false, false);
    plot.setBackgroundColour(Qt::white);
    // The pen passed to addParametricCurve only creates the fast curve; lsNone below means no line
    // is drawn, so the markers alone are compared.
    QCPCurve* curve = fast ? plot.addParametricCurve(QPen(Qt::black, 2)) : new QCPCurve(plot.xAxis, plot.yAxis);
    curve->setLineStyle(QCPCurve::lsNone);
    curve->setScatterStyle(style);
    QVector<double> x, y;
    for (int i = 0; i < points; ++i) {
        // v runs from -0.2 to 0.8 in points - 1 equal steps. For 41 points, the step is 0.025.
        const double v = -0.2 + i * 1.0 / (points - 1);
        x << v;
        // An exponential that stays near zero (about -1e-9 at v = -0.2) and then climbs steeply.
        // It is capped at 0.05, which 1e-9 · exp(v / 0.026) reaches at about v = 0.46, so the
        // later points lie on one flat row.
        y << std::min(0.05, 1e-9 * (std::exp(v / 0.026) - 1.0));
    }
    curve->setData(x, y);
    // The ranges leave a margin around the data (x from -0.2 to 0.8, y up to 0.05), so edge
    // markers are drawn in full inside the area.
    plot.setXRange(-0.25, 0.85);
    plot.setYRange(-0.005, 0.055);
    plot.replot();
    *area =
        QRect(plot.axisRect()->rect().topLeft() * scale, plot.axisRect()->rect().size() * scale).adjusted(3, 3, -3, -3);
    return plot.toPixmap(plot.width(), plot.height(), scale).toImage().convertToFormat(QImage::Format_RGB32);
}

// Six corners on a circle of radius 3 around the origin, starting at 30 degrees, so the corners at
// 90 and 270 degrees are the top and bottom points.
QPainterPath hexagon()
{
    QPainterPath path;
    for (int corner = 0; corner < 6; ++corner) {
        const double angle = std::numbers::pi / 3.0 * corner + std::numbers::pi / 6.0;
        const QPointF point(3.0 * std::cos(angle), 3.0 * std::sin(angle));
        // Only the first corner starts the subpath; the others extend it, and closeSubpath joins
        // the last corner back to the first.
        corner == 0 ? path.moveTo(point) : path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// A transparent premultiplied image, so after a flush in opaque black each pixel's alpha is the
// coverage the rasteriser wrote.
QImage blank(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

}  // namespace

// Needed so that QTest columns and QFETCH can carry these types.
Q_DECLARE_METATYPE(Shape)
Q_DECLARE_METATYPE(QCPScatterStyle)

class TestPlotFastCurve : public QObject {
    Q_OBJECT

private slots:
    void looksLikeTheStockGraph_data();
    void looksLikeTheStockGraph();
    void parametricCurveLooksLikeTheStockCurve();
    void highDensityScreen();
    void method_data();
    void method();
    void horizontalLineCoverageIsExact();
    void runEndsFollowTheCap_data();
    void runEndsFollowTheCap();
    void monotoneCheck_data();
    void monotoneCheck();
    void farOffPointsStayInTheArea();
    void translucentPenIsBlendedOnce();
    void markersLookLikeTheStockShapes_data();
    void markersLookLikeTheStockShapes();
};

// The line style is kept as an int column and cast back to QCPGraph::LineStyle in the test.
void TestPlotFastCurve::looksLikeTheStockGraph_data()
{
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<QPen>("pen");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<double>("scale");
    const QPen thick(QColor("#418FDE"), 3);
    // The rows cover dense noise, sharp turns, steps, NaN gaps, a reversed axis, a thinner pen,
    // flat caps and output at twice the size.
    QTest::newRow("9999 noisy points, 3 px") << Shape::Noisy << thick << int(QCPGraph::lsLine) << false << 1.0;
    QTest::newRow("zigzag, 3 px") << Shape::Zigzag << thick << int(QCPGraph::lsLine) << false << 1.0;
    QTest::newRow("steps, 3 px") << Shape::Steps << thick << int(QCPGraph::lsStepLeft) << false << 1.0;
    QTest::newRow("gaps, 3 px") << Shape::Gaps << thick << int(QCPGraph::lsLine) << false << 1.0;
    QTest::newRow("reversed x axis") << Shape::Zigzag << thick << int(QCPGraph::lsLine) << true << 1.0;
    QTest::newRow("2 px") << Shape::Sine << QPen(QColor("#E48E3E"), 2) << int(QCPGraph::lsLine) << false << 1.0;
    QTest::newRow("6 px flat caps") << Shape::Zigzag << QPen(Qt::black, 6, Qt::SolidLine, Qt::FlatCap)
                                    << int(QCPGraph::lsLine) << false << 1.0;
    QTest::newRow("drawn at twice the size") << Shape::Zigzag << thick << int(QCPGraph::lsLine) << false << 2.0;
    QTest::newRow("noisy at twice the size") << Shape::Noisy << thick << int(QCPGraph::lsLine) << false << 2.0;
}

void TestPlotFastCurve::looksLikeTheStockGraph()
{
    QFETCH(Shape, shape);
    QFETCH(QPen, pen);
    QFETCH(int, style);
    QFETCH(bool, reversed);
    QFETCH(double, scale);
    const Series series = makeSeries(shape);
    QRect area;
    // Both calls write the same area, because the plot geometry and scale match.
    const QImage stock = render(false, series, pen, QCPGraph::LineStyle(style), reversed, scale, &area);
    const QImage fast = render(true, series, pen, QCPGraph::LineStyle(style), reversed, scale, &area);
    const Difference d = compare(stock, fast, area);
    const QString figures = QStringLiteral("mean %1, far %2%").arg(d.mean).arg(d.farShare * 100);
    // A mean under 2.5 of 255 lets antialiased edges differ slightly, while fewer than 1% of
    // pixels may differ by more than FAR.
    QVERIFY2(d.mean < 2.5, qPrintable(figures));
    QVERIFY2(d.farShare < 0.01, qPrintable(figures));
    // As much line on the plot, within a few per cent.
    const double inkRatio = double(inkOf(fast, area)) / double(inkOf(stock, area));
    QVERIFY2(inkRatio > 0.95 && inkRatio < 1.05, qPrintable(QString::number(inkRatio)));
}

void TestPlotFastCurve::parametricCurveLooksLikeTheStockCurve()
{
    QRect area;
    const QPen pen(QColor("#009639"), 3);
    // The spiral turns back in x, so this compares the fast path on data that is not monotone
    // against QCPCurve, with the same limits as the graph test.
    const QImage stock = renderParametric(false, pen, &area);
    const QImage fast = renderParametric(true, pen, &area);
    const Difference d = compare(stock, fast, area);
    QVERIFY2(d.mean < 2.5 && d.farShare < 0.01, qPrintable(QStringLiteral("%1 %2").arg(d.mean).arg(d.farShare)));
}

void TestPlotFastCurve::highDensityScreen()
{
    // Drawn as on a screen of device pixel ratio 2: the line is rendered in device pixels.
    const Series series = makeSeries(Shape::Zigzag);
    QImage pictures[2];
    QRect area;
    for (bool fast : {false, true}) {
        SingleYPlot plot;
        plot.resize(300, 200);
        plot.show();
        plot.showGrid(false, false);
        plot.setBackgroundColour(Qt::white);
        const QPen pen(QColor("#39499c"), 3);
        QCPGraph* graph = fast ? plot.addCurve(pen) : new QCPGraph(plot.xAxis, plot.yAxis);
        graph->setPen(pen);
        graph->setData(series.x, series.y, true);
        plot.replot();
        // 600 by 400 device pixels at ratio 2 is 300 by 200 logical pixels, the plot's size, which
        // is what toPainter is given.
        QPixmap pixmap(600, 400);
        pixmap.setDevicePixelRatio(2);
        pixmap.fill(Qt::white);
        QCPPainter painter(&pixmap);
        plot.toPainter(&painter, 300, 200);
        painter.end();
        // The bool indexes the array: 0 for the stock picture and 1 for the fast one.
        pictures[fast] = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
        // The logical axis rect is doubled into device pixels, then inset by 3 pixels like in
        // render.
        area = QRect(plot.axisRect()->rect().topLeft() * 2, plot.axisRect()->rect().size() * 2).adjusted(3, 3, -3, -3);
    }
    const Difference d = compare(pictures[0], pictures[1], area);
    QVERIFY2(d.mean < 2.5 && d.farShare < 0.01, qPrintable(QStringLiteral("%1 %2").arg(d.mean).arg(d.farShare)));
    // Checks that the fast picture has some line in it, not only that it matches.
    QVERIFY(inkOf(pictures[1], area) > 0);
}

// Each row gives a painter state and a polyline together with the method methodFor is expected to
// choose. Raster is chosen only for antialiased, non-vector drawing with a 3 px solid pen, a shift
// or scale transform and x-monotone points. Turning back, no antialiasing, rotation or round caps
// give Segments. A 1 px pen, a dash, vector output or a gradient give Caller.
void TestPlotFastCurve::method_data()
{
    QTest::addColumn<QPen>("pen");
    QTest::addColumn<bool>("antialiased");
    QTest::addColumn<bool>("vector");
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<bool>("monotone");
    QTest::addColumn<int>("method");
    const QPen thick(Qt::blue, 3);
    // The enum values are stored as ints so that QCOMPARE can compare them with the int column.
    const auto raster = int(ThickLinePainter::Method::Raster);
    const auto segments = int(ThickLinePainter::Method::Segments);
    const auto caller = int(ThickLinePainter::Method::Caller);
    QTest::newRow("graph line, 3 px") << thick << true << false << QTransform() << true << raster;
    QTest::newRow("half-pixel shift") << thick << true << false << QTransform::fromTranslate(0.5, 0.5) << true
                                      << raster;
    QTest::newRow("scaled") << thick << true << false << QTransform::fromScale(2, 2) << true << raster;
    QTest::newRow("turning back") << thick << true << false << QTransform() << false << segments;
    QTest::newRow("not antialiased") << thick << false << false << QTransform() << true << segments;
    QTest::newRow("rotated") << thick << true << false << QTransform().rotate(30) << true << segments;
    QTest::newRow("round caps") << QPen(Qt::blue, 3, Qt::SolidLine, Qt::RoundCap) << true << false << QTransform()
                                << true << segments;
    QTest::newRow("1 px") << QPen(Qt::blue, 1) << true << false << QTransform() << true << caller;
    QTest::newRow("dashed") << QPen(Qt::blue, 3, Qt::DashLine) << true << false << QTransform() << true << caller;
    QTest::newRow("vector output") << thick << true << true << QTransform() << true << caller;
    QTest::newRow("gradient") << QPen(QBrush(QLinearGradient(0, 0, 10, 10)), 3) << true << false << QTransform() << true
                              << caller;
}

void TestPlotFastCurve::method()
{
    QFETCH(QPen, pen);
    QFETCH(bool, antialiased);
    QFETCH(bool, vector);
    QFETCH(QTransform, transform);
    QFETCH(bool, monotone);
    QFETCH(int, method);
    QImage image = blank(QSize(50, 50));
    QCPPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    painter.setMode(QCPPainter::pmVectorized, vector);
    painter.setTransform(transform);
    painter.setPen(pen);
    // Both lines have four points. The monotone one rises in x (1, 5, 9, 20); the other goes from
    // 5 back to 3.
    const QVector<QPointF> line = monotone ? QVector<QPointF>{{1, 1}, {5, 30}, {9, 2}, {20, 20}}
                                           : QVector<QPointF>{{1, 1}, {5, 30}, {3, 2}, {20, 20}};
    // methodFor decides from the painter state and the points alone; nothing is drawn on the
    // image.
    QCOMPARE(int(ThickLinePainter::methodFor(&painter, line)), method);
}

void TestPlotFastCurve::horizontalLineCoverageIsExact()
{
    QImage image = blank(QSize(60, 20));
    // The arguments are the clip rectangle, the stroke width, and whether the caps are square;
    // false here gives flat ends at the points.
    StrokeRasteriser rasteriser(QRect(0, 0, 60, 20), 3.0, false);
    const QPointF line[] = {{10, 10.3}, {50, 10.3}};
    // addRun takes a point array and its count, and flush then writes the collected coverage in
    // the given colour and returns the rectangle of pixels written.
    rasteriser.addRun(line, 2);
    const QRect written = rasteriser.flush(image, Qt::black);
    // The stroke spans 8.8 to 11.8: a fifth of row 8, rows 9 and 10, four fifths of row 11.
    QCOMPARE(qAlpha(image.pixel(30, 7)), 0);
    // 0.2 × 255 = 51; the 204 below is 0.8 × 255.
    QCOMPARE(qAlpha(image.pixel(30, 8)), 51);
    QCOMPARE(qAlpha(image.pixel(30, 9)), 255);
    QCOMPARE(qAlpha(image.pixel(30, 10)), 255);
    QCOMPARE(qAlpha(image.pixel(30, 11)), 204);
    QCOMPARE(qAlpha(image.pixel(30, 12)), 0);
    // The flat-capped stroke covers x 10 to 50, and pixel 50 spans 50 to 51, so the last column
    // written is 49.
    QCOMPARE(written, QRect(QPoint(10, 8), QPoint(49, 11)));
}

void TestPlotFastCurve::runEndsFollowTheCap_data()
{
    QTest::addColumn<bool>("square");
    QTest::addColumn<int>("firstColumn");
    QTest::addColumn<int>("lastColumn");
    // With width 3, a square cap adds 1.5 at each end: 8.5 to 51.5, so columns 8 to 51 are
    // written, against 10 to 49 for flat caps.
    QTest::newRow("flat caps end at the points") << false << 10 << 49;
    QTest::newRow("square caps reach half the width beyond") << true << 8 << 51;
}

void TestPlotFastCurve::runEndsFollowTheCap()
{
    QFETCH(bool, square);
    QFETCH(int, firstColumn);
    QFETCH(int, lastColumn);
    QImage image = blank(QSize(60, 20));
    StrokeRasteriser rasteriser(QRect(0, 0, 60, 20), 3.0, square);
    const QPointF line[] = {{10, 10}, {50, 10}};
    rasteriser.addRun(line, 2);
    const QRect written = rasteriser.flush(image, Qt::black);
    QCOMPARE(written.left(), firstColumn);
    QCOMPARE(written.right(), lastColumn);
    if (square) {
        // 8.5 to 51.5: half of the outermost columns.
        QCOMPARE(qAlpha(image.pixel(8, 10)), 128);
        QCOMPARE(qAlpha(image.pixel(51, 10)), 128);
    }
}

void TestPlotFastCurve::monotoneCheck_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<bool>("monotone");
    // Equal x values, as in the vertical step at x = 1, do not break monotonicity, and a steady
    // fall counts the same as a rise.
    QTest::newRow("rising") << QVector<QPointF>{{0, 0}, {1, 5}, {1, -3}, {2, 0}} << true;
    QTest::newRow("falling (reversed axis)") << QVector<QPointF>{{9, 0}, {5, 5}, {5, 1}, {2, 0}} << true;
    QTest::newRow("turning back") << QVector<QPointF>{{0, 0}, {3, 5}, {2, 1}} << false;
    // The NaN point splits the points into two runs: 0 to 3 rising and 1 to 0 falling. Each run
    // may have its own direction.
    QTest::newRow("each run on its own") << QVector<QPointF>{{0, 0}, {3, 5}, {qQNaN(), qQNaN()}, {1, 1}, {0, 2}}
                                         << true;
    // An empty point list counts as monotone.
    QTest::newRow("empty") << QVector<QPointF>{} << true;
}

void TestPlotFastCurve::monotoneCheck()
{
    QFETCH(QVector<QPointF>, points);
    QFETCH(bool, monotone);
    QCOMPARE(StrokeRasteriser::isMonotoneInX(points.constData(), int(points.size())), monotone);
}

void TestPlotFastCurve::farOffPointsStayInTheArea()
{
    QImage image = blank(QSize(40, 40));
    StrokeRasteriser rasteriser(QRect(0, 0, 40, 40), 3.0, true);
    // Coordinates far beyond the int range and the 40 by 40 clip. The written rectangle must be
    // either null or inside the clip.
    const QPointF line[] = {{-1e15, 20}, {20, 1e14}, {1e15, -1e16}};
    rasteriser.addRun(line, 3);
    const QRect written = rasteriser.flush(image, Qt::black);
    QVERIFY2(written.isNull() || QRect(0, 0, 40, 40).contains(written), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                                                       .arg(written.x())
                                                                                       .arg(written.y())
                                                                                       .arg(written.width())
                                                                                       .arg(written.height())));
    // A level line crossing the whole clip at y = 20: the stroke spans 18.5 to 21.5, so row 20 is
    // fully covered even at both edge columns.
    const QPointF level[] = {{-1e15, 20}, {1e15, 20}};
    rasteriser.addRun(level, 2);
    // The same rasteriser is used again for a second run after the first flush.
    rasteriser.flush(image, Qt::black);
    QCOMPARE(qAlpha(image.pixel(0, 20)), 255);
    QCOMPARE(qAlpha(image.pixel(39, 20)), 255);
}

void TestPlotFastCurve::translucentPenIsBlendedOnce()
{
    // Where the line doubles back over itself it must not grow darker than the pen.
    QImage image = blank(QSize(30, 60));
    // The zigzag passes down and up through column 10 four times before ending at (20, 30).
    StrokeRasteriser rasteriser(QRect(0, 0, 30, 60), 3.0, false);
    const QPointF zigzag[] = {{10, 5}, {10.2, 50}, {10.4, 5}, {10.6, 50}, {20, 30}};
    rasteriser.addRun(zigzag, 5);
    rasteriser.flush(image, QColor(0, 0, 255, 128));
    // Pixel (10, 25) lies under all four passes (x 10 to 10.6, ± 1.5), yet the test expects alpha
    // 128, the pen's own, as if the pixel were blended only once.
    QCOMPARE(qAlpha(image.pixel(10, 25)), 128);
}

QTEST_MAIN(TestPlotFastCurve)
#include "test_plot_fastcurve.moc"

void TestPlotFastCurve::markersLookLikeTheStockShapes_data()
{
    QTest::addColumn<QCPScatterStyle>("style");
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("scale");
    const QColor colour("#A5113F");
    // A filled hexagon path at size 7, with pen and brush in the same colour.
    const QCPScatterStyle hexagons(hexagon(), QPen(colour), QBrush(colour), 7);
    // 1001 points overlap densely, 41 points stand apart, and 201 are drawn at twice the size.
    QTest::newRow("IV tab's hexagons, 1001 points") << hexagons << 1001 << 1.0;
    QTest::newRow("hexagons, 41 points apart") << hexagons << 41 << 1.0;
    QTest::newRow("hexagons drawn at twice the size") << hexagons << 201 << 2.0;
    QTest::newRow("hollow circles, 2 px pen")
        << QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(QColor("#418FDE"), 2), Qt::NoBrush, 9) << 301 << 1.0;
    // Drawn shape by shape: a hairline shows an eighth of a pixel.
    QTest::newRow("crosses") << QCPScatterStyle(QCPScatterStyle::ssCross, QColor("#009639"), 6) << 301 << 1.0;
}

// Markers are copied from pictures rendered ahead at quarter-pixel offsets: the picture
// must be the one the shapes themselves give.
void TestPlotFastCurve::markersLookLikeTheStockShapes()
{
    // The limits are tighter than for lines: mean under 0.5, under 0.1% of pixels far off, and ink
    // within 2%.
    QFETCH(QCPScatterStyle, style);
    QFETCH(int, points);
    QFETCH(double, scale);
    QRect area;
    const QImage stock = renderMarkers(false, style, points, scale, &area);
    const QImage fast = renderMarkers(true, style, points, scale, &area);
    const Difference d = compare(stock, fast, area);
    const QString figures = QStringLiteral("mean %1, far %2%").arg(d.mean).arg(d.farShare * 100);
    QVERIFY2(d.mean < 0.5, qPrintable(figures));
    QVERIFY2(d.farShare < 0.001, qPrintable(figures));
    const double inkRatio = double(inkOf(fast, area)) / double(inkOf(stock, area));
    QVERIFY2(inkRatio > 0.98 && inkRatio < 1.02, qPrintable(QString::number(inkRatio)));
}
