#include "KelvraPlotWidgets/StrokeRasteriser.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr int S = StrokeRasteriser::SAMPLES_PER_PIXEL;
constexpr float NONE_TOP = std::numeric_limits<float>::infinity();
constexpr float NONE_BOTTOM = -std::numeric_limits<float>::infinity();

bool isFinite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// The colour at each of 256 coverage levels, premultiplied, ready to store.
std::array<QRgb, 256> shadesOf(const QColor& colour)
{
    std::array<QRgb, 256> shades{};
    const QRgb rgba = colour.rgba();
    for (int level = 0; level < 256; ++level) {
        const int alpha = (qAlpha(rgba) * level + 127) / 255;
        shades[static_cast<size_t>(level)] = qPremultiply(qRgba(qRed(rgba), qGreen(rgba), qBlue(rgba), alpha));
    }
    return shades;
}

// Shades only ever grow in alpha with coverage, so the larger coverage is the larger alpha.
inline void storeMax(QRgb& pixel, QRgb shade)
{
    if (qAlpha(shade) > qAlpha(pixel)) {
        pixel = shade;
    }
}

}  // namespace

StrokeRasteriser::StrokeRasteriser(const QRect& area, double width, bool squareCaps)
    : m_area(area), m_halfWidth(width / 2.0), m_squareCaps(squareCaps),
      m_top(static_cast<size_t>(std::max(0, area.width())) * S, NONE_TOP), m_bottom(m_top.size(), NONE_BOTTOM),
      m_firstSample(static_cast<int>(m_top.size())), m_lastSample(-1)
{
}

bool StrokeRasteriser::isMonotoneInX(const QPointF* points, int count)
{
    int direction = 0;
    const QPointF* previous = nullptr;
    for (int i = 0; i < count; ++i) {
        if (!isFinite(points[i])) {
            previous = nullptr;
            direction = 0;
            continue;
        }
        if (previous) {
            const double dx = points[i].x() - previous->x();
            const int step = dx > 1e-9 ? 1 : (dx < -1e-9 ? -1 : 0);
            if (step != 0) {
                if (direction != 0 && step != direction) {
                    return false;
                }
                direction = step;
            }
        }
        previous = &points[i];
    }
    return true;
}

void StrokeRasteriser::addRun(const QPointF* points, int count)
{
    // Repeated points have no direction and add nothing to the stroke.
    std::vector<QPointF> run;
    run.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (run.empty()) {
            run.push_back(points[i]);
            continue;
        }
        const double dx = points[i].x() - run.back().x();
        const double dy = points[i].y() - run.back().y();
        if (dx * dx + dy * dy > 1e-12) {
            run.push_back(points[i]);
        }
    }
    if (run.size() < 2) {
        return;
    }

    // Only edges that can lie on the outline of the whole stroke are scanned: both sides of
    // every segment, the outer edge of each bevel and the two ends of the run. The ends of
    // segments inside the run are covered by their neighbours and their bevels.
    const double r = m_halfWidth;
    const size_t segments = run.size() - 1;
    QPointF previousAlong;
    QPointF previousNormal;
    for (size_t i = 0; i < segments; ++i) {
        const QPointF a = run[i];
        const QPointF b = run[i + 1];
        const double length = std::sqrt((b.x() - a.x()) * (b.x() - a.x()) + (b.y() - a.y()) * (b.y() - a.y()));
        const QPointF along((b.x() - a.x()) / length * r, (b.y() - a.y()) / length * r);
        const QPointF normal(-along.y(), along.x());
        const bool first = i == 0;
        const bool last = i + 1 == segments;
        const QPointF start = (first && m_squareCaps) ? a - along : a;
        const QPointF end = (last && m_squareCaps) ? b + along : b;
        addPolygonEdge(start + normal, end + normal);
        addPolygonEdge(start - normal, end - normal);
        if (first) {
            addPolygonEdge(start + normal, start - normal);
        }
        if (last) {
            addPolygonEdge(end + normal, end - normal);
        }
        if (!first) {
            // The bevel lies on the outer side of the turn; a straight continuation has none.
            const double turn = previousAlong.x() * along.y() - previousAlong.y() * along.x();
            const double onward = previousAlong.x() * along.x() + previousAlong.y() * along.y();
            if (turn != 0.0 || onward < 0.0) {
                const double side = turn > 0.0 ? -1.0 : 1.0;
                addPolygonEdge(a + side * previousNormal, a + side * normal);
            }
        }
        previousAlong = along;
        previousNormal = normal;
    }
}

void StrokeRasteriser::addPolygonEdge(QPointF from, QPointF to)
{
    // Sample line k of the area lies at x = left + (k + 0.5) / S; u is x in units of k.
    double u0 = (from.x() - m_area.left()) * S - 0.5;
    double u1 = (to.x() - m_area.left()) * S - 0.5;
    double y0 = from.y() - m_area.top();
    double y1 = to.y() - m_area.top();
    if (u0 > u1) {
        std::swap(u0, u1);
        std::swap(y0, y1);
    }
    // A vertical edge adds nothing that its neighbours' end points do not already add.
    if (u1 - u0 < 1e-9) {
        return;
    }
    // Clamped before conversion: far-off points must not overflow the sample index.
    const double first = std::max(0.0, std::ceil(u0));
    const double last = std::min(static_cast<double>(m_top.size()) - 1.0, std::floor(u1));
    if (first > last) {
        return;
    }
    const int kBegin = static_cast<int>(first);
    const int kEnd = static_cast<int>(last);
    const double slope = (y1 - y0) / (u1 - u0);
    const double yLow = std::min(y0, y1);
    const double yHigh = std::max(y0, y1);
    float* top = m_top.data();
    float* bottom = m_bottom.data();
    for (int k = kBegin; k <= kEnd; ++k) {
        const float y = static_cast<float>(std::clamp(y0 + (k - u0) * slope, yLow, yHigh));
        top[k] = std::min(top[k], y);
        bottom[k] = std::max(bottom[k], y);
    }
    m_firstSample = std::min(m_firstSample, kBegin);
    m_lastSample = std::max(m_lastSample, kEnd);
}

QRect StrokeRasteriser::flush(QImage& image, const QColor& colour)
{
    QRect written;
    if (m_lastSample < m_firstSample) {
        return written;
    }
    const std::array<QRgb, 256> shades = shadesOf(colour);
    const int firstColumn = m_firstSample / S;
    const int lastColumn = std::min(m_lastSample / S, image.width() - 1);
    for (int column = firstColumn; column <= lastColumn; ++column) {
        fillColumn(column, image, shades.data(), written);
    }
    std::fill(m_top.begin() + m_firstSample, m_top.begin() + m_lastSample + 1, NONE_TOP);
    std::fill(m_bottom.begin() + m_firstSample, m_bottom.begin() + m_lastSample + 1, NONE_BOTTOM);
    m_firstSample = static_cast<int>(m_top.size());
    m_lastSample = -1;
    return written;
}

void StrokeRasteriser::fillColumn(int column, QImage& image, const QRgb* shades, QRect& written) const
{
    const size_t k0 = static_cast<size_t>(column) * S;
    float tops[S];
    float bottoms[S];
    int present = 0;
    float highestTop = NONE_TOP, lowestTop = NONE_BOTTOM, highestBottom = NONE_TOP, lowestBottom = NONE_BOTTOM;
    for (int s = 0; s < S; ++s) {
        tops[s] = m_top[k0 + static_cast<size_t>(s)];
        bottoms[s] = m_bottom[k0 + static_cast<size_t>(s)];
        if (tops[s] > bottoms[s]) {
            // No interval on this line: make it cover nothing in the sums below.
            tops[s] = 0.0f;
            bottoms[s] = 0.0f;
            continue;
        }
        ++present;
        highestTop = std::min(highestTop, tops[s]);
        lowestTop = std::max(lowestTop, tops[s]);
        highestBottom = std::min(highestBottom, bottoms[s]);
        lowestBottom = std::max(lowestBottom, bottoms[s]);
    }
    if (present == 0) {
        return;
    }

    const float height = static_cast<float>(std::min(image.height(), m_area.height()));
    auto row = [height](float y) { return static_cast<int>(std::clamp(y, 0.0f, height)); };
    const int rowBegin = row(std::floor(highestTop));
    const int rowEnd = row(std::ceil(lowestBottom));
    if (rowBegin >= rowEnd) {
        return;
    }
    // Rows that every sample line crosses whole are fully covered.
    int solidBegin = rowBegin;
    int solidEnd = rowBegin;
    if (present == S) {
        solidBegin = std::clamp(row(std::ceil(lowestTop)), rowBegin, rowEnd);
        solidEnd = std::clamp(row(std::floor(highestBottom)), solidBegin, rowEnd);
    }

    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    auto pixel = [&](int y) -> QRgb& { return reinterpret_cast<QRgb*>(bits + y * stride)[column]; };
    auto edgeRow = [&](int rowIndex) {
        const float y = static_cast<float>(rowIndex);
        float covered = 0.0f;
        for (int s = 0; s < S; ++s) {
            covered += std::clamp(std::min(bottoms[s], y + 1.0f) - std::max(tops[s], y), 0.0f, 1.0f);
        }
        const int level = static_cast<int>(covered * (255.0f / S) + 0.5f);
        if (level > 0) {
            storeMax(pixel(rowIndex), shades[level]);
        }
    };
    for (int y = rowBegin; y < solidBegin; ++y) {
        edgeRow(y);
    }
    const QRgb solid = shades[255];
    for (int y = solidBegin; y < solidEnd; ++y) {
        storeMax(pixel(y), solid);
    }
    for (int y = solidEnd; y < rowEnd; ++y) {
        edgeRow(y);
    }

    written |= QRect(column, rowBegin, 1, rowEnd - rowBegin);
}
