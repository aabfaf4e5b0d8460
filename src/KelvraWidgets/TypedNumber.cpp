/*
 * Strips a spin box's prefix and suffix, checks what remains against a whole-number or
 * plain-decimal pattern, and reads it with the C locale. state then turns that reading, or the
 * lack of one, into a validator answer against the box's bounds and decimal count.
 */
#include "KelvraWidgets/TypedNumber.h"

#include <QAbstractSpinBox>
#include <QLocale>
#include <QRegularExpression>

std::optional<TypedNumber> TypedNumber::read(const QString& text, const QString& prefix, const QString& suffix,
                                             bool wholeOnly)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    // Group 1 holds the digits after the point in "12.34" and group 2 those in ".5". Only one of
    // them can match, so their lengths add up to the decimal count: "12." gives 0 and ".5" gives
    // 1.
    static const QRegularExpression plainDecimal(QStringLiteral("^[+-]?(?:[0-9]+(?:\\.([0-9]*))?|\\.([0-9]+))$"));
    QStringView rest(text);
    // Prefix and suffix are each removed only where present, so text typed without the suffix
    // still reads.
    if (rest.startsWith(prefix)) {
        rest = rest.sliced(prefix.size());
    }
    if (rest.endsWith(suffix)) {
        rest = rest.chopped(suffix.size());
    }
    const QRegularExpressionMatch match = (wholeOnly ? wholeNumber : plainDecimal).match(rest.toString());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(rest, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return TypedNumber{value, static_cast<int>(match.capturedLength(1) + match.capturedLength(2))};
}

std::optional<QValidator::State> TypedNumber::state(const std::optional<TypedNumber>& number, const QString& input,
                                                    const QAbstractSpinBox& box, double minimum, double maximum,
                                                    int maxDecimals)
{
    if (number) {
        const bool fits = number->decimals <= maxDecimals && number->value >= minimum && number->value <= maximum;
        return fits ? QValidator::Acceptable : QValidator::Intermediate;
    }
    if (!box.isGroupSeparatorShown() && input.contains(box.locale().groupSeparator())) {
        return QValidator::Invalid;
    }
    return std::nullopt;
}
