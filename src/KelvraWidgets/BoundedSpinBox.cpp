#include "KelvraWidgets/BoundedSpinBox.h"

#include <QLocale>
#include <QRegularExpression>

BoundedSpinBox::BoundedSpinBox(QWidget* parent) : QSpinBox(parent) {}

std::optional<double> BoundedSpinBox::typedNumber(const QString& text) const
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    QStringView rest(text);
    if (rest.startsWith(prefix())) {
        rest = rest.sliced(prefix().size());
    }
    if (rest.endsWith(suffix())) {
        rest = rest.chopped(suffix().size());
    }
    if (!wholeNumber.match(rest.toString()).hasMatch()) {
        return std::nullopt;
    }
    // Read as a double so that a number too long for an int still compares and bounds.
    bool ok = false;
    const double number = QLocale::c().toDouble(rest, &ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

QValidator::State BoundedSpinBox::validate(QString& input, int& pos) const
{
    if (const auto number = typedNumber(input)) {
        return *number >= minimum() && *number <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
    }
    // Qt would drop a group separator that the field never shows; refuse it instead, so that
    // what the user sees is what is taken.
    if (!isGroupSeparatorShown() && input.contains(locale().groupSeparator())) {
        return QValidator::Invalid;
    }
    return QSpinBox::validate(input, pos);
}

void BoundedSpinBox::fixup(QString& input) const
{
    const auto number = typedNumber(input);
    if (!number) {
        QSpinBox::fixup(input);
        return;
    }
    const int bounded = *number < minimum() ? minimum() : *number > maximum() ? maximum() : static_cast<int>(*number);
    input = prefix() + textFromValue(bounded) + suffix();
}

int BoundedSpinBox::valueFromText(const QString& text) const
{
    if (const auto number = typedNumber(text); number && *number >= minimum() && *number <= maximum()) {
        return static_cast<int>(*number);
    }
    return QSpinBox::valueFromText(text);
}
