#include "cli/MeasureCommand.h"

#include "KelvraFileFunctions/SampleTable.h"
#include "cli/CliFailures.h"
#include "cli/ContextSidecar.h"
#include "cli/FailureSorting.h"
#include "cli/InterruptWatcher.h"
#include "cli/TableWriter.h"
#include "cli/UnitAccess.h"
#include "models/CurrentRanges.h"
#include "models/MeasureThread.h"
#include "models/RunRecorder.h"

#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>

#include <cmath>
#include <csignal>

namespace cli {

namespace {

// How one run of the loop went, as the slots on this thread saw it.
struct LoopOutcome {
    long long written = 0;
    bool stopping = false;
    bool disconnected = false;
    bool limitTripped = false;
    bool unitLost = false;
    bool otherFailure = false;
    bool outputFailed = false;
};

ExitCode exitCode(const LoopOutcome& outcome, int interruptSignal)
{
    if (outcome.unitLost) {
        return CommunicationFailure;
    }
    if (outcome.outputFailed) {
        return OutputFailure;
    }
    if (outcome.otherFailure) {
        return InternalFailure;
    }
    if (interruptSignal != 0) {
        return exitCodeForSignal(interruptSignal);
    }
    return outcome.limitTripped ? LimitTripped : Success;
}

}  // namespace

MeasureCommand::MeasureCommand(MeasureOptions options, Console console, InterruptWatcher& interrupts)
    : m_options(std::move(options)), m_console(console), m_interrupts(interrupts)
{
}

files::Row MeasureCommand::headerRow()
{
    return files::SampleTable::header();
}

files::Row MeasureCommand::sampleRow(const models::AllSmuData& sample, qint64 startMs)
{
    return files::SampleTable::row(sample, startMs);
}

ExitCode MeasureCommand::run()
{
    // The output is checked before the unit hears anything, but written only once the first
    // row exists: a run that records nothing leaves the file that was there.
    const TableWriter writer(m_options.output, m_console);
    writer.checkWritable();

    const std::shared_ptr<models::KelvraSMU> smu = openUnit(m_options.address);
    for (const QString& channel : m_options.channels) {
        requireFitted(*smu, channel);
    }
    if (ContextSidecar(m_options.output, m_options.context, m_console).wanted()) {
        // What the context file says of the run's channels and the run does not set.
        talkingToUnit([&] { models::completeContext(*smu, m_options.channels); });
    }
    // From here on a signal asks for the switch-off instead of ending the program.
    m_interrupts.armSwitchOff();
    try {
        talkingToUnit([&] { switchChannelsOn(*smu); });
        m_interrupts.poll();
    } catch (...) {
        switchAllOff(*smu, m_console, m_options.channels);
        throw;
    }
    if (m_interrupts.received() != 0) {
        switchAllOff(*smu, m_console, m_options.channels);
        return exitCodeForSignal(m_interrupts.received());
    }
    return runLoop(smu);
}

void MeasureCommand::switchChannelsOn(models::KelvraSMU& smu) const
{
    for (const QString& channel : m_options.channels) {
        // An interrupt stops the switching on; what is on already is switched off after.
        m_interrupts.poll();
        if (m_interrupts.received() != 0) {
            return;
        }
        const int n = channel.back().digitValue();
        if (channel.startsWith(QLatin1String("smu"))) {
            const SmuOverrides& settings = m_options.smu[static_cast<size_t>(n - 1)];
            models::SmuChannel& smuChannel = *smu.getSmuChannel(n);
            // The order of the front panel's switch-on: range, limits, rate, voltage, output.
            if (settings.i_range) {
                smuChannel.setIRange(*settings.i_range);
            }
            if (settings.i_limit) {
                smuChannel.setCurrentLimit(*settings.i_limit);
            }
            if (settings.v_limit) {
                smuChannel.setVoltageLimit(*settings.v_limit);
            }
            if (settings.osr) {
                smuChannel.setOsr(*settings.osr);
            }
            if (settings.voltage) {
                smuChannel.setVoltage(*settings.voltage);
            }
            smuChannel.setEnabled(true);
        } else {
            models::VsenseChannel& vsense = *smu.getVsenseChannel(n);
            if (const std::optional<int> osr = m_options.vsense_osr[static_cast<size_t>(n - 1)]) {
                vsense.setOsr(*osr);
            }
            vsense.setEnabled(true);
        }
    }
}

ExitCode MeasureCommand::runLoop(const std::shared_ptr<models::KelvraSMU>& smu)
{
    const TableWriter writer(m_options.output, m_console);
    QThreadPool pool;
    const auto task = std::make_shared<models::MeasureThread>(smu);
    const models::MeasureSignals* loopSignals = task->signalsObject();
    QEventLoop loop;
    QObject receiver;
    LoopOutcome outcome;
    // The run starts here: its elapsed times count from now, its settings are those now.
    models::RunRecorder recorder(*smu, QStringLiteral("quillon-cli measure"));
    ContextSidecar sidecar(m_options.output, m_options.context, m_console);

    const auto finish = [&outcome, &task, &recorder] {
        if (!outcome.stopping) {
            outcome.stopping = true;
            // The run ends here; the switch-off that follows is not part of it.
            recorder.finish();
            // Ends the loop after its pass and switches every channel off.
            task->disconnectSmu();
        }
    };
    QObject::connect(
        loopSignals, &models::MeasureSignals::data_signal, &receiver, [&](const models::AllSmuData& sample) {
            const bool enough = m_options.count && outcome.written >= *m_options.count;
            if (enough || outcome.outputFailed) {
                return;
            }
            try {
                if (outcome.written == 0) {
                    // The file is replaced with the header and its first row at once.
                    writer.save({headerRow(), sampleRow(sample, recorder.startMs())});
                    sidecar.write(recorder.context());
                } else {
                    writer.append({sampleRow(sample, recorder.startMs())});
                }
                ++outcome.written;
            } catch (const std::exception& failure) {
                m_console.error(failureMessage(failure));
                // Not lost: the sample that could not be written goes to the terminal,
                // under the header when the file never got one.
                if (outcome.written == 0) {
                    m_console.note(TableWriter::rowText(headerRow(), QLatin1Char(',')));
                }
                m_console.note(TableWriter::rowText(sampleRow(sample, recorder.startMs()), QLatin1Char(',')));
                outcome.outputFailed = true;
                finish();
                return;
            }
            if (m_options.count && outcome.written >= *m_options.count) {
                finish();
            }
        });
    QObject::connect(loopSignals, &models::MeasureSignals::limit_error, &receiver, [&](int channel) {
        outcome.limitTripped = true;
        m_console.error(QStringLiteral("SMU %1 exceeded its limit and was switched off").arg(channel));
    });
    QObject::connect(loopSignals, &models::MeasureSignals::com_error, &receiver, [&](const util::ErrorInfo& info) {
        outcome.unitLost = true;
        m_console.error(QStringLiteral("communication with the unit failed: %1").arg(info.message));
    });
    QObject::connect(loopSignals, &models::MeasureSignals::error, &receiver, [&](const util::ErrorInfo& info) {
        outcome.otherFailure = true;
        m_console.error(QStringLiteral("unexpected %1: %2").arg(info.title, info.message));
    });
    QObject::connect(loopSignals, &models::MeasureSignals::disconnected, &receiver,
                     [&outcome] { outcome.disconnected = true; });
    QObject::connect(loopSignals, &models::MeasureSignals::finished, &loop, &QEventLoop::quit);
    QObject::connect(&m_interrupts, &InterruptWatcher::interrupted, &receiver, [&](int, bool first) {
        m_console.note(first ? QStringLiteral("Stopping: switching the channels off.")
                             : QStringLiteral("Switching the channels off; please wait."));
        finish();
    });
    if (m_options.duration) {
        QTimer::singleShot(static_cast<int>(std::ceil(*m_options.duration * 1000.0)), &receiver, finish);
    }

    models::MeasureThread::start(pool, task);
    loop.exec();
    pool.waitForDone();
    recorder.finish();
    if (outcome.written > 0) {
        sidecar.write(recorder.context());
    }

    // The loop switches everything off when asked to stop; when it ended by itself or on
    // a failure, make sure nothing is left on.
    if (!outcome.disconnected) {
        switchAllOff(*smu, m_console, m_options.channels);
    }
    m_console.note(QStringLiteral("%1 samples recorded.").arg(outcome.written));
    return exitCode(outcome, m_interrupts.received());
}

}  // namespace cli
