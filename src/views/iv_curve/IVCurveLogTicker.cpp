/*
 * A logarithmic tick maker for a current axis, labelling each tick with its own SI prefix.
 * createTickVector chooses the labelled ticks and records the spacing in m_step.
 * createSubTickVector then reads m_step, so it depends on createTickVector having run first for
 * the same ticks. Spacing is whole decades, widened by decadeStep until the labels fit, when at
 * least two powers of ten lie in range. Otherwise the ticks are 1, 2 and 5 times each power, or
 * every digit. Ranges it cannot treat go to the base class with m_step reset to 1.
 */
#include "views/iv_curve/IVCurveLogTicker.h"

#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Labels need a little more than their own height between them to be read apart.
constexpr double labelSpacing = 1.4;
// A sane number of decades: a range of more is not a current anyone measured.
constexpr int mostDecades = 600;

double decade(int power)
{
    return std::pow(10.0, power);
}

}  // namespace

IVCurveLogTicker::IVCurveLogTicker(const QString& unit, QCPAxis* axis) : m_unit(unit), m_axis(axis)
{
    // Base 10 with eight sub ticks, which matches the 2-to-9 minor ticks drawn when every decade
    // is labelled.
    setLogBase(10);
    setSubTickCount(8);
}

int IVCurveLogTicker::decadeStep(double decades, double pixels, double labelRoom)
{
    if (!(decades > 0.0) || !(pixels > 0.0) || !(labelRoom > 0.0)) {
        return 1;
    }
    // 12 decades over 300 px at 20 px per label gives 0.8, so the step is 1. 30 decades gives
    // exactly 2. The 1e-9 stops floating-point noise just above a whole number from rounding up to
    // 3. Zero, negative or NaN inputs return 1.
    return std::max(1, static_cast<int>(std::ceil(decades * labelRoom / pixels - 1e-9)));
}

QVector<double> IVCurveLogTicker::createTickVector(double tickStep, const QCPRange& range)
{
    const double lower = std::min(range.lower, range.upper);
    const double upper = std::max(range.lower, range.upper);
    // This falls back for a non-positive lower end, an empty range, an infinite upper end, or more
    // than mostDecades decades.
    if (!(lower > 0.0) || !(upper > lower) || !std::isfinite(upper) ||
        std::log10(upper) - std::log10(lower) > mostDecades) {
        m_step = 1;
        return QCPAxisTickerLog::createTickVector(tickStep, range);
    }
    const int first = static_cast<int>(std::floor(std::log10(lower)));
    const int last = static_cast<int>(std::ceil(std::log10(upper)));
    int inside = 0;
    // Counts the powers of ten inside the range. For 3e-9 to 5e-6, first is -9 and last is -5, and
    // 1e-8, 1e-7 and 1e-6 are inside, giving 3.
    for (int power = first; power <= last; ++power) {
        inside += decade(power) >= lower && decade(power) <= upper ? 1 : 0;
    }
    QVector<double> ticks;
    if (inside >= 2) {
        double pixels = 300.0;
        double labelRoom = 20.0;
        if (m_axis) {
            const QRect area = m_axis->axisRect()->rect();
            pixels = m_axis->orientation() == Qt::Vertical ? area.height() : area.width();
            labelRoom = QFontMetricsF(m_axis->tickLabelFont()).height() * labelSpacing;
        }
        m_step = decadeStep(std::log10(upper / lower), pixels, labelRoom);
        // One tick beyond each end, so that the minor ticks reach the frame.
        const int start = static_cast<int>(std::floor(static_cast<double>(first) / m_step)) * m_step;
        for (int power = start; power <= last + m_step; power += m_step) {
            ticks << decade(power);
        }
        return ticks;
    }
    // 0 tells createSubTickVector to add no minor ticks, because these ticks already fall within
    // decades.
    m_step = 0;
    static const std::array<int, 3> coarse = {1, 2, 5};
    const auto within = [&](const auto& mantissas) {
        QVector<double> made;
        // Starting one decade below first puts ticks beyond both ends of the range.
        for (int power = first - 1; power <= last; ++power) {
            for (int mantissa : mantissas) {
                made << mantissa * decade(power);
            }
        }
        return made;
    };
    ticks = within(coarse);
    // For 2.5e-9 to 4e-9, neither 2e-9 nor 5e-9 is inside, so every digit is used, and 3e-9 and
    // 4e-9 appear.
    const auto shown = std::count_if(ticks.cbegin(), ticks.cend(), [&](double t) { return t >= lower && t <= upper; });
    if (shown < 2) {
        ticks = within(std::array<int, 9>{1, 2, 3, 4, 5, 6, 7, 8, 9});
    }
    return ticks;
}

QVector<double> IVCurveLogTicker::createSubTickVector(int, const QVector<double>& ticks)
{
    QVector<double> subTicks;
    if (m_step == 0) {
        return subTicks;
    }
    for (qsizetype k = 0; k + 1 < ticks.size(); ++k) {
        // Each tick here is a power of ten, so rounding log10 removes floating-point noise. Only
        // ticks followed by another get minor ticks; the extra tick past each end covers the
        // edges.
        const int power = static_cast<int>(std::lround(std::log10(ticks.at(k))));
        if (m_step == 1) {
            for (int mantissa = 2; mantissa <= 9; ++mantissa) {
                subTicks << mantissa * ticks.at(k);
            }
        } else {
            // With step 3, ticks at 1e-9 and 1e-6 get minor ticks at 1e-8 and 1e-7.
            for (int between = 1; between < m_step; ++between) {
                subTicks << decade(power + between);
            }
        }
    }
    return subTicks;
}

QString IVCurveLogTicker::siText(double value, const QString& unit)
{
    static const std::array<QString, 17> prefixes = {
        QStringLiteral("y"), QStringLiteral("z"),      QStringLiteral("a"), QStringLiteral("f"), QStringLiteral("p"),
        QStringLiteral("n"), QStringLiteral("\u03BC"), QStringLiteral("m"), QString(),           QStringLiteral("k"),
        QStringLiteral("M"), QStringLiteral("G"),      QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("E"),
        QStringLiteral("Z"), QStringLiteral("Y")};
    // Zero, NaN and infinities are printed as plain numbers with the unit.
    if (!std::isfinite(value) || value == 0.0) {
        return QString::number(value) + QLatin1Char(' ') + unit;
    }
    // Rounded first, so that 999.9999 n becomes 1 μ rather than 1000 n.
    const double rounded = QString::number(value, 'g', 6).toDouble();
    // power counts thousands. For 2.5e-10, log10 is about -9.6, divided by 3 is about -3.2, and
    // the floor is -4, giving mantissa 250 and "250 pA". The clamp keeps the index inside the 17
    // prefixes.
    int power = static_cast<int>(std::floor(std::log10(std::fabs(rounded)) / 3.0));
    power = std::clamp(power, -8, 8);
    const double mantissa = rounded / std::pow(1000.0, power);
    return QString::number(mantissa, 'g', 4) + QLatin1Char(' ') + prefixes[static_cast<size_t>(power + 8)] + unit;
}

// Locale, format character and precision are ignored; every label comes from siText.
QString IVCurveLogTicker::getTickLabel(double tick, const QLocale&, QChar, int)
{
    return siText(tick, m_unit);
}
