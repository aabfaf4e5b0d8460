#pragma once

#include "Pybind.h"
#include "models/data_models/IVCurveMap.h"
#include "models/data_models/IVCurveSettings.h"

#include <QString>

namespace pyquillon {

// What unit.sweep() returns: the measured points and the settings that made them, with
// the IV tab's file layout for saving. `complete` is false for a sweep a stop ended early.
class SweepCurve {
public:
    SweepCurve(models::IVCurveMap points, models::IVCurveSettings settings, bool complete);

    // Read-only arrays over copies of the points, made on first use.
    pybind11::array_t<double> voltage();
    pybind11::array_t<double> current();
    const QString& label() const { return m_label; }
    const models::IVCurveSettings& settings() const { return m_settings; }
    bool complete() const { return m_complete; }
    qsizetype size() const { return m_points.size(); }
    QString repr() const;

    // The IV tab's layout: "LABEL Voltage (V)", "LABEL Current (A)"; ".csv" or ".txt".
    void save(const QString& path) const;

private:
    static pybind11::array_t<double> array(const QList<double>& values);

    models::IVCurveMap m_points;
    models::IVCurveSettings m_settings;
    QString m_label;
    bool m_complete;
    pybind11::object m_voltage;
    pybind11::object m_current;
};

}  // namespace pyquillon
