#include "presenters/ReadingFormat.h"

#include <array>
#include <cmath>

namespace {

constexpr int displayPositions = 7;
constexpr int smallestGroup = -8;
constexpr int largestGroup = 8;
constexpr double zeroBelow = 1e-25;

// "µ" is the micro sign (U+00B5), as the unit texts beside the displays read.
const std::array<QString, 17> prefixes{
    QStringLiteral("y"), QStringLiteral("z"),      QStringLiteral("a"), QStringLiteral("f"), QStringLiteral("p"),
    QStringLiteral("n"), QStringLiteral("\u00B5"), QStringLiteral("m"), QString(),           QStringLiteral("k"),
    QStringLiteral("M"), QStringLiteral("G"),      QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("E"),
    QStringLiteral("Z"), QStringLiteral("Y"),
};

// x × 1000^-k, multiplying or dividing by the exact power so that 1e-3 scales to exactly 1.
double scaled(double x, int k)
{
    return k < 0 ? x * std::pow(1000.0, -k) : x / std::pow(1000.0, k);
}

QString general(double value, int precision)
{
    QString text = QString::asprintf("%.*g", precision, value);
    if (!text.contains(QLatin1Char('.'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

// The scaled value with as many of its first ten significant digits as the display holds.
QString fitted(double value)
{
    QString text;
    for (int precision = 10; precision > 0; --precision) {
        text = general(value, precision);
        if (text.size() <= displayPositions) {
            break;
        }
    }
    return text;
}

// The decade group of |x| >= zeroBelow, from the logarithm and then checked against the
// scaled value itself: log10 of an exact power of 1000 may land just below the integer.
int decadeGroup(double x)
{
    int k = static_cast<int>(std::floor(std::log10(std::abs(x)) / 3.0));
    while (std::abs(scaled(x, k)) >= 1000.0) {
        ++k;
    }
    while (k > smallestGroup - 1 && std::abs(scaled(x, k)) < 1.0) {
        --k;
    }
    return k;
}

}  // namespace

ReadingText readingText(double x, QChar unitLetter)
{
    const QString bare(unitLetter);
    if (!std::isfinite(x)) {
        return {QStringLiteral("--.---"), bare};
    }
    if (std::abs(x) < zeroBelow) {
        return {QStringLiteral("0.0"), bare};
    }
    int k = std::max(decadeGroup(x), smallestGroup);
    if (k > largestGroup) {
        return {QStringLiteral("--.---"), bare};
    }
    QString number = fitted(scaled(x, k));
    if (std::abs(number.toDouble()) >= 1000.0 && k < largestGroup) {
        // 999.9999 rounded to 1000: the next prefix shows it as 1.0.
        ++k;
        number = fitted(scaled(x, k));
    }
    return {number, prefixes[static_cast<std::size_t>(k - smallestGroup)] + unitLetter};
}
