#pragma once

#include <QString>

namespace util {

// The one text form of numbers that the unit reads in commands and that data files hold:
// the shortest digits that read back as the same double, in fixed notation with at least
// one digit after the point for magnitudes from 0.0001 to below 1e16 (and zero), else in
// exponent form with a signed exponent of at least two digits: 1.5, 0.0, 0.000225,
// 2.25e-05, 1e-05, 1e+16, and "inf", "-inf", "nan".
QString numberText(double value);
QString numberText(long long value);
inline QString numberText(int value)
{
    return numberText(static_cast<long long>(value));
}
QString boolText(bool value);  // "True" or "False"

}  // namespace util
