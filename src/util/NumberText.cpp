/*
 * Formats numbers in the one shared text form. For a double, std::to_chars in scientific form
 * gives the shortest digits that read back exactly, plus a decimal exponent. Sign and point are
 * stripped off, the digits are laid out in fixed or exponent notation by magnitude, and the sign
 * goes back on last. Integers use Qt's decimal form; booleans become their capitalised words.
 */
#include "util/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace util {

QString numberText(double value)
{
    if (std::isnan(value)) {
        return QStringLiteral("nan");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    }
    // Shortest round-trip digits and their decimal exponent, from the scientific form.
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    const std::string scientific(buffer.data(), result.ptr);
    const size_t ePos = scientific.find('e');
    std::string mantissa = scientific.substr(0, ePos);
    // The exponent text carries its own sign, as in +02 or -04, which atoi reads.
    const int exponent = std::atoi(scientific.c_str() + ePos + 1);
    const bool negative = mantissa.front() == '-';
    if (negative) {
        mantissa.erase(0, 1);
    }
    std::string digits;
    for (const char c : mantissa) {
        if (c != '.') {
            digits += c;
        }
    }
    const double magnitude = std::fabs(value);
    std::string text;
    if (magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 1e16)) {
        const int pointAt = exponent + 1;  // digits before the decimal point
        // Example: 0.000225 gives digits 225 and exponent -4, so pointAt is -3 and three zeros
        // follow the point.
        if (pointAt <= 0) {
            text = "0." + std::string(static_cast<size_t>(-pointAt), '0') + digits;
        } else if (static_cast<size_t>(pointAt) >= digits.size()) {
            // Example: 100 gives digits 1 and pointAt 3, so two zeros pad it and .0 ends it; zero
            // itself gives 0.0 here.
            text = digits + std::string(static_cast<size_t>(pointAt) - digits.size(), '0') + ".0";
        } else {
            text = digits.substr(0, static_cast<size_t>(pointAt)) + "." + digits.substr(static_cast<size_t>(pointAt));
        }
    } else {
        text = digits.substr(0, 1);
        if (digits.size() > 1) {
            text += "." + digits.substr(1);
        }
        const int absExponent = std::abs(exponent);
        text += exponent < 0 ? "e-" : "e+";
        // Pads a one-digit exponent, so the result is 1e-05, not 1e-5.
        if (absExponent < 10) {
            text += '0';
        }
        text += std::to_string(absExponent);
    }
    if (negative) {
        text.insert(0, 1, '-');
    }
    return QString::fromLatin1(text);
}

QString numberText(long long value)
{
    return QString::number(value);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

}  // namespace util
