#include "cli/IvCommand.h"

#include "KelvraFileFunctions/IVCurveFile.h"
#include "cli/CliFailures.h"
#include "cli/ContextSidecar.h"
#include "cli/FailureSorting.h"
#include "cli/InterruptWatcher.h"
#include "cli/TableWriter.h"
#include "cli/UnitAccess.h"
#include "models/IVCurveModel.h"
#include "models/IVSweepPlan.h"
#include "models/RunRecorder.h"
#include "util/NumberText.h"
#include "util/Worker.h"

#include <QEventLoop>
#include <QThreadPool>

#include <algorithm>
#include <csignal>
#include <optional>

namespace cli {

namespace {

QString familyLabel(const models::IVCurveSettings& settings, qsizetype curve, double secondary_voltage)
{
    if (!settings.step_secondary) {
        return IvCommand::curveLabel(settings.plot_label);
    }
    const QString label =
        settings.plot_label.isEmpty() ? QStringLiteral("Measurement %1").arg(curve + 1) : settings.plot_label;
    return label + models::IVSweepPlan::secondaryLabel(secondary_voltage);
}

// The voltage the other channel was held at for curve `curve`; none when it was unused.
std::optional<double> secondaryOf(const models::IVCurveSettings& settings, const models::IVCurveFamily& family,
                                  qsizetype curve)
{
    if (!models::IVSweepPlan::usesSecondary(settings)) {
        return std::nullopt;
    }
    return settings.step_secondary ? family.secondary_voltages.value(curve) : settings.secondary_voltage;
}

// The points received so far: a failed run has no result, but what it measured is kept.
void keep(models::IVCurveFamily& family, const models::IVCurveUpdate& update)
{
    while (family.curves.size() <= update.curve) {
        family.curves.append(models::IVCurveMap());
        family.secondary_voltages.append(update.secondary_voltage);
    }
    family.curves[update.curve] = update.data;
}

qsizetype pointCount(const models::IVCurveFamily& family)
{
    qsizetype count = 0;
    for (const models::IVCurveMap& curve : family.curves) {
        count += curve.size();
    }
    return count;
}

}  // namespace

IvCommand::IvCommand(IvOptions options, Console console, InterruptWatcher& interrupts)
    : m_options(std::move(options)), m_console(console), m_interrupts(interrupts)
{
}

QString IvCommand::curveLabel(const QString& label)
{
    return label.isEmpty() ? QStringLiteral("Measurement 1") : label;
}

files::Table IvCommand::curveTable(const QString& label, const models::IVCurveMap& curve)
{
    return files::IVCurveFile::table({{curveLabel(label), curve}});
}

files::Table IvCommand::familyTable(const models::IVCurveSettings& settings, const models::IVCurveFamily& family)
{
    QList<files::IVCurveFile::Curve> curves;
    for (qsizetype c = 0; c < family.size(); ++c) {
        curves << files::IVCurveFile::Curve{familyLabel(settings, c, family.secondary_voltages.value(c)),
                                            family.curves.at(c)};
    }
    return files::IVCurveFile::table(curves);
}

files::Table IvCommand::longTable(const models::IVCurveSettings& settings, const models::IVCurveFamily& family)
{
    QList<files::IVCurveFile::NumberedCurve> curves;
    for (qsizetype c = 0; c < family.size(); ++c) {
        curves << files::IVCurveFile::NumberedCurve{static_cast<int>(c + 1),
                                                    familyLabel(settings, c, family.secondary_voltages.value(c)),
                                                    secondaryOf(settings, family, c), family.curves.at(c)};
    }
    return files::IVCurveFile::longTable(curves);
}

files::Table IvCommand::table(CurveLayout layout, const models::IVCurveSettings& settings,
                              const models::IVCurveFamily& family)
{
    return layout == CurveLayout::Long ? longTable(settings, family) : familyTable(settings, family);
}

QList<models::CurveRecord> IvCommand::curveRecords(CurveLayout layout, const models::IVCurveSettings& settings,
                                                   const models::IVCurveFamily& family)
{
    QList<models::CurveRecord> records;
    int column = 0;
    for (qsizetype c = 0; c < family.size(); ++c) {
        const models::IVCurveMap& curve = family.curves.at(c);
        models::CurveRecord record;
        record.number = static_cast<int>(c + 1);
        record.label = familyLabel(settings, c, family.secondary_voltages.value(c));
        record.secondary_voltage = secondaryOf(settings, family, c);
        record.points = curve.size();
        record.secondary_recorded = curve.hasSecondary();
        record.sweep = 0;
        if (layout == CurveLayout::Tab) {
            record.column = column;
            column += record.secondary_recorded ? 4 : 2;
        }
        records << record;
    }
    return records;
}

ExitCode IvCommand::run()
{
    const models::IVCurveSettings& settings = m_options.settings;
    const TableWriter writer(m_options.output, m_console);
    // A file that cannot be written is found out before the sweep, without touching it: a
    // sweep that never starts leaves the file that was there.
    writer.checkWritable();
    const std::shared_ptr<models::KelvraSMU> smu = openUnit(m_options.address);
    if (settings.voltage_source == 2 || models::IVSweepPlan::usesSecondary(settings)) {
        requireFitted(*smu, QStringLiteral("smu2"));
    }
    if (ContextSidecar(m_options.output, m_options.context, m_console).wanted()) {
        // The limits the sweep leaves as they are, and the MAC address, for the context file.
        talkingToUnit([&] { models::completeContext(*smu, models::SweepRecorder::channelsOf(settings)); });
    }
    // From here on a signal stops the sweep, which switches the channels off.
    m_interrupts.armSwitchOff();
    m_interrupts.poll();
    if (m_interrupts.received() != 0) {
        return exitCodeForSignal(m_interrupts.received());
    }

    const qsizetype points = models::IVSweepPlan::pointsPerCurve(settings);
    const qsizetype curves = models::IVSweepPlan::secondaryVoltages(settings).size();
    models::IVCurveModel model;
    QThreadPool pool;
    QEventLoop loop;
    QObject receiver;
    models::IVCurveFamily measured;
    std::optional<models::IVCurveFamily> result;
    std::optional<util::ErrorInfo> failure;
    bool unitLost = false;

    auto* worker = new util::Worker([&model, smu, settings](util::WorkerSignals& workerSignals) {
        // A reply that is not a number is the unit's fault, as everywhere else on the command line.
        return talkingToUnit([&] { return QVariant::fromValue(model.measureFamily(smu, settings, workerSignals)); });
    });
    const util::WorkerSignals* sweepSignals = worker->signalsObject();
    QObject::connect(sweepSignals, &util::WorkerSignals::data, &receiver, [&](const QVariant& value) {
        const auto update = value.value<models::IVCurveUpdate>();
        keep(measured, update);
        if (update.data.isEmpty()) {
            return;
        }
        const QString reading =
            QStringLiteral("%1 V, %2 A")
                .arg(util::numberText(update.data.voltage.last()), util::numberText(update.data.current.last()));
        if (settings.step_secondary) {
            m_console.note(QStringLiteral("curve %1 of %2, point %3 of %4: %5")
                               .arg(update.curve + 1)
                               .arg(curves)
                               .arg(update.data.size())
                               .arg(points)
                               .arg(reading));
        } else {
            m_console.note(QStringLiteral("point %1 of %2: %3").arg(update.data.size()).arg(points).arg(reading));
        }
    });
    QObject::connect(sweepSignals, &util::WorkerSignals::result, &receiver,
                     [&](const QVariant& value) { result = value.value<models::IVCurveFamily>(); });
    QObject::connect(sweepSignals, &util::WorkerSignals::comm_error, &receiver, [&](const util::ErrorInfo& info) {
        failure = info;
        unitLost = true;
    });
    QObject::connect(sweepSignals, &util::WorkerSignals::error, &receiver,
                     [&](const util::ErrorInfo& info) { failure = info; });
    QObject::connect(sweepSignals, &util::WorkerSignals::finished, &loop, &QEventLoop::quit);
    QObject::connect(&m_interrupts, &InterruptWatcher::interrupted, &receiver, [&](int, bool first) {
        m_console.note(first ? QStringLiteral("Stopping the sweep: switching the channels off.")
                             : QStringLiteral("Switching the channels off; please wait."));
        model.stopMeasurement();
    });

    // The sweep's context: its plan, the unit, when it ran and the settings it began with.
    models::SweepRecorder sweepRecorder(*smu, settings);
    pool.start(worker);
    loop.exec();
    pool.waitForDone();
    sweepRecorder.finish();

    // A failed sweep has no result, but the points it did measure are kept.
    const models::IVCurveFamily& family = result ? *result : measured;
    const qsizetype measuredPoints = pointCount(family);
    if (result || measuredPoints > 0) {
        try {
            writer.save(table(m_options.layout, settings, family));
        } catch (const OutputError& writeFailure) {
            // Not lost: the curves go to the terminal instead.
            m_console.error(writeFailure.message());
            TableWriter(TableTarget{}, m_console).save(table(m_options.layout, settings, family));
            return OutputFailure;
        }
        models::RunContext context;
        context.front_end = QStringLiteral("quillon-cli iv");
        context.sweeps << sweepRecorder.record();
        context.unit = context.sweeps.constFirst().unit;
        context.start_ms = context.sweeps.constFirst().start_ms;
        context.end_ms = context.sweeps.constFirst().end_ms;
        context.curves = curveRecords(m_options.layout, settings, family);
        ContextSidecar(m_options.output, m_options.context, m_console).write(context);
    }
    if (failure) {
        if (unitLost) {
            m_console.error(QStringLiteral("communication with the unit failed: %1").arg(failure->message));
        } else {
            m_console.error(QStringLiteral("the sweep failed: %1: %2").arg(failure->title, failure->message));
        }
        if (measuredPoints > 0) {
            m_console.note(
                QStringLiteral("The %1 points measured before the failure were written.").arg(measuredPoints));
        }
        return unitLost ? CommunicationFailure : InternalFailure;
    }
    if (m_interrupts.received() != 0) {
        return exitCodeForSignal(m_interrupts.received());
    }
    return Success;
}

}  // namespace cli
