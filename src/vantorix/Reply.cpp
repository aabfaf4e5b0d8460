/*
 * Accessors, a truth test and a printable form for Reply's variant value. Each typed accessor
 * looks for its alternative with std::get_if and otherwise throws, naming the kind the reply
 * holds. truthValue and toString dispatch over all six alternatives with std::visit.
 */
#include "vantorix/Reply.h"

#include "util/Failures.h"
#include "util/NumberText.h"

#include <cmath>
#include <limits>

namespace vantorix {

namespace {

QString quoted(const QString& text)
{
    // Texts in messages are cut to 80 characters plus "..." inside the quotes.
    constexpr qsizetype shown = 80;
    return QLatin1Char('\'') + (text.size() > shown ? text.left(shown) + QStringLiteral("...") : text) +
           QLatin1Char('\'');
}

QString arrayText(const Array& array)
{
    QStringList items;
    for (const double value : array) {
        items << util::numberText(value);
    }
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace

double Reply::number() const
{
    if (const auto* value = std::get_if<double>(&m_value)) {
        return *value;
    }
    // A text reply such as '5' also fails here: number() never parses text.
    throw util::NumberConversionError(QStringLiteral("The reply is not a number: %1").arg(toString()));
}

int Reply::integer() const
{
    // Truncation happens before the range test, so 2.9 gives 2, -2.9 gives -2, and 2147483647.5
    // still fits; NaN, the infinities and values such as 3e9 throw.
    const double value = std::trunc(number());
    if (!std::isfinite(value) || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        throw util::NumberConversionError(QStringLiteral("The reply is not an integer: %1").arg(toString()));
    }
    return static_cast<int>(value);
}

const QString& Reply::text() const
{
    if (const auto* value = std::get_if<QString>(&m_value)) {
        return *value;
    }
    throw util::TypeError(QStringLiteral("The reply is a %1, not a text: %2").arg(kindName(), toString()));
}

const QStringList& Reply::texts() const
{
    if (const auto* value = std::get_if<QStringList>(&m_value)) {
        return *value;
    }
    throw util::TypeError(QStringLiteral("The reply is a %1, not a list of texts: %2").arg(kindName(), toString()));
}

const Array& Reply::array() const
{
    if (const auto* value = std::get_if<Array>(&m_value)) {
        return *value;
    }
    throw util::TypeError(QStringLiteral("The reply is a %1, not an array: %2").arg(kindName(), toString()));
}

const Matrix& Reply::matrix() const
{
    if (const auto* value = std::get_if<Matrix>(&m_value)) {
        return *value;
    }
    throw util::TypeError(QStringLiteral("The reply is a %1, not a matrix: %2").arg(kindName(), toString()));
}

bool Reply::truthValue() const
{
    struct Truth {
        bool operator()(std::monostate) const { return false; }
        bool operator()(double value) const { return value != 0.0; }
        bool operator()(const QString& value) const { return !value.isEmpty(); }
        bool operator()(const QStringList& value) const { return !value.isEmpty(); }
        bool operator()(const Array& value) const { return !value.empty(); }
        bool operator()(const Matrix& value) const { return !value.empty(); }
    };
    return std::visit(Truth{}, m_value);
}

QString Reply::toString() const
{
    struct Text {
        QString operator()(std::monostate) const { return QStringLiteral("None"); }
        QString operator()(double value) const { return util::numberText(value); }
        QString operator()(const QString& value) const { return quoted(value); }
        QString operator()(const QStringList& value) const
        {
            QStringList items;
            for (const QString& item : value) {
                items << quoted(item);
            }
            return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
        }
        QString operator()(const Array& value) const { return arrayText(value); }
        QString operator()(const Matrix& value) const
        {
            QStringList rows;
            for (const Array& row : value) {
                rows << arrayText(row);
            }
            // A matrix prints as a bracketed list of its rows, each in the array form, e.g. [[a,
            // b], [c]].
            return QLatin1Char('[') + rows.join(QStringLiteral(", ")) + QLatin1Char(']');
        }
    };
    return std::visit(Text{}, m_value);
}

QString Reply::kindName() const
{
    // Indexed by the variant's alternative position, so this order must match Reply::Value:
    // monostate, double, QString, QStringList, Array, Matrix. An alternative with no entry here
    // would make at() throw std::out_of_range.
    static const std::array<const char*, 6> names{"none", "number", "text", "text list", "array", "matrix"};
    return QLatin1String(names.at(m_value.index()));
}

}  // namespace vantorix
