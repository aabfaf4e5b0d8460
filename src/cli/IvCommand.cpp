/*
 * Runs the iv command. It first checks that the output can be written, opens the unit, and
 * requires SMU 2 when it is the source or the secondary channel. It fills in context details when
 * a sidecar is wanted, arms the interrupt watcher, and runs a SweepJob through the blocking
 * session, with progress notes and a stop callback. Any exception is held until the recorder has
 * finished and the session has been left. The table and the JSON sidecar are then written, and the
 * failure or signal becomes the exit code. The static helpers turn the job's measured family into
 * the Tab or Long table and into per-curve context records.
 */
#include "cli/IvCommand.h"

#include "KelvraFileFunctions/IVCurveFile.h"
#include "cli/CliFailures.h"
#include "cli/ContextSidecar.h"
#include "cli/FailureSorting.h"
#include "cli/InterruptWatcher.h"
#include "cli/TableWriter.h"
#include "cli/UnitAccess.h"
#include "models/BlockingSession.h"
#include "models/IVSweepPlan.h"
#include "models/RunRecorder.h"
#include "models/SweepJob.h"
#include "util/CommunicationFailure.h"
#include "util/NumberText.h"

#include <exception>
#include <optional>

namespace cli {

namespace {

// The voltage the other channel was held at for curve `curve`; none when it was unused.
std::optional<double> secondaryOf(const models::SweepJob& job, qsizetype curve)
{
    // Returns nothing when the plan leaves the other channel unused.
    const models::IVCurveSettings& settings = job.settings();
    if (!models::IVSweepPlan::usesSecondary(settings)) {
        return std::nullopt;
    }
    // For a stepped family, the voltage measured for that curve is used, falling back to the
    // planned voltage at the same index; QList::value returns the fallback when the index is out
    // of range. A fixed secondary gives the same voltage for every curve.
    return settings.step_secondary
               ? job.measured().secondary_voltages.value(curve, job.secondaryVoltages().value(curve))
               : settings.secondary_voltage;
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
    // Wraps the single curve as a one-element list, so it goes through the same table builder as a
    // family.
    return files::IVCurveFile::table({{curveLabel(label), curve}});
}

files::Table IvCommand::familyTable(const models::IVCurveSettings& settings, const models::IVCurveFamily& family)
{
    // Builds a job that never runs and hands it the finished family. The labels then come from
    // SweepJob::curveLabel, exactly as for a sweep that ran.
    models::SweepJob labels(settings);
    labels.finish(family);
    return familyTable(labels);
}

files::Table IvCommand::familyTable(const models::SweepJob& job)
{
    QList<files::IVCurveFile::Curve> curves;
    const models::IVCurveFamily& family = job.measured();
    // Labels are taken by index, so each curve keeps the label for its position in the plan.
    for (qsizetype c = 0; c < family.size(); ++c) {
        curves << files::IVCurveFile::Curve{job.curveLabel(c), family.curves.at(c)};
    }
    return files::IVCurveFile::table(curves);
}

files::Table IvCommand::longTable(const models::SweepJob& job)
{
    QList<files::IVCurveFile::NumberedCurve> curves;
    const models::IVCurveFamily& family = job.measured();
    for (qsizetype c = 0; c < family.size(); ++c) {
        // Curve numbers start at 1 here and in curveRecords, so the table and the context file
        // match.
        curves << files::IVCurveFile::NumberedCurve{static_cast<int>(c + 1), job.curveLabel(c), secondaryOf(job, c),
                                                    family.curves.at(c)};
    }
    return files::IVCurveFile::longTable(curves);
}

files::Table IvCommand::table(CurveLayout layout, const models::SweepJob& job)
{
    return layout == CurveLayout::Long ? longTable(job) : familyTable(job);
}

QList<models::CurveRecord> IvCommand::curveRecords(CurveLayout layout, const models::SweepJob& job)
{
    QList<models::CurveRecord> records;
    // Running column offset in the Tab layout: each curve takes 2 columns, or 4 when its secondary
    // was recorded. For example, three curves where only the second has a secondary start at
    // columns 0, 2 and 6. The Long layout leaves column unset.
    int column = 0;
    const models::IVCurveFamily& family = job.measured();
    for (qsizetype c = 0; c < family.size(); ++c) {
        const models::IVCurveMap& curve = family.curves.at(c);
        models::CurveRecord record;
        record.number = static_cast<int>(c + 1);
        record.label = job.curveLabel(c);
        record.secondary_voltage = secondaryOf(job, c);
        record.points = curve.size();
        record.secondary_recorded = curve.hasSecondary();
        // Every curve is numbered as sweep 0, matching the single sweep record that run() puts in
        // the context.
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
    const TableWriter writer(m_options.output, m_console);
    // A file that cannot be written is found out before the sweep, without touching it: a
    // sweep that never starts leaves the file that was there.
    writer.checkWritable();
    models::SweepJob job(m_options.settings);
    models::BlockingSession session;
    const models::SmuProperties properties = openUnit(session, m_options.address);
    // A half board cannot run the sweep from SMU 2 or hold a secondary voltage on it, so this is
    // refused before anything is switched on.
    if (m_options.settings.voltage_source == 2 || models::IVSweepPlan::usesSecondary(m_options.settings)) {
        requireFitted(properties, m_options.address, QStringLiteral("smu2"));
    }
    const ContextSidecar sidecarWanted(m_options.output, m_options.context, m_console);
    if (sidecarWanted.wanted()) {
        // The limits the sweep leaves as they are, and the MAC address, for the context file.
        const QStringList channels = models::SweepRecorder::channelsOf(m_options.settings);
        // Runs only when a sidecar will be written. It fills in the context details for the
        // channels the sweep uses, before the signal handling is armed.
        talkingToUnit([&] {
            return session.query<bool>([&channels](models::KelvraSMU& unit) {
                models::completeContext(unit, channels);
                return true;
            });
        });
    }
    // From here on a signal stops the sweep, which switches the channels off.
    m_interrupts.armSwitchOff();
    // Before arming, a signal ends the program at once. A signal that arrives after arming but
    // before the sweep is picked up here, and the command returns its exit code without sweeping
    // or writing anything.
    m_interrupts.poll();
    if (m_interrupts.received() != 0) {
        return exitCodeForSignal(m_interrupts.received());
    }

    const qsizetype points = job.pointsPerCurve();
    const qsizetype curves = job.curveCount();
    const auto progress = [&](const models::IVCurveUpdate& update) {
        // Skips updates that carry no point. Otherwise the latest point is printed, and its count
        // doubles as the point number, for example "curve 2 of 3, point 5 of 101: ...".
        if (update.data.isEmpty()) {
            return;
        }
        const QString reading =
            QStringLiteral("%1 V, %2 A")
                .arg(util::numberText(update.data.voltage.last()), util::numberText(update.data.current.last()));
        if (job.isFamily()) {
            m_console.note(QStringLiteral("curve %1 of %2, point %3 of %4: %5")
                               .arg(update.curve + 1)
                               .arg(curves)
                               .arg(update.data.size())
                               .arg(points)
                               .arg(reading));
        } else {
            m_console.note(QStringLiteral("point %1 of %2: %3").arg(update.data.size()).arg(points).arg(reading));
        }
    };
    // The number of signals already noted. Each new signal gets exactly one note: the first says
    // the sweep is stopping, and later ones ask the user to wait. Once any signal has arrived, the
    // callback keeps returning true, which stops the sweep.
    int signalsSeen = 0;
    const auto interrupted = [&] {
        m_interrupts.poll();
        if (m_interrupts.signalCount() > signalsSeen) {
            m_console.note(signalsSeen == 0 ? QStringLiteral("Stopping the sweep: switching the channels off.")
                                            : QStringLiteral("Switching the channels off; please wait."));
            signalsSeen = m_interrupts.signalCount();
        }
        return signalsSeen > 0;
    };

    // The sweep's context: its plan, the unit, when it ran and the settings it began with.
    models::SweepRecorder sweepRecorder(*session.unit(), m_options.settings);
    // The exception is held rather than propagated, so that the recorder's end time and
    // session.leave() happen before any reporting, on failure as well as on success.
    std::exception_ptr failure;
    try {
        // A reply that is not a number is the unit's fault, as everywhere else on the command line.
        talkingToUnit([&] { return session.sweep(job, progress, interrupted); });
    } catch (...) {
        failure = std::current_exception();
    }
    sweepRecorder.finish();
    // The sweep's own switch-off covers what it switched on; the rest of the unit stays as
    // the user left it.
    session.leave();

    // A failed sweep has no result, but the points it did measure are kept.
    const qsizetype measuredPoints = job.pointsMeasured();
    // Writes on success, and on failure only if at least one point was measured. An interrupted
    // sweep counts as success here and writes what it has.
    if (!failure || measuredPoints > 0) {
        try {
            writer.save(table(m_options.layout, job));
        } catch (const OutputError& writeFailure) {
            // Not lost: the curves go to the terminal instead.
            m_console.error(writeFailure.message());
            // After the fallback to the default target, the command returns before building the
            // context, so no sidecar is written in this case.
            TableWriter(TableTarget{}, m_console).save(table(m_options.layout, job));
            return OutputFailure;
        }
        // The context has the single sweep record, and the unit, start and end are copied from
        // that record.
        models::RunContext context;
        context.front_end = QStringLiteral("quillon-cli iv");
        context.sweeps << sweepRecorder.record();
        context.unit = context.sweeps.constFirst().unit;
        context.start_ms = context.sweeps.constFirst().start_ms;
        context.end_ms = context.sweeps.constFirst().end_ms;
        context.curves = curveRecords(m_options.layout, job);
        ContextSidecar(m_options.output, m_options.context, m_console).write(context);
    }
    if (failure) {
        // Stays InternalFailure unless the caught exception maps to a different code through
        // exitCodeFor.
        ExitCode code = InternalFailure;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& caught) {
            code = exitCodeFor(caught);
            // Communication failures get the shared message from failureMessage. Anything else is
            // reported with its kind and message as a failed sweep.
            if (util::isCommunicationFailure(caught)) {
                m_console.error(failureMessage(caught));
            } else {
                m_console.error(QStringLiteral("the sweep failed: %1: %2")
                                    .arg(util::kindOf(caught), util::ErrorInfo::fromFailure(caught).message));
            }
        }
        if (measuredPoints > 0) {
            m_console.note(
                QStringLiteral("The %1 points measured before the failure were written.").arg(measuredPoints));
        }
        return code;
    }
    // A sweep stopped by a signal ends with that first signal's exit code, after its points have
    // been written.
    if (m_interrupts.received() != 0) {
        return exitCodeForSignal(m_interrupts.received());
    }
    return Success;
}

}  // namespace cli
