/*
 * The whole-number twin of BoundedDoubleSpinBox. It reads text through TypedNumber with decimals
 * 0. When the text does not read as a number, it falls back to QSpinBox.
 */
#include "KelvraWidgets/BoundedSpinBox.h"

BoundedSpinBox::BoundedSpinBox(QWidget* parent) : QSpinBox(parent) {}

std::optional<TypedNumber> BoundedSpinBox::typedNumber(const QString& text) const
{
    return TypedNumber::read(text, prefix(), suffix(), true);
}

QValidator::State BoundedSpinBox::validate(QString& input, int& pos) const
{
    const auto state = TypedNumber::state(typedNumber(input), input, *this, minimum(), maximum(), 0);
    return state ? *state : QSpinBox::validate(input, pos);
}

void BoundedSpinBox::fixup(QString& input) const
{
    if (const auto number = typedNumber(input)) {
        // Bounded as a double before the cast, so a typed 1e12 cannot overflow int. For example,
        // 250 with range 0 to 100 becomes 100. The cast drops any fraction toward zero.
        input =
            prefix() + textFromValue(static_cast<int>(qBound<double>(minimum(), number->value, maximum()))) + suffix();
    } else {
        QSpinBox::fixup(input);
    }
}

int BoundedSpinBox::valueFromText(const QString& text) const
{
    // Only in-range numbers are converted here; out-of-range text is left to
    // QSpinBox::valueFromText.
    if (const auto number = typedNumber(text); number && number->value >= minimum() && number->value <= maximum()) {
        return static_cast<int>(number->value);
    }
    return QSpinBox::valueFromText(text);
}
