#pragma once

#include <QString>

#include <variant>

namespace vantorix {

// A word or an argument of a command: text, integer, double or boolean. Each kind has its
// own constructor so that a string literal never silently becomes a boolean.
class Argument {
public:
    Argument(const char* text) : m_value(QString::fromUtf8(text)) {}
    Argument(QString text) : m_value(std::move(text)) {}
    Argument(QLatin1String text) : m_value(QString(text)) {}
    Argument(int value) : m_value(static_cast<long long>(value)) {}
    Argument(long value) : m_value(static_cast<long long>(value)) {}
    Argument(long long value) : m_value(value) {}
    Argument(unsigned value) : m_value(static_cast<long long>(value)) {}
    Argument(double value) : m_value(value) {}
    Argument(float value) : m_value(static_cast<double>(value)) {}
    Argument(bool value) : m_value(value) {}

    // The text the unit reads: text unchanged, integers in decimal, booleans "True" and
    // "False", doubles in the shared number rendering (util::numberText).
    QString text() const;

    const std::variant<QString, long long, double, bool>& value() const { return m_value; }
    bool operator==(const Argument& other) const = default;

private:
    std::variant<QString, long long, double, bool> m_value;
};

}  // namespace vantorix
