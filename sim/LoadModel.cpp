#include "LoadModel.h"

#include <algorithm>
#include <cmath>

namespace {
// A small silicon diode: about 0.4 uA at 0.6 V, 2 mA at 1 V.
constexpr double saturationCurrent = 1e-12;
constexpr double thermalVoltage = 0.02585;
constexpr double ideality = 1.8;
constexpr double slope = ideality * thermalVoltage;
// Leakage of open terminals, so that an open channel does not read exactly zero.
constexpr double openConductance = 1e-12;
}  // namespace

std::optional<LoadModel> LoadModel::parse(const QString& text)
{
    const QString load = text.trimmed().toLower();
    if (load == QLatin1String("diode")) {
        return diode();
    }
    if (load == QLatin1String("open")) {
        return open();
    }
    if (load.startsWith(QLatin1String("resistor:"))) {
        bool ok = false;
        const double ohms = load.mid(9).toDouble(&ok);
        if (ok && std::isfinite(ohms) && ohms > 0.0) {
            return resistor(ohms);
        }
    }
    return std::nullopt;
}

QString LoadModel::description() const
{
    switch (m_kind) {
    case Kind::Resistor:
        return QStringLiteral("resistor:%1").arg(m_ohms);
    case Kind::Diode:
        return QStringLiteral("diode");
    case Kind::Open:
        break;
    }
    return QStringLiteral("open");
}

double LoadModel::current(double volts) const
{
    switch (m_kind) {
    case Kind::Resistor:
        return volts / m_ohms;
    case Kind::Diode:
        return saturationCurrent * std::expm1(volts / slope);
    case Kind::Open:
        break;
    }
    return volts * openConductance;
}

double LoadModel::voltage(double amperes) const
{
    switch (m_kind) {
    case Kind::Resistor:
        return amperes * m_ohms;
    case Kind::Diode:
        // Reverse currents below -Is cannot flow through the diode; the output saturates.
        return slope * std::log1p(std::max(amperes / saturationCurrent, -1.0 + 1e-12));
    case Kind::Open:
        break;
    }
    return amperes / openConductance;
}
