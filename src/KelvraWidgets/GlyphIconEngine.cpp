/*
 * Turns SVG glyph paths into tinted pixmaps. render converts logical size and device pixel ratio
 * into a device-pixel size. renderPixels looks that size up in QPixmapCache or draws it. The
 * QIconEngine overrides pick the colour by mode and call one of these two. Disabled mode uses the
 * dimmed colour, and no override looks at the icon state.
 */
#include "KelvraWidgets/GlyphIconEngine.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmapCache>
#include <QRectF>
#include <QSvgRenderer>

#include <cmath>

namespace {

// Keeps the glyph's own proportions inside the box it is given.
QRectF fittedRect(const QSizeF& source, const QSizeF& box)
{
    // With no view box, the glyph is stretched to the whole box.
    if (source.isEmpty()) {
        return QRectF(QPointF(0, 0), box);
    }
    const QSizeF fitted = source.scaled(box, Qt::KeepAspectRatio);
    // Centred on the spare axis. For example, a 24 × 12 source in a 48 × 48 box becomes 48 × 24 at
    // (0, 12).
    return QRectF(QPointF((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2), fitted);
}

QString cacheKey(const QStringList& paths, const QColor& colour, const QSize& pixels)
{
    // The key holds the paths, the colour as 8 hex ARGB digits and the pixel size. So each colour
    // and size is cached separately, and a dimmed icon never reuses the normal one.
    return QStringLiteral("glyph:%1:%2:%3x%4")
        .arg(paths.join(QLatin1Char('+')))
        .arg(colour.rgba(), 8, 16, QLatin1Char('0'))
        .arg(pixels.width())
        .arg(pixels.height());
}

}  // namespace

GlyphIconEngine::GlyphIconEngine(QStringList paths, QColor colour) : m_paths(std::move(paths)), m_colour(colour) {}

QPixmap GlyphIconEngine::render(const QStringList& paths, const QColor& colour, const QSize& size, qreal dpr)
{
    // Rejects zero, negative and NaN ratios.
    if (!(dpr > 0)) {
        return {};
    }
    // Rounded up so the glyph is never short of pixels. For example, 15 logical pixels at ratio
    // 1.25 is 18.75, giving 19.
    const QSize pixels(static_cast<int>(std::ceil(size.width() * dpr)),
                       static_cast<int>(std::ceil(size.height() * dpr)));
    QPixmap drawn = renderPixels(paths, colour, pixels);
    drawn.setDevicePixelRatio(dpr);
    return drawn;
}

QPixmap GlyphIconEngine::renderPixels(const QStringList& paths, const QColor& colour, const QSize& pixels)
{
    // Either empty input gives a null pixmap, which paint then skips.
    if (paths.isEmpty() || pixels.isEmpty()) {
        return {};
    }
    const QString key = cacheKey(paths, colour, pixels);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) {
        return cached;
    }

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        for (const QString& path : paths) {
            QSvgRenderer renderer(path);
            // An unreadable SVG is skipped; the other glyphs are still drawn.
            if (!renderer.isValid()) {
                continue;
            }
            renderer.render(&painter, fittedRect(renderer.viewBoxF().size(), QSizeF(pixels)));
        }
        // Keep the glyphs' coverage, replace whatever colour they were drawn in.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), colour);
    }
    // The painter's scope has closed by here, so painting has ended before the image is converted
    // and cached.
    QPixmap result = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, result);
    return result;
}

QColor GlyphIconEngine::dimmed(const QColor& colour)
{
    QColor weaker = colour;
    // Alpha is scaled to 40%. For example, an opaque colour becomes alpha 0.4.
    weaker.setAlphaF(colour.alphaF() * 0.4f);
    return weaker;
}

QColor GlyphIconEngine::colourFor(QIcon::Mode mode) const
{
    return mode == QIcon::Disabled ? dimmed(m_colour) : m_colour;
}

void GlyphIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State /*state*/)
{
    // Without a paint device, the ratio falls back to 1.0.
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap drawn = render(m_paths, colourFor(mode), rect.size(), dpr);
    if (!drawn.isNull()) {
        // The pixmap carries its ratio, so it fills the logical rect at full device resolution.
        painter->drawPixmap(rect, drawn);
    }
}

QSize GlyphIconEngine::actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/)
{
    // Vector glyphs can be drawn at any size, so every requested size is reported as available.
    return size;
}

QPixmap GlyphIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/)
{
    // Always drawn at ratio 1; scaledPixmap serves other ratios.
    return render(m_paths, colourFor(mode), size, 1.0);
}

QPixmap GlyphIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/, qreal scale)
{
    // QIcon hands over the size in device pixels, already multiplied by the scale.
    QPixmap drawn = renderPixels(m_paths, colourFor(mode), size);
    // A non-positive scale falls back to ratio 1.
    drawn.setDevicePixelRatio(scale > 0 ? scale : 1.0);
    return drawn;
}

QIconEngine* GlyphIconEngine::clone() const
{
    // The copy shares the same paths and colour.
    return new GlyphIconEngine(m_paths, m_colour);
}

QString GlyphIconEngine::key() const
{
    return QStringLiteral("KelvraGlyph");
}

bool GlyphIconEngine::isNull()
{
    // Null only when no glyph paths were given.
    return m_paths.isEmpty();
}
