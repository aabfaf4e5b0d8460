#pragma once

#include <QList>
#include <QMetaType>

namespace models {

// The readings of one IV sweep: voltages (V) and currents (A), of equal length. A sweep
// hands out copies while it still extends its own. When the other channel's current was
// recorded, its voltage and current at each point are kept too, of the same length;
// otherwise both lists are empty.
struct IVCurveMap {
    QList<double> voltage;
    QList<double> current;
    // Initialised here, so that the readings alone still make a whole map: {voltage, current}.
    QList<double> secondary_voltage{};
    QList<double> secondary_current{};

    void append(double v, double i)
    {
        voltage.append(v);
        current.append(i);
    }
    void appendSecondary(double v, double i)
    {
        secondary_voltage.append(v);
        secondary_current.append(i);
    }
    qsizetype size() const { return voltage.size(); }
    bool hasSecondary() const { return !secondary_current.isEmpty(); }
    bool isEmpty() const { return voltage.isEmpty(); }

    bool operator==(const IVCurveMap& other) const = default;
};

}  // namespace models

Q_DECLARE_METATYPE(models::IVCurveMap)
