#pragma once

#include <QColor>
#include <QIconEngine>
#include <QStringList>

// Draws SVG glyphs, one over the other, tinted in one colour, at whatever size and device
// pixel ratio a widget asks for. Rendered pixmaps are kept in QPixmapCache. GUI thread only.
class GlyphIconEngine : public QIconEngine {
public:
    // `paths` are the glyphs' SVG resources, lowest first.
    GlyphIconEngine(QStringList paths, QColor colour);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QIconEngine* clone() const override;
    QString key() const override;
    bool isNull() override;

    // The glyphs drawn into `size` logical pixels at `dpr` device pixels per pixel, keeping
    // their aspect ratio, centred, filled with `colour`. Cached.
    static QPixmap render(const QStringList& paths, const QColor& colour, const QSize& size, qreal dpr);
    // The same at exactly `pixels` device pixels, device pixel ratio 1.
    static QPixmap renderPixels(const QStringList& paths, const QColor& colour, const QSize& pixels);
    // Disabled icons are drawn in this weaker form of their colour.
    static QColor dimmed(const QColor& colour);

private:
    QColor colourFor(QIcon::Mode mode) const;

    QStringList m_paths;
    QColor m_colour;
};
