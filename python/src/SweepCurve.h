#pragma once

#include "Pybind.h"
#include "models/data_models/IVCurveMap.h"
#include "models/data_models/IVCurveSettings.h"
#include "models/data_models/RunContext.h"

#include <QList>
#include <QString>

#include <optional>

namespace pyquillon {

// One curve of unit.sweep(): the measured points and the settings that made them, with the
// IV tab's file layout for saving. `complete` is false for a sweep a stop or a failure ended
// early. A curve of a family knows the voltage the other channel was held at; with the
// secondary current recorded, it carries the other channel's readings at every point too.
class SweepCurve {
public:
    SweepCurve(models::IVCurveMap points, models::IVCurveSettings settings, QString label, bool complete,
               std::optional<double> secondaryVoltage = std::nullopt);

    // Read-only arrays over copies of the points, made on first use.
    pybind11::array_t<double> voltage();
    pybind11::array_t<double> current();
    // The other channel's readings at every point, or None when they were not recorded.
    pybind11::object secondaryCurrent();
    pybind11::object secondaryReadings();
    const QString& label() const { return m_label; }
    std::optional<double> secondaryVoltage() const { return m_secondaryVoltage; }
    const models::IVCurveSettings& settings() const { return m_settings; }
    const models::IVCurveMap& points() const { return m_points; }
    bool complete() const { return m_complete; }
    qsizetype size() const { return m_points.size(); }
    QString repr() const;

    // The voltage the other channel was held at: a family curve's, or a single sweep's
    // held secondary voltage; none when the other channel was unused.
    std::optional<double> heldVoltage() const;
    // The sweep's context for save(): plan, unit, times and settings.
    void setSweep(models::SweepRecord sweep) { m_sweep = std::move(sweep); }
    const std::optional<models::SweepRecord>& sweep() const { return m_sweep; }

    // layout "iv": the IV tab's layout, "LABEL Voltage (V)", "LABEL Current (A)" (and the
    // secondary columns when recorded); "long": one row per point
    // (files::IVCurveFile::longTable). ".csv" or ".txt". With `context`, the run's context
    // file PATH.json beside it; one that cannot be written is a RuntimeWarning, and the
    // curve's file stays written.
    void save(const pybind11::object& path, const QString& layout, bool context) const;

    static pybind11::array_t<double> array(const QList<double>& values);

private:
    models::IVCurveMap m_points;
    models::IVCurveSettings m_settings;
    QString m_label;
    bool m_complete;
    std::optional<double> m_secondaryVoltage;
    std::optional<models::SweepRecord> m_sweep;
    pybind11::object m_voltage;
    pybind11::object m_current;
};

// What unit.sweep() returns for a family (a stepped secondary voltage): its curves in the
// order measured, one per secondary voltage, saved together in the IV tab's layout.
class SweepFamily {
public:
    SweepFamily(QList<SweepCurve> curves, bool complete);

    qsizetype size() const { return m_curves.size(); }
    SweepCurve& at(qsizetype index);
    const QList<SweepCurve>& curves() const { return m_curves; }
    pybind11::array_t<double> secondaryVoltages() const;
    bool complete() const { return m_complete; }
    QString repr() const;
    // As SweepCurve::save, every curve in one file.
    void save(const pybind11::object& path, const QString& layout, bool context) const;

private:
    QList<SweepCurve> m_curves;
    bool m_complete;
};

}  // namespace pyquillon
