#include "cli/IvCommand.h"

#include "KelvraFileFunctions/IVCurveFile.h"
#include "cli/CliFailures.h"
#include "cli/FailureSorting.h"
#include "cli/InterruptWatcher.h"
#include "cli/TableWriter.h"
#include "cli/UnitAccess.h"
#include "models/IVCurveModel.h"
#include "util/NumberText.h"
#include "util/Worker.h"

#include <QEventLoop>
#include <QThreadPool>

#include <csignal>
#include <optional>

namespace cli {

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

ExitCode IvCommand::run()
{
    const models::IVCurveSettings& settings = m_options.settings;
    const TableWriter writer(m_options.output, m_console);
    // A file that cannot be written is found out before the sweep, without touching it: a
    // sweep that never starts leaves the file that was there.
    writer.checkWritable();
    const std::shared_ptr<models::KelvraSMU> smu = openUnit(m_options.address);
    if (settings.voltage_source == 2 || settings.secondary_voltage != 0.0) {
        requireFitted(*smu, QStringLiteral("smu2"));
    }
    // From here on a signal stops the sweep, which switches the channels off.
    m_interrupts.armSwitchOff();
    m_interrupts.poll();
    if (m_interrupts.received() != 0) {
        return exitCodeForSignal(m_interrupts.received());
    }

    const qsizetype points = models::IVCurveModel::generateVoltageList(settings).size() * (settings.hysteresis ? 2 : 1);
    models::IVCurveModel model;
    QThreadPool pool;
    QEventLoop loop;
    QObject receiver;
    models::IVCurveMap measured;
    std::optional<models::IVCurveMap> result;
    std::optional<util::ErrorInfo> failure;
    bool communicationFailed = false;

    auto* worker = new util::Worker([&model, smu, settings](util::WorkerSignals& workerSignals) {
        // A reply that is not a number is the unit's fault, as everywhere else on the command line.
        return talkingToUnit([&] { return QVariant::fromValue(model.measureIV(smu, settings, workerSignals)); });
    });
    const util::WorkerSignals* sweepSignals = worker->signalsObject();
    QObject::connect(sweepSignals, &util::WorkerSignals::data, &receiver, [&](const QVariant& value) {
        measured = value.value<models::IVCurveMap>();
        if (!measured.isEmpty()) {
            m_console.note(
                QStringLiteral("point %1 of %2: %3 V, %4 A")
                    .arg(measured.size())
                    .arg(points)
                    .arg(util::numberText(measured.voltage.last()), util::numberText(measured.current.last())));
        }
    });
    QObject::connect(sweepSignals, &util::WorkerSignals::result, &receiver,
                     [&](const QVariant& value) { result = value.value<models::IVCurveMap>(); });
    QObject::connect(sweepSignals, &util::WorkerSignals::comm_error, &receiver, [&](const util::ErrorInfo& info) {
        failure = info;
        communicationFailed = true;
    });
    QObject::connect(sweepSignals, &util::WorkerSignals::error, &receiver,
                     [&](const util::ErrorInfo& info) { failure = info; });
    QObject::connect(sweepSignals, &util::WorkerSignals::finished, &loop, &QEventLoop::quit);
    QObject::connect(&m_interrupts, &InterruptWatcher::interrupted, &receiver, [&](int, bool first) {
        m_console.note(first ? QStringLiteral("Stopping the sweep: switching the channels off.")
                             : QStringLiteral("Switching the channels off; please wait."));
        model.stopMeasurement();
    });

    pool.start(worker);
    loop.exec();
    pool.waitForDone();

    // A failed sweep has no result, but the points it did measure are kept.
    const models::IVCurveMap& curve = result ? *result : measured;
    if (result || !curve.isEmpty()) {
        try {
            writer.save(curveTable(settings.plot_label, curve));
        } catch (const OutputError& writeFailure) {
            // Not lost: the curve goes to the terminal instead.
            m_console.error(writeFailure.message());
            TableWriter(TableTarget{}, m_console).save(curveTable(settings.plot_label, curve));
            return OutputFailure;
        }
    }
    if (failure) {
        if (communicationFailed) {
            m_console.error(QStringLiteral("communication with the unit failed: %1").arg(failure->message));
        } else {
            m_console.error(QStringLiteral("the sweep failed: %1: %2").arg(failure->title, failure->message));
        }
        if (!curve.isEmpty()) {
            m_console.note(QStringLiteral("The %1 points measured before the failure were written.").arg(curve.size()));
        }
        return communicationFailed ? CommunicationFailure : InternalFailure;
    }
    if (m_interrupts.received() != 0) {
        return exitCodeForSignal(m_interrupts.received());
    }
    return Success;
}

}  // namespace cli
