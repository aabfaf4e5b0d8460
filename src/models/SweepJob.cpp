/*
 * Runs one IV sweep plan through a shared IVCurveModel engine. The constructor validates the plan
 * and precomputes the secondary voltages and the points per curve. task() hands the session
 * lambdas that capture the engine and a copy of the settings. Reported updates build m_measured
 * through keep(); finish() replaces it with the engine's final family. Labels and the completeness
 * check read m_measured against the plan.
 */
#include "models/SweepJob.h"

#include "models/BoardType.h"
#include "models/IVSweepPlan.h"
#include "util/Failures.h"
#include "util/WorkerSignals.h"

#include <QVariant>

namespace models {

SweepJob::SweepJob(IVCurveSettings settings)
    : m_settings(std::move(settings)), m_engine(std::make_shared<IVCurveModel>())
{
    // A failed validation throws before any member is derived from the plan.
    IVSweepPlan::validate(m_settings);
    m_secondaries = IVSweepPlan::secondaryVoltages(m_settings);
    m_pointsPerCurve = IVSweepPlan::pointsPerCurve(m_settings);
}

void SweepJob::checkBoard(const QString& boardType, const QString& address) const
{
    // SMU 2 is needed when it is the voltage source or when the plan uses a secondary.
    const bool needsSmu2 = m_settings.voltage_source == 2 || IVSweepPlan::usesSecondary(m_settings);
    if (needsSmu2 && boardType == HALF_BOARD) {
        throw util::BadArgument(QStringLiteral("smu2 is not fitted on the half board at %1").arg(address));
    }
}

UnitSession::Task SweepJob::task()
{
    UnitSession::Task task;
    // The lambda holds its own shared_ptr to the engine and its own copy of the settings, so the
    // running sweep does not depend on this job's lifetime.
    task.run = [engine = m_engine, settings = m_settings](const std::shared_ptr<KelvraSMU>& unit,
                                                          util::WorkerSignals& reports) {
        return QVariant::fromValue(engine->measureFamily(unit, settings, reports));
    };
    task.stop = [engine = m_engine] { engine->stopMeasurement(); };
    return task;
}

void SweepJob::stop()
{
    m_engine->stopMeasurement();
}

bool SweepJob::stopRequested() const
{
    return m_engine->stopRequested();
}

void SweepJob::keep(const IVCurveUpdate& update)
{
    // A negative curve index is ignored.
    if (update.curve < 0) {
        return;
    }
    // Missing curves are created as empty maps, each with this update's secondary voltage; for
    // example, a first update for curve 1 creates curves 0 and 1.
    while (m_measured.curves.size() <= update.curve) {
        m_measured.curves.append(IVCurveMap());
        m_measured.secondary_voltages.append(update.secondary_voltage);
    }
    // The update's data replaces the curve's map; it is not merged into it.
    m_measured.curves[update.curve] = update.data;
}

void SweepJob::finish(const IVCurveFamily& result)
{
    m_measured = result;
}

qsizetype SweepJob::pointsMeasured() const
{
    qsizetype count = 0;
    for (const IVCurveMap& curve : m_measured.curves) {
        count += curve.size();
    }
    return count;
}

bool SweepJob::complete() const
{
    // For example, 3 curves of 50 points are complete only with 3 measured curves holding 150
    // points in total.
    return m_measured.size() == curveCount() && pointsMeasured() == curveCount() * m_pointsPerCurve;
}

QString SweepJob::curveLabel(qsizetype curve) const
{
    // A single sweep has one label whatever the curve number.
    if (!m_settings.step_secondary) {
        return m_settings.plot_label.isEmpty() ? QStringLiteral("Measurement 1") : m_settings.plot_label;
    }
    const QString label =
        m_settings.plot_label.isEmpty() ? QStringLiteral("Measurement %1").arg(curve + 1) : m_settings.plot_label;
    // The measured secondary voltage is used when it exists; otherwise the planned one is.
    return label + IVSweepPlan::secondaryLabel(m_measured.secondary_voltages.value(curve, m_secondaries.value(curve)));
}

QStringList SweepJob::curveLabels() const
{
    QStringList labels;
    // One label per measured curve, not per planned curve.
    for (qsizetype c = 0; c < m_measured.size(); ++c) {
        labels << curveLabel(c);
    }
    return labels;
}

}  // namespace models
