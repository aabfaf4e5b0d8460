/*
 * Routes validate, fixup and valueFromText through TypedNumber::read. Whenever the text does not
 * read as a number, the field falls back to QDoubleSpinBox's own handling. Only fixup bounds a
 * read number to the range.
 */
#include "KelvraWidgets/BoundedDoubleSpinBox.h"

BoundedDoubleSpinBox::BoundedDoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {}

std::optional<TypedNumber> BoundedDoubleSpinBox::typedNumber(const QString& text) const
{
    // BoundedSpinBox passes true here; this field passes false.
    return TypedNumber::read(text, prefix(), suffix(), false);
}

QValidator::State BoundedDoubleSpinBox::validate(QString& input, int& pos) const
{
    const auto state = TypedNumber::state(typedNumber(input), input, *this, minimum(), maximum(), decimals());
    // When TypedNumber::state gives no verdict, QDoubleSpinBox decides.
    return state ? *state : QDoubleSpinBox::validate(input, pos);
}

void BoundedDoubleSpinBox::fixup(QString& input) const
{
    if (const auto number = typedNumber(input)) {
        // Shown at the field's decimals, so the text reads back as the rounded value.
        input = prefix() + textFromValue(qBound(minimum(), number->value, maximum())) + suffix();
    } else {
        QDoubleSpinBox::fixup(input);
    }
}

double BoundedDoubleSpinBox::valueFromText(const QString& text) const
{
    const auto number = typedNumber(text);
    // No range check here, unlike BoundedSpinBox: a read number is returned even when it lies
    // outside the range.
    return number ? number->value : QDoubleSpinBox::valueFromText(text);
}
