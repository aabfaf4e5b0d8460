#pragma once

#include <QList>
#include <QMetaType>

namespace models {

// The readings of one IV sweep: voltages (V) and currents (A), of equal length. A sweep
// hands out copies while it still extends its own.
struct IVCurveMap {
    QList<double> voltage;
    QList<double> current;

    void append(double v, double i)
    {
        voltage.append(v);
        current.append(i);
    }
    qsizetype size() const { return voltage.size(); }
    bool isEmpty() const { return voltage.isEmpty(); }

    bool operator==(const IVCurveMap& other) const = default;
};

}  // namespace models

Q_DECLARE_METATYPE(models::IVCurveMap)
