/*
 * Draws scatter markers by stamping cached pictures of one marker instead of painting each shape.
 * draw first checks for a raster painter whose transform is only a translation and one equal
 * positive scale, outside vectorised mode, and for a shape with an area; in any other case every
 * point gets the usual drawShape. On the picture path a Key collects everything that changes the
 * rendered pixels, and a changed key clears the cache. Each point is mapped to device pixels and
 * the picture for its quarter-pixel phase is stamped there; sprite renders that picture on first
 * use.
 */
#include "KelvraPlotWidgets/MarkerSprites.h"

#include <QPainter>

#include <cmath>

void MarkerSprites::draw(QCPPainter* painter, const QVector<QPointF>& points, const QCPScatterStyle& style,
                         const QPen& pen)
{
    const QTransform device = painter->deviceTransform();
    // Pictures are in device pixels, so resetTransform plus whole-pixel offsets can only replace a
    // transform of translation and one equal positive scale; rotation, shear, mirroring, unequal
    // scale, vector painters and other engines draw shapes instead.
    const bool plainRaster =
        painter->paintEngine() != nullptr && painter->paintEngine()->type() == QPaintEngine::Raster &&
        !painter->modes().testFlag(QCPPainter::pmVectorized) && device.type() <= QTransform::TxScale &&
        qFuzzyCompare(device.m11(), device.m22()) && device.m11() > 0;
    // Shapes with an area (a path, or an outline such as a circle or square): hairline
    // strokes (crosses, plus signs, stars) show an eighth of a pixel's shift, so they and
    // pixmap markers go the usual way.
    const QCPScatterStyle::ScatterShape shape = style.shape();
    const bool areaShape = shape == QCPScatterStyle::ssCustom || shape == QCPScatterStyle::ssCircle ||
                           shape == QCPScatterStyle::ssDisc || shape == QCPScatterStyle::ssSquare ||
                           shape == QCPScatterStyle::ssDiamond || shape == QCPScatterStyle::ssTriangle ||
                           shape == QCPScatterStyle::ssTriangleInverted;
    if (!plainRaster || !areaShape) {
        style.applyTo(painter, pen);
        for (const QPointF& point : points) {
            if (!std::isnan(point.x()) && !std::isnan(point.y())) {
                style.drawShape(painter, point);
            }
        }
        return;
    }
    const double scale = device.m11();
    const QPen usedPen = style.isPenDefined() ? style.pen() : pen;
    // A brush with no style counts as colour 0, so its unused colour does not force a re-render.
    const Key key{usedPen.color().rgba(),
                  usedPen.widthF(),
                  style.brush().style() == Qt::NoBrush ? 0 : style.brush().color().rgba(),
                  style.size(),
                  static_cast<int>(style.shape()),
                  style.customPath(),
                  scale,
                  painter->antialiasing(),
                  painter->modes().testFlag(QCPPainter::pmNonCosmetic)};
    // The empty check also covers the first call, when the default key might equal the new one.
    // Example of m_half: size 10, pen 1, scale 2 gives ceil((5 + 1 + 2) * 2) = 16, so each picture
    // is 33 × 33.
    if (!(key == m_key) || m_sprites.isEmpty()) {
        m_key = key;
        // All sixteen pictures are made null together; each is rendered again only when a point
        // needs its phase.
        m_sprites = QVector<QImage>(PHASES * PHASES);
        // Room for the shape, its pen and the antialiased edge, and one pixel of offset.
        m_half = static_cast<int>(std::ceil((style.size() / 2.0 + usedPen.widthF() + 2.0) * scale));
    }
    painter->save();
    // Points are mapped by hand with the saved device transform, so drawing here is in raw device
    // pixels; restore puts the transform back.
    painter->resetTransform();
    for (const QPointF& point : points) {
        if (std::isnan(point.x()) || std::isnan(point.y())) {
            continue;
        }
        const QPointF at = device.map(point);
        // The nearest quarter pixel: whole pixels, and the phase within one.
        const double quarterX = std::round(at.x() * PHASES);
        const double quarterY = std::round(at.y() * PHASES);
        const double wholeX = std::floor(quarterX / PHASES);
        const double wholeY = std::floor(quarterY / PHASES);
        const int phaseX = static_cast<int>(quarterX - wholeX * PHASES);
        const int phaseY = static_cast<int>(quarterY - wholeY * PHASES);
        // The shape's centre sits at m_half plus the phase inside the picture, so stamping at
        // whole minus m_half puts it on the rounded point.
        painter->drawImage(QPointF(wholeX - m_half, wholeY - m_half), sprite(phaseX, phaseY, style, usedPen, scale));
    }
    painter->restore();
}

const QImage& MarkerSprites::sprite(int phaseX, int phaseY, const QCPScatterStyle& style, const QPen& pen, double scale)
{
    QImage& image = m_sprites[phaseY * PHASES + phaseX];
    if (!image.isNull()) {
        return image;
    }
    // An odd side leaves m_half pixels on each side of the centre pixel.
    const int side = 2 * m_half + 1;
    image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QCPPainter painter(&image);
    // The target painter's cosmetic mode and antialiasing are copied so the picture matches what
    // drawShape would draw there.
    painter.setMode(QCPPainter::pmNonCosmetic, m_key.nonCosmetic);
    painter.setRenderHint(QPainter::Antialiasing, m_key.antialiased);
    // The phase is applied before the scale, so it is in device pixels while the shape is drawn at
    // the origin in logical units.
    painter.translate(m_half + static_cast<double>(phaseX) / PHASES, m_half + static_cast<double>(phaseY) / PHASES);
    painter.scale(scale, scale);
    style.applyTo(&painter, pen);
    style.drawShape(&painter, QPointF(0, 0));
    return image;
}
