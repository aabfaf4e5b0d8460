#pragma once

#include "Pybind.h"
#include "models/data_models/IVCurveMap.h"
#include "models/data_models/IVCurveSettings.h"
#include "models/data_models/RunContext.h"

#include <QString>

#include <optional>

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

    // The sweep's context for save(): plan, unit, times and settings.
    void setSweep(models::SweepRecord sweep) { m_sweep = std::move(sweep); }

    // layout "iv": the IV tab's layout, "LABEL Voltage (V)", "LABEL Current (A)"; "long":
    // one row per point (files::IVCurveFile::longTable). ".csv" or ".txt". With `context`,
    // the run's context file PATH.json beside it; one that cannot be written is a
    // RuntimeWarning, and the curve's file stays written.
    void save(const pybind11::object& path, const QString& layout, bool context) const;

private:
    static pybind11::array_t<double> array(const QList<double>& values);

    models::IVCurveMap m_points;
    models::IVCurveSettings m_settings;
    QString m_label;
    bool m_complete;
    std::optional<models::SweepRecord> m_sweep;
    pybind11::object m_voltage;
    pybind11::object m_current;
};

}  // namespace pyquillon
