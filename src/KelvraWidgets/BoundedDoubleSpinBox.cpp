#include "KelvraWidgets/BoundedDoubleSpinBox.h"

#include <QLocale>
#include <QRegularExpression>

BoundedDoubleSpinBox::BoundedDoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {}

std::optional<BoundedDoubleSpinBox::TypedNumber> BoundedDoubleSpinBox::typedNumber(const QString& text) const
{
    static const QRegularExpression plainDecimal(QStringLiteral("^[+-]?(?:[0-9]+(?:\\.([0-9]*))?|\\.([0-9]+))$"));
    QStringView rest(text);
    if (rest.startsWith(prefix())) {
        rest = rest.sliced(prefix().size());
    }
    if (rest.endsWith(suffix())) {
        rest = rest.chopped(suffix().size());
    }
    const QRegularExpressionMatch match = plainDecimal.match(rest.toString());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(rest, &ok);
    if (!ok) {
        return std::nullopt;
    }
    const auto decimals = static_cast<int>(match.capturedLength(1) + match.capturedLength(2));
    return TypedNumber{value, decimals};
}

QValidator::State BoundedDoubleSpinBox::validate(QString& input, int& pos) const
{
    if (const auto number = typedNumber(input)) {
        if (number->decimals > decimals()) {
            return QValidator::Intermediate;
        }
        return number->value >= minimum() && number->value <= maximum() ? QValidator::Acceptable
                                                                        : QValidator::Intermediate;
    }
    // Qt would drop a group separator that the field never shows: "1,5" would read as 15 and
    // be bounded to the maximum. Refuse the keystroke so that the user sees what was taken.
    if (!isGroupSeparatorShown() && input.contains(locale().groupSeparator())) {
        return QValidator::Invalid;
    }
    return QDoubleSpinBox::validate(input, pos);
}

void BoundedDoubleSpinBox::fixup(QString& input) const
{
    const auto number = typedNumber(input);
    if (!number) {
        QDoubleSpinBox::fixup(input);
        return;
    }
    const double bounded = qBound(minimum(), number->value, maximum());
    // Shown at the field's decimals, so the text reads back as the rounded value.
    input = prefix() + textFromValue(bounded) + suffix();
}

double BoundedDoubleSpinBox::valueFromText(const QString& text) const
{
    if (const auto number = typedNumber(text)) {
        return number->value;
    }
    return QDoubleSpinBox::valueFromText(text);
}
