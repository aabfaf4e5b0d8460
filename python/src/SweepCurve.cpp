/*
 * Holds the results of unit.sweep() for Python. SweepCurve keeps one curve's points and settings
 * and exposes them as read-only NumPy arrays, and SweepFamily holds several such curves. Saving
 * from either goes through saveCurves. It builds one table in the 'iv' layout (curves side by side
 * in columns) or the 'long' layout (one row per point, curves numbered from 1), and writes the
 * table without the GIL. It can then write a context file that describes each curve, its columns
 * and the shared sweep. A failed context file becomes a warning and leaves the data file in place.
 */
#include "SweepCurve.h"

#include "ContextWarning.h"
#include "KelvraFileFunctions/FileFunctions.h"
#include "KelvraFileFunctions/IVCurveFile.h"
#include "KelvraFileFunctions/RunContextFile.h"
#include "Quantities.h"
#include "models/IVSweepPlan.h"
#include "util/Failures.h"
#include "util/NumberText.h"

#include <algorithm>

namespace py = pybind11;

namespace pyquillon {

namespace {

// Writes curves in the layout asked for, then their context file beside them.
void saveCurves(const QList<const SweepCurve*>& curves, const py::object& pathObject, const QString& layout,
                bool context, const QString& frontEnd)
{
    // The path is converted before the layout is checked, so a wrong path type raises TypeError
    // first.
    const QString path = pathText(pathObject, QStringLiteral("path"));
    if (layout != QLatin1String("iv") && layout != QLatin1String("long")) {
        throw py::value_error(QStringLiteral("layout takes 'iv' or 'long', not '%1'").arg(layout).toStdString());
    }
    const bool longLayout = layout == QLatin1String("long");
    files::Table table;
    if (longLayout) {
        QList<files::IVCurveFile::NumberedCurve> numbered;
        for (qsizetype c = 0; c < curves.size(); ++c) {
            // Curves are numbered from 1 in list order; the long layout also carries each curve's
            // held voltage.
            numbered << files::IVCurveFile::NumberedCurve{static_cast<int>(c + 1), curves.at(c)->label(),
                                                          curves.at(c)->heldVoltage(), curves.at(c)->points()};
        }
        table = files::IVCurveFile::longTable(numbered);
    } else {
        QList<files::IVCurveFile::Curve> columns;
        for (const SweepCurve* curve : curves) {
            columns << files::IVCurveFile::Curve{curve->label(), curve->points()};
        }
        table = files::IVCurveFile::table(columns);
    }
    {
        // The table is fully built beforehand, so the GIL can be released for the file write
        // alone.
        const py::gil_scoped_release released;
        files::saveToFile(table, path);
    }
    if (!context) {
        return;
    }
    models::RunContext run;
    run.front_end = frontEnd;
    int column = 0;
    for (qsizetype c = 0; c < curves.size(); ++c) {
        const SweepCurve& curve = *curves.at(c);
        models::CurveRecord record;
        record.number = static_cast<int>(c + 1);
        record.label = curve.label();
        record.secondary_voltage = curve.heldVoltage();
        record.points = curve.size();
        record.secondary_recorded = curve.points().hasSecondary();
        // Only the iv layout has per-curve column offsets. Each curve takes 2 columns, or 4 with
        // the secondary readings, so curves with, without and with secondary readings start at
        // columns 0, 4 and 6.
        if (!longLayout) {
            record.column = column;
            column += record.secondary_recorded ? 4 : 2;
        }
        // The curves of one unit.sweep() share its sweep.
        if (curve.sweep()) {
            // Only the first sweep record is stored, and every curve that has one refers to index
            // 0.
            if (run.sweeps.isEmpty()) {
                run.sweeps << *curve.sweep();
            }
            record.sweep = 0;
        }
        run.curves << record;
    }
    // With no sweep record, the unit and the times keep RunContext's defaults.
    if (!run.sweeps.isEmpty()) {
        run.unit = run.sweeps.constFirst().unit;
        run.start_ms = run.sweeps.constFirst().start_ms;
        run.end_ms = run.sweeps.constFirst().end_ms;
    }
    try {
        files::RunContextFile::write(run, path);
    } catch (const util::Failure& failure) {
        warnContextFailure(path, failure.message());
    }
}

}  // namespace

SweepCurve::SweepCurve(models::IVCurveMap points, models::IVCurveSettings settings, QString label, bool complete,
                       std::optional<double> secondaryVoltage)
    : m_points(std::move(points)), m_settings(std::move(settings)), m_label(std::move(label)), m_complete(complete),
      m_secondaryVoltage(secondaryVoltage)
{
}

py::array_t<double> SweepCurve::array(const QList<double>& values)
{
    // A fresh one-dimensional array sized to the list; the values are copied into it.
    py::array_t<double> result(static_cast<py::ssize_t>(values.size()));
    std::copy(values.cbegin(), values.cend(), result.mutable_data());
    // Marked read-only so that a script cannot alter the curve's data through it.
    result.attr("flags").attr("writeable") = false;
    return result;
}

py::array_t<double> SweepCurve::voltage()
{
    // Built once and kept in m_voltage, so repeated reads return the same array object.
    if (!m_voltage) {
        m_voltage = array(m_points.voltage);
    }
    return m_voltage.cast<py::array_t<double>>();
}

py::array_t<double> SweepCurve::current()
{
    if (!m_current) {
        m_current = array(m_points.current);
    }
    return m_current.cast<py::array_t<double>>();
}

py::object SweepCurve::secondaryCurrent()
{
    // Not kept, unlike voltage and current: each read makes a new array.
    return m_points.hasSecondary() ? py::object(array(m_points.secondary_current)) : py::none();
}

py::object SweepCurve::secondaryReadings()
{
    return m_points.hasSecondary() ? py::object(array(m_points.secondary_voltage)) : py::none();
}

QString SweepCurve::repr() const
{
    // The last two fields are empty for a one-way sweep that completed; ' and back' and ', stopped
    // early' are appended only when they apply.
    return QStringLiteral("<quillon.Curve '%1': %2 points on smu%3, %4 V to %5 V in steps of %6 V%7%8>")
        .arg(m_label)
        .arg(size())
        .arg(m_settings.voltage_source)
        .arg(util::numberText(m_settings.start_voltage), util::numberText(m_settings.end_voltage),
             util::numberText(m_settings.step_voltage))
        .arg(m_settings.hysteresis ? QStringLiteral(" and back") : QString(),
             m_complete ? QString() : QStringLiteral(", stopped early"));
}

std::optional<double> SweepCurve::heldVoltage() const
{
    // A family curve's own voltage comes first. Otherwise the settings' secondary voltage counts
    // only when the plan uses the secondary channel.
    if (m_secondaryVoltage) {
        return m_secondaryVoltage;
    }
    return models::IVSweepPlan::usesSecondary(m_settings) ? std::optional<double>(m_settings.secondary_voltage)
                                                          : std::nullopt;
}

void SweepCurve::save(const py::object& path, const QString& layout, bool context) const
{
    saveCurves({this}, path, layout, context, QStringLiteral("Python Curve.save"));
}

SweepFamily::SweepFamily(QList<SweepCurve> curves, bool complete) : m_curves(std::move(curves)), m_complete(complete) {}

SweepCurve& SweepFamily::at(qsizetype index)
{
    const qsizetype n = size();
    // Negative indices count from the end as in Python: with 3 curves, -1 is index 2 and -3 is
    // index 0, while 3 and -4 raise IndexError.
    const qsizetype i = index < 0 ? index + n : index;
    if (i < 0 || i >= n) {
        throw py::index_error(
            QStringLiteral("the family has %1 curves, not one at %2").arg(n).arg(index).toStdString());
    }
    return m_curves[i];
}

py::array_t<double> SweepFamily::secondaryVoltages() const
{
    QList<double> voltages;
    for (const SweepCurve& curve : m_curves) {
        // A curve without a secondary voltage reads as 0.0 in the array.
        voltages << curve.secondaryVoltage().value_or(0.0);
    }
    return SweepCurve::array(voltages);
}

QString SweepFamily::repr() const
{
    // An empty family leaves the channel number blank, so the text reads 'smu' alone.
    const QString channel =
        m_curves.isEmpty() ? QString() : QString::number(m_curves.constFirst().settings().voltage_source);
    return QStringLiteral("<quillon.Family of %1 curves on smu%2%3>")
        .arg(size())
        .arg(channel, m_complete ? QString() : QStringLiteral(", stopped early"));
}

void SweepFamily::save(const py::object& path, const QString& layout, bool context) const
{
    QList<const SweepCurve*> curves;
    // Pointers into m_curves, which stays unchanged while saving.
    for (const SweepCurve& curve : m_curves) {
        curves << &curve;
    }
    saveCurves(curves, path, layout, context, QStringLiteral("Python Family.save"));
}

}  // namespace pyquillon
