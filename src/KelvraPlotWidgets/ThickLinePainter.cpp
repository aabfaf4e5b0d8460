/*
 * Chooses how a plottable's wide line is drawn and draws it. methodFor checks the pen, the
 * painter's modes and transform, and whether x ever turns back; it returns Caller, Segments or
 * Raster. draw maps Caller to false, so the caller strokes the line itself. It takes the raster
 * path when offered and falls back to separate segments when drawRaster declines. drawRaster maps
 * the points to device pixels and bounds and clips the area they cover. It rasterises each finite
 * run into a per-thread scratch image, blends the written rectangle in once, then clears that
 * rectangle for the next use.
 */
#include "KelvraPlotWidgets/ThickLinePainter.h"

#include "KelvraPlotWidgets/StrokeRasteriser.h"

#include <QLineF>
#include <QLoggingCategory>
#include <QTransform>
#include <qcustomplot.h>

#include <cmath>
#include <cstring>

Q_LOGGING_CATEGORY(lcThickLine, "KelvraPlotWidgets.ThickLinePainter")

namespace {

// Pens up to this width (device pixels) are quick for QPainter to stroke as they are.
constexpr double THIN_PEN = 1.5;
// Larger areas than this (device pixels) are left to QPainter rather than buffered.
constexpr qint64 MAX_AREA_PIXELS = 4096LL * 3072;

bool isFinite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

bool isIntegral(double value)
{
    return std::abs(value - std::round(value)) < 1e-9;
}

// The line is rendered in device pixels, which needs a transform without rotation or shear.
bool isPixelAligned(const QTransform& t)
{
    // m11 > 0 rules out mirrored axes, and equal m11 and m22 let one number turn the pen width
    // into device pixels: a width of 3 at scale 2 becomes 6 in both directions.
    return t.type() <= QTransform::TxScale && t.m11() > 0 && qFuzzyCompare(t.m11(), t.m22());
}

// Working image reused between curves and replots; cleared again where it was drawn on.
QImage& scratchImage(const QSize& atLeast)
{
    // Each thread keeps its own buffer, which only grows; a new buffer starts transparent, and
    // clearRect restores transparency after each use.
    thread_local QImage scratch;
    if (scratch.width() < atLeast.width() || scratch.height() < atLeast.height()) {
        const QSize size = scratch.size().expandedTo(atLeast);
        scratch = QImage(size, QImage::Format_ARGB32_Premultiplied);
        scratch.fill(Qt::transparent);
    }
    return scratch;
}

void clearRect(QImage& image, const QRect& rect)
{
    for (int row = rect.top(); row <= rect.bottom(); ++row) {
        // Format_ARGB32_Premultiplied stores 4 bytes per pixel, so the row is entered at left × 4.
        uchar* line = image.scanLine(row) + static_cast<qsizetype>(rect.left()) * 4;
        std::memset(line, 0, static_cast<size_t>(rect.width()) * 4);
    }
}

}  // namespace

ThickLinePainter::Method ThickLinePainter::methodFor(const QCPPainter* painter, const QVector<QPointF>& lines)
{
    const QPen pen = painter->pen();
    if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern) {
        return Method::Caller;
    }
    if (painter->modes().testFlag(QCPPainter::pmVectorized)) {
        return Method::Caller;
    }
    // drawRaster scales the width by the transform, which a cosmetic pen does not follow, so a
    // wide cosmetic pen is drawn as segments.
    if (pen.isCosmetic()) {
        return pen.widthF() > THIN_PEN ? Method::Segments : Method::Caller;
    }
    const QTransform t = painter->deviceTransform();
    // The square root of the determinant is the mean of the two axis scales: a pen of width 1 at
    // scale 2 is 2 device pixels, above THIN_PEN.
    const double scale = std::sqrt(std::abs(t.determinant()));
    if (pen.widthF() * scale <= THIN_PEN) {
        return Method::Caller;
    }
    // The rasteriser writes graded coverage, which suits only antialiased painting.
    if (!painter->testRenderHint(QPainter::Antialiasing)) {
        return Method::Segments;
    }
    if (!isPixelAligned(t)) {
        return Method::Segments;
    }
    // The rasteriser makes square or flat ends only.
    if (pen.capStyle() == Qt::RoundCap) {
        return Method::Segments;
    }
    if (!StrokeRasteriser::isMonotoneInX(lines.constData(), static_cast<int>(lines.size()))) {
        return Method::Segments;
    }
    return Method::Raster;
}

bool ThickLinePainter::draw(QCPPainter* painter, const QVector<QPointF>& lines)
{
    switch (methodFor(painter, lines)) {
    case Method::Caller:
        return false;
    case Method::Raster:
        // drawRaster declines when the device offset is not whole pixels or the area exceeds
        // MAX_AREA_PIXELS.
        if (drawRaster(painter, lines)) {
            return true;
        }
        drawSegments(painter, lines);
        return true;
    case Method::Segments:
        drawSegments(painter, lines);
        return true;
    }
    return false;
}

bool ThickLinePainter::drawRaster(QCPPainter* painter, const QVector<QPointF>& lines)
{
    const QTransform toDevice = painter->deviceTransform();
    // Clearing the world transform inside save/restore leaves only the device part (pixel ratio
    // and offset), which the image must match pixel for pixel.
    painter->save();
    painter->setWorldTransform(QTransform());
    const QTransform deviceOnly = painter->deviceTransform();
    painter->restore();
    if (!isPixelAligned(deviceOnly) || !isIntegral(deviceOnly.dx()) || !isIntegral(deviceOnly.dy())) {
        return false;
    }

    const QPen pen = painter->pen();
    const double width = pen.widthF() * toDevice.m11();
    QVector<QPointF> points(lines.size());
    bool anyFinite = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QPointF& p = lines.at(i);
        // Non-finite points are kept unmapped so that the loop below still splits runs at them.
        points[i] = isFinite(p) ? toDevice.map(p) : p;
        if (!isFinite(p)) {
            continue;
        }
        const QPointF& q = points[i];
        if (!anyFinite) {
            left = right = q.x();
            top = bottom = q.y();
            anyFinite = true;
        } else {
            left = std::min(left, q.x());
            right = std::max(right, q.x());
            top = std::min(top, q.y());
            bottom = std::max(bottom, q.y());
        }
    }
    if (!anyFinite) {
        return true;
    }
    // Covers half the width on each side, square caps and bevels, plus one pixel for partly
    // covered edges.
    const double margin = width + 1.0;
    QRectF bounds = QRectF(QPointF(left, top), QPointF(right, bottom)).adjusted(-margin, -margin, margin, margin);
    if (painter->hasClipping()) {
        bounds &= toDevice.mapRect(painter->clipBoundingRect());
    }
    if (const QPaintDevice* device = painter->device()) {
        bounds &= toDevice.mapRect(QRectF(0, 0, device->width(), device->height()));
    }
    const QRect area = bounds.toAlignedRect();
    if (area.isEmpty()) {
        return true;
    }
    if (static_cast<qint64>(area.width()) * area.height() > MAX_AREA_PIXELS) {
        qCDebug(lcThickLine) << "area too large for the buffer:" << area;
        return false;
    }

    StrokeRasteriser rasteriser(area, width, pen.capStyle() == Qt::SquareCap);
    QImage& image = scratchImage(area.size());
    QRect written;
    qsizetype runStart = 0;
    // Running to i == size ends the last run as if a non-finite point followed. Runs of fewer than
    // 2 points are skipped. Each run is flushed on its own, and storeMax keeps the larger coverage
    // where runs overlap.
    for (qsizetype i = 0; i <= points.size(); ++i) {
        if (i < points.size() && isFinite(points.at(i))) {
            continue;
        }
        if (i - runStart >= 2) {
            rasteriser.addRun(points.constData() + runStart, static_cast<int>(i - runStart));
            written |= rasteriser.flush(image, pen.color());
        }
        runStart = i + 1;
    }
    if (written.isEmpty()) {
        return true;
    }

    const double dpr = deviceOnly.m11();
    painter->save();
    painter->setWorldTransform(QTransform());
    image.setDevicePixelRatio(dpr);
    // area is in device pixels and includes the device offset, which is removed. Dividing by dpr
    // gives logical units: device pixel 100 at dpr 2 is drawn at 50.
    const QPoint target = area.topLeft() + written.topLeft() - QPoint(qRound(deviceOnly.dx()), qRound(deviceOnly.dy()));
    painter->drawImage(QPointF(target.x() / dpr, target.y() / dpr), image, QRectF(written));
    painter->restore();
    // The buffer is shared, so its ratio is reset and only the written rectangle is cleared.
    image.setDevicePixelRatio(1.0);
    clearRect(image, written);
    return true;
}

void ThickLinePainter::drawSegments(QCPPainter* painter, const QVector<QPointF>& lines)
{
    QVector<QLineF> segments;
    segments.reserve(lines.size());
    // A segment is drawn only between two finite neighbours, so NaN points split the line.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (isFinite(lines.at(i - 1)) && isFinite(lines.at(i))) {
            segments.append(QLineF(lines.at(i - 1), lines.at(i)));
        }
    }
    if (!segments.isEmpty()) {
        painter->drawLines(segments);
    }
}
