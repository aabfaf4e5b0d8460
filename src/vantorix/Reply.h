#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

namespace vantorix {

using Array = std::vector<double>;
using Matrix = std::vector<std::vector<double>>;

// A formatted reply: nothing (no connection, or a callback command), a number, a text, a
// list of texts, an array or a matrix of numbers.
class Reply {
public:
    using Value = std::variant<std::monostate, double, QString, QStringList, Array, Matrix>;

    Reply() = default;
    Reply(double number) : m_value(number) {}
    Reply(QString text) : m_value(std::move(text)) {}
    Reply(const char* text) : m_value(QString::fromUtf8(text)) {}
    Reply(QStringList texts) : m_value(std::move(texts)) {}
    Reply(Array array) : m_value(std::move(array)) {}
    Reply(Matrix matrix) : m_value(std::move(matrix)) {}

    const Value& value() const { return m_value; }
    bool isNone() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isNumber() const { return std::holds_alternative<double>(m_value); }
    bool isText() const { return std::holds_alternative<QString>(m_value); }
    bool isTextList() const { return std::holds_alternative<QStringList>(m_value); }
    bool isArray() const { return std::holds_alternative<Array>(m_value); }
    bool isMatrix() const { return std::holds_alternative<Matrix>(m_value); }

    // Each accessor fails with util::NumberConversionError (numbers) or util::TypeError
    // (the others) naming what the reply holds instead.
    double number() const;
    // The number truncated toward zero, as a reading of a range or a code.
    int integer() const;
    const QString& text() const;
    const QStringList& texts() const;
    const Array& array() const;
    const Matrix& matrix() const;

    // A number is true when non-zero; a text, a list, an array or a matrix when not empty;
    // no reply is false.
    bool truthValue() const;

    // For messages and the log: 1.5, 'text', ['a', 'b'], [1.0, 2.0], [[1.0, 2.0]], None.
    QString toString() const;
    // What the reply holds: "none", "number", "text", "text list", "array" or "matrix".
    QString kindName() const;

    bool operator==(const Reply& other) const = default;

private:
    Value m_value;
};

}  // namespace vantorix

Q_DECLARE_METATYPE(vantorix::Reply)
