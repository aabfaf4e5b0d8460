#include "SweepCurve.h"

#include "KelvraFileFunctions/FileFunctions.h"
#include "KelvraFileFunctions/IVCurveFile.h"
#include "util/NumberText.h"

#include <algorithm>

namespace py = pybind11;

namespace pyquillon {

SweepCurve::SweepCurve(models::IVCurveMap points, models::IVCurveSettings settings, QString label, bool complete,
                       std::optional<double> secondaryVoltage)
    : m_points(std::move(points)), m_settings(std::move(settings)), m_label(std::move(label)), m_complete(complete),
      m_secondaryVoltage(secondaryVoltage)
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

py::object SweepCurve::secondaryCurrent()
{
    return m_points.hasSecondary() ? py::object(array(m_points.secondary_current)) : py::none();
}

py::object SweepCurve::secondaryReadings()
{
    return m_points.hasSecondary() ? py::object(array(m_points.secondary_voltage)) : py::none();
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

void SweepCurve::save(const QString& path) const
{
    const files::Table table = files::IVCurveFile::table({{m_label, m_points}});
    const py::gil_scoped_release released;
    files::saveToFile(table, path);
}

SweepFamily::SweepFamily(QList<SweepCurve> curves, bool complete) : m_curves(std::move(curves)), m_complete(complete) {}

SweepCurve& SweepFamily::at(qsizetype index)
{
    const qsizetype n = size();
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
        voltages << curve.secondaryVoltage().value_or(0.0);
    }
    return SweepCurve::array(voltages);
}

QString SweepFamily::repr() const
{
    const QString channel =
        m_curves.isEmpty() ? QString() : QString::number(m_curves.constFirst().settings().voltage_source);
    return QStringLiteral("<quillon.Family of %1 curves on smu%2%3>")
        .arg(size())
        .arg(channel, m_complete ? QString() : QStringLiteral(", stopped early"));
}

void SweepFamily::save(const QString& path) const
{
    QList<files::IVCurveFile::Curve> curves;
    for (const SweepCurve& curve : m_curves) {
        curves << files::IVCurveFile::Curve{curve.label(), curve.points()};
    }
    const files::Table table = files::IVCurveFile::table(curves);
    const py::gil_scoped_release released;
    files::saveToFile(table, path);
}

}  // namespace pyquillon
