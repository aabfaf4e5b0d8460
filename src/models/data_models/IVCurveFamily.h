#pragma once

#include "models/data_models/IVCurveMap.h"

#include <QList>
#include <QMetaType>

namespace models {

// The curves of one run of the sweep engine, one per secondary voltage in the order they
// were measured; a single sweep is a family of one. A stopped family holds the curves
// begun, the last one possibly short.
struct IVCurveFamily {
    QList<double> secondary_voltages;  // V, as set on the other channel; one per curve
    QList<IVCurveMap> curves;

    qsizetype size() const { return curves.size(); }

    bool operator==(const IVCurveFamily& other) const = default;
};

// One point more of a family: the curve being measured (from 0), its secondary voltage and
// a copy of that curve so far.
struct IVCurveUpdate {
    int curve = 0;
    double secondary_voltage = 0.0;
    IVCurveMap data;

    bool operator==(const IVCurveUpdate& other) const = default;
};

}  // namespace models

Q_DECLARE_METATYPE(models::IVCurveFamily)
Q_DECLARE_METATYPE(models::IVCurveUpdate)
