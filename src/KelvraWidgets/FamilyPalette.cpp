#include "KelvraWidgets/FamilyPalette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Laid out in CIE LCh: lightness in even steps over the band where 3:1 holds against the
// theme's background (L* 20 to 56 against #F5F6FB, 51 to 90 against #2A2B2D), hue turning
// from about 265 degrees on through 360 to about 125, chroma as high as sRGB allows.
constexpr std::array<QRgb, FamilyPalette::DISTINCT_COLOURS> lightPalette = {0xFF003256, 0xFF572C78, 0xFF942355,
                                                                            0xFFA3452D, 0xFF8F7016, 0xFF619340};
constexpr std::array<QRgb, FamilyPalette::DISTINCT_COLOURS> darkPalette = {0xFF0081BD, 0xFF9677FF, 0xFFFF6EBC,
                                                                           0xFFFF9D90, 0xFFFFC16B, 0xFFAEF800};

struct Lab {
    double l = 0.0;
    double a = 0.0;
    double b = 0.0;
};

double toLinear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double fromLinear(double channel)
{
    const double value = channel <= 0.0031308 ? 12.92 * channel : 1.055 * std::pow(channel, 1.0 / 2.4) - 0.055;
    return std::clamp(value, 0.0, 1.0);
}

constexpr double epsilon = 216.0 / 24389.0;
constexpr double kappa = 24389.0 / 27.0;
constexpr std::array<double, 3> white = {0.95047, 1.0, 1.08883};

double labF(double t)
{
    return t > epsilon ? std::cbrt(t) : (kappa * t + 16.0) / 116.0;
}

double labFInverse(double t)
{
    const double cube = t * t * t;
    return cube > epsilon ? cube : (116.0 * t - 16.0) / kappa;
}

Lab toLab(const QColor& colour)
{
    const double r = toLinear(colour.redF());
    const double g = toLinear(colour.greenF());
    const double b = toLinear(colour.blueF());
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / white[0];
    const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) / white[1];
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / white[2];
    return {116.0 * labF(y) - 16.0, 500.0 * (labF(x) - labF(y)), 200.0 * (labF(y) - labF(z))};
}

QColor fromLab(const Lab& lab)
{
    const double fy = (lab.l + 16.0) / 116.0;
    const double x = white[0] * labFInverse(fy + lab.a / 500.0);
    const double y = white[1] * labFInverse(fy);
    const double z = white[2] * labFInverse(fy - lab.b / 200.0);
    const double r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    const double g = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    const double b = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
    return QColor::fromRgbF(static_cast<float>(fromLinear(r)), static_cast<float>(fromLinear(g)),
                            static_cast<float>(fromLinear(b)));
}

// The colour a fraction `position` (0 to 1) along the palette, between its two neighbours in
// CIELAB, where equal steps look about equal.
QColor along(const QList<QColor>& palette, double position)
{
    const double scaled = std::clamp(position, 0.0, 1.0) * static_cast<double>(palette.size() - 1);
    const auto lower = std::min(static_cast<qsizetype>(std::floor(scaled)), palette.size() - 2);
    const double fraction = scaled - static_cast<double>(lower);
    const Lab from = toLab(palette.at(lower));
    const Lab to = toLab(palette.at(lower + 1));
    return fromLab({from.l + (to.l - from.l) * fraction, from.a + (to.a - from.a) * fraction,
                    from.b + (to.b - from.b) * fraction});
}

}  // namespace

QList<QColor> FamilyPalette::palette(const QString& theme)
{
    const auto& source = theme == QLatin1String("dark") ? darkPalette : lightPalette;
    QList<QColor> result;
    for (const QRgb rgb : source) {
        result << QColor::fromRgb(rgb);
    }
    return result;
}

QList<QColor> FamilyPalette::colours(int count, const QString& theme)
{
    QList<QColor> result;
    for (int index = 0; index < count; ++index) {
        result << colour(index, count, theme);
    }
    return result;
}

QColor FamilyPalette::colour(int index, int count, const QString& theme)
{
    const QList<QColor> colours = palette(theme);
    if (count <= 1) {
        return colours.constFirst();
    }
    const int place = std::clamp(index, 0, count - 1);
    if (count <= DISTINCT_COLOURS) {
        // Spread over the whole palette, its ends always taken; where a family must take two
        // neighbours of the palette, they are the pair that stands furthest apart in both
        // themes (the last two).
        static const std::array<std::array<int, DISTINCT_COLOURS>, DISTINCT_COLOURS + 1> spreads = {{
            {},
            {0},
            {0, 5},
            {0, 3, 5},
            {0, 2, 4, 5},
            {0, 2, 3, 4, 5},
            {0, 1, 2, 3, 4, 5},
        }};
        return colours.at(spreads[static_cast<size_t>(count)][static_cast<size_t>(place)]);
    }
    return along(colours, static_cast<double>(place) / (count - 1));
}
