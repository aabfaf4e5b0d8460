#include "views/iv_curve/IVCurveLogTicker.h"

#include <algorithm>
#include <array>
#include <cmath>

IVCurveLogTicker::IVCurveLogTicker(const QString& unit) : m_unit(unit)
{
    setLogBase(10);
    setSubTickCount(8);
}

QString IVCurveLogTicker::siText(double value, const QString& unit)
{
    static const std::array<QString, 17> prefixes = {
        QStringLiteral("y"), QStringLiteral("z"),      QStringLiteral("a"), QStringLiteral("f"), QStringLiteral("p"),
        QStringLiteral("n"), QStringLiteral("\u03BC"), QStringLiteral("m"), QString(),           QStringLiteral("k"),
        QStringLiteral("M"), QStringLiteral("G"),      QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("E"),
        QStringLiteral("Z"), QStringLiteral("Y")};
    if (!std::isfinite(value) || value == 0.0) {
        return QString::number(value) + QLatin1Char(' ') + unit;
    }
    // Rounded first, so that 999.9999 n becomes 1 μ rather than 1000 n.
    const double rounded = QString::number(value, 'g', 6).toDouble();
    int power = static_cast<int>(std::floor(std::log10(std::fabs(rounded)) / 3.0));
    power = std::clamp(power, -8, 8);
    const double mantissa = rounded / std::pow(1000.0, power);
    return QString::number(mantissa, 'g', 4) + QLatin1Char(' ') + prefixes[static_cast<size_t>(power + 8)] + unit;
}

QString IVCurveLogTicker::getTickLabel(double tick, const QLocale&, QChar, int)
{
    return siText(tick, m_unit);
}
