#pragma once

#include <QString>

#include <optional>

// What is wired to an SMU channel's terminals: I(V) and its inverse, for readings and
// for the voltage that a current-limited output settles at.
class LoadModel {
public:
    enum class Kind { Resistor, Diode, Open };

    static LoadModel resistor(double ohms) { return LoadModel(Kind::Resistor, ohms); }
    static LoadModel diode() { return LoadModel(Kind::Diode, 0.0); }
    static LoadModel open() { return LoadModel(Kind::Open, 0.0); }
    // "resistor:OHMS", "diode" or "open"; nothing for any other text.
    static std::optional<LoadModel> parse(const QString& text);

    Kind kind() const { return m_kind; }
    QString description() const;

    double current(double volts) const;
    // The voltage at which the load carries `amperes`.
    double voltage(double amperes) const;

private:
    LoadModel(Kind kind, double ohms) : m_kind(kind), m_ohms(ohms) {}

    Kind m_kind = Kind::Open;
    double m_ohms = 0.0;
};
