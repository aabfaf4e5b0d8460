#pragma once

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QVector>
#include <qcustomplot.h>

// Draws many equal scatter markers from pictures of one marker rendered ahead: painting
// each shape (a path filled and stroked with antialiasing) costs about 7 µs, copying its
// picture a fraction of that. The picture is kept for each quarter-pixel offset, so every
// marker still lands within an eighth of a pixel of where the shape would be drawn and
// looks the same. Painters that are not a plain scaled raster (vector exports, rotations)
// and shapes made of hairlines only (crosses, stars) get the shapes drawn as usual.
class MarkerSprites {
public:
    // Draws style's shape at each point (in the painter's coordinates), with pen as the
    // style's fallback pen; points with a NaN are skipped.
    void draw(QCPPainter* painter, const QVector<QPointF>& points, const QCPScatterStyle& style, const QPen& pen);

    // Sub-pixel positions per device pixel and axis.
    static constexpr int PHASES = 4;

private:
    struct Key {
        QRgb penColour = 0;
        double penWidth = 0;
        QRgb brushColour = 0;
        double size = 0;
        int shape = 0;
        QPainterPath customPath;
        double scale = 0;
        bool antialiased = false;
        bool nonCosmetic = false;
        bool operator==(const Key& other) const = default;
    };
    const QImage& sprite(int phaseX, int phaseY, const QCPScatterStyle& style, const QPen& pen, double scale);

    Key m_key;
    // Index phaseY * PHASES + phaseX; null until first needed.
    QVector<QImage> m_sprites;
    int m_half = 0;
};
