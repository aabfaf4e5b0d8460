#include "SweepCurve.h"

#include "ContextWarning.h"
#include "KelvraFileFunctions/FileFunctions.h"
#include "KelvraFileFunctions/IVCurveFile.h"
#include "KelvraFileFunctions/RunContextFile.h"
#include "SampleFile.h"
#include "cli/IvCommand.h"
#include "models/IVSweepPlan.h"
#include "util/Failures.h"
#include "util/NumberText.h"

#include <algorithm>

namespace py = pybind11;

namespace pyquillon {

SweepCurve::SweepCurve(models::IVCurveMap points, models::IVCurveSettings settings, bool complete)
    : m_points(std::move(points)), m_settings(std::move(settings)),
      m_label(cli::IvCommand::curveLabel(m_settings.plot_label)), m_complete(complete)
{
}

py::array_t<double> SweepCurve::array(const QList<double>& values)
{
    py::array_t<double> result(static_cast<py::ssize_t>(values.size()));
    std::copy(values.cbegin(), values.cend(), result.mutable_data());
    result.attr("flags").attr("writeable") = false;
    return result;
}

py::array_t<double> SweepCurve::voltage()
{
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

QString SweepCurve::repr() const
{
    return QStringLiteral("<quillon.Curve '%1': %2 points on smu%3, %4 V to %5 V in steps of %6 V%7%8>")
        .arg(m_label)
        .arg(size())
        .arg(m_settings.voltage_source)
        .arg(util::numberText(m_settings.start_voltage), util::numberText(m_settings.end_voltage),
             util::numberText(m_settings.step_voltage))
        .arg(m_settings.hysteresis ? QStringLiteral(" and back") : QString(),
             m_complete ? QString() : QStringLiteral(", stopped early"));
}

void SweepCurve::save(const py::object& pathObject, const QString& layout, bool context) const
{
    const QString path = SampleFile::pathText(pathObject);
    if (layout != QLatin1String("iv") && layout != QLatin1String("long")) {
        throw py::value_error(QStringLiteral("layout takes 'iv' or 'long', not '%1'").arg(layout).toStdString());
    }
    const bool longLayout = layout == QLatin1String("long");
    const std::optional<double> secondary = models::IVSweepPlan::usesSecondary(m_settings)
                                                ? std::optional<double>(m_settings.secondary_voltage)
                                                : std::nullopt;
    const files::Table table = longLayout ? files::IVCurveFile::longTable({{1, m_label, secondary, m_points}})
                                          : cli::IvCommand::curveTable(m_settings.plot_label, m_points);
    {
        const py::gil_scoped_release released;
        files::saveToFile(table, path);
    }
    if (!context) {
        return;
    }
    models::RunContext run;
    run.front_end = QStringLiteral("Python Curve.save");
    models::CurveRecord curve;
    curve.number = 1;
    curve.label = m_label;
    curve.secondary_voltage = secondary;
    curve.points = m_points.size();
    curve.secondary_recorded = m_points.hasSecondary();
    if (!longLayout) {
        curve.column = 0;
    }
    if (m_sweep) {
        run.sweeps << *m_sweep;
        run.unit = m_sweep->unit;
        run.start_ms = m_sweep->start_ms;
        run.end_ms = m_sweep->end_ms;
        curve.sweep = 0;
    }
    run.curves << curve;
    try {
        files::RunContextFile::write(run, path);
    } catch (const util::Failure& failure) {
        warnContextFailure(path, failure.message());
    }
}

}  // namespace pyquillon
