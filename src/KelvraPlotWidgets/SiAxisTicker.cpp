/*
 * Picks the SI prefix for an axis range and formats tick labels multiplied by the chosen scale,
 * leaving tick positions in the axis's own units.
 */
#include "KelvraPlotWidgets/SiAxisTicker.h"

#include <cmath>

SiAxisTicker::Prefix SiAxisTicker::prefixFor(double magnitude)
{
    static const QString symbols[] = {
        QStringLiteral("y"), QStringLiteral("z"),      QStringLiteral("a"), QStringLiteral("f"), QStringLiteral("p"),
        QStringLiteral("n"), QStringLiteral("\u03bc"), QStringLiteral("m"), QString(),           QStringLiteral("k"),
        QStringLiteral("M"), QStringLiteral("G"),      QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("E"),
        QStringLiteral("Z"), QStringLiteral("Y")};
    // Index of the empty symbol: power p uses symbols[p + 8], so -8 (yocto) to 8 (yotta).
    constexpr int unprefixed = 8;
    magnitude = std::abs(magnitude);
    if (!std::isfinite(magnitude) || magnitude == 0.0) {
        return {};
    }
    // A little slack so that 0.001 is 1 m and not 1000 µ after rounding in log10.
    const int power = static_cast<int>(std::floor(std::log10(magnitude) / 3.0 + 1e-9));
    if (power < -unprefixed || power > unprefixed) {
        return {};
    }
    return {std::pow(10.0, -3.0 * power), symbols[power + unprefixed]};
}

QString SiAxisTicker::getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision)
{
    // Only the label text is scaled; the tick's place on the axis is unchanged.
    return QCPAxisTicker::getTickLabel(tick * m_scale, locale, formatChar, precision);
}
