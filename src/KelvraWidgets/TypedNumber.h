#pragma once

#include <QString>
#include <QValidator>

#include <optional>

class QAbstractSpinBox;

// What the bounded spin boxes share: reading what was typed as a plain number, and their
// validators' answer for it, so that any number can be typed and is bounded only when
// editing ends.
struct TypedNumber {
    double value = 0.0;
    int decimals = 0;

    // The text without the field's prefix and suffix, read as a plain signed number with
    // "." as the decimal point (a whole number only, when `wholeOnly`); nothing for any
    // other text. Read as a double, so that a whole number too long for an int still
    // compares and bounds.
    static std::optional<TypedNumber> read(const QString& text, const QString& prefix, const QString& suffix,
                                           bool wholeOnly);

    // A validator's answer for `input`: for a plain number, Acceptable within minimum to
    // maximum with at most `maxDecimals` decimals, else Intermediate (held as unfinished
    // input); Invalid for a group separator the field never shows, which Qt would drop
    // silently ("1,5" read as 15); nothing for other text, which the field itself judges.
    static std::optional<QValidator::State> state(const std::optional<TypedNumber>& number, const QString& input,
                                                  const QAbstractSpinBox& box, double minimum, double maximum,
                                                  int maxDecimals);
};
