#pragma once

#include <QChar>
#include <QString>

// A reading as the front panel's seven-position displays show it: the number scaled into
// 1 to below 1000 by an SI prefix, and the unit text of that prefix and the unit letter.
struct ReadingText {
    QString number;  // "12.0", "-500.0", "1.2345"; always with a decimal point
    QString unit;    // "V", "mV", "µA"

    bool operator==(const ReadingText& other) const = default;
};

// `x` in V or A becomes number and unit text: up to ten significant digits without trailing
// zeros, ".0" added to a whole number. A number that would need more than the display's seven
// positions is rounded to as many significant digits as fit (six, five when negative), so
// the sign and the leading digits always show; a reading that rounds up to 1000 moves to the
// next prefix.
// Magnitudes below 1e-25 read as 0. A reading that is not finite, or beyond the largest
// prefix, shows as "--.---" with the bare unit letter rather than as a wrong number.
ReadingText readingText(double x, QChar unitLetter);
