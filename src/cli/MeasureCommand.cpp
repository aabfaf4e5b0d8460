#include "cli/MeasureCommand.h"

#include "KelvraFileFunctions/SampleTable.h"
#include "cli/CliFailures.h"
#include "cli/ContextSidecar.h"
#include "cli/FailureSorting.h"
#include "cli/InterruptWatcher.h"
#include "cli/TableWriter.h"
#include "cli/UnitAccess.h"
#include "models/CurrentRanges.h"
#include "models/RunRecorder.h"

#include <chrono>
#include <optional>

namespace cli {

namespace {

// How one run of the loop went, as the slots on this thread saw it.
struct LoopOutcome {
    long long written = 0;
    bool stopping = false;
    bool limitTripped = false;
    bool unitLost = false;
    bool otherFailure = false;
    bool outputFailed = false;
    long long shownInstead = 0;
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

    models::BlockingSession session;
    const models::SmuProperties properties = openUnit(session, m_options.address);
    for (const QString& channel : m_options.channels) {
        requireFitted(properties, m_options.address, channel);
    }
    if (ContextSidecar(m_options.output, m_options.context, m_console).wanted()) {
        // What the context file says of the run's channels and the run does not set.
        talkingToUnit([&] {
            return session.query<bool>([this](models::KelvraSMU& unit) {
                models::completeContext(unit, m_options.channels);
                return true;
            });
        });
    }
    // From here on a signal asks for the switch-off instead of ending the program.
    m_interrupts.armSwitchOff();
    try {
        switchChannelsOn(session);
        m_interrupts.poll();
    } catch (...) {
        closeUnit(session, m_console, m_options.channels);
        throw;
    }
    if (m_interrupts.received() != 0) {
        closeUnit(session, m_console, m_options.channels);
        return exitCodeForSignal(m_interrupts.received());
    }
    return runLoop(session);
}

void MeasureCommand::switchChannelsOn(models::BlockingSession& session) const
{
    for (const QString& channel : m_options.channels) {
        // An interrupt stops the switching on; what is on already is switched off after.
        m_interrupts.poll();
        if (m_interrupts.received() != 0) {
            return;
        }
        const int n = channel.back().digitValue();
        const bool isSmu = channel.startsWith(QLatin1String("smu"));
        const SmuOverrides settings = isSmu ? m_options.smu[static_cast<size_t>(n - 1)] : SmuOverrides{};
        const std::optional<int> vsenseOsr = isSmu ? std::nullopt : m_options.vsense_osr[static_cast<size_t>(n - 1)];
        talkingToUnit([&] {
            return session.query<bool>([&](models::KelvraSMU& smu) {
                if (isSmu) {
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
                    if (vsenseOsr) {
                        vsense.setOsr(*vsenseOsr);
                    }
                    vsense.setEnabled(true);
                }
                return true;
            });
        });
    }
}

ExitCode MeasureCommand::runLoop(models::BlockingSession& session)
{
    const TableWriter writer(m_options.output, m_console);
    LoopOutcome outcome;
    // The run starts here: its elapsed times count from now, its settings are those now.
    models::RunRecorder recorder(*session.unit(), QStringLiteral("quillon-cli measure"));
    ContextSidecar sidecar(m_options.output, m_options.context, m_console);
    // The loop ends after its pass and the session switches every channel off.
    const auto finish = [&outcome, &session, &recorder] {
        if (!outcome.stopping) {
            outcome.stopping = true;
            // The run ends here; the switch-off that follows is not part of it.
            recorder.finish();
            session.stopMeasuring(true);
        }
    };
    const auto writeSample = [&](const models::AllSmuData& sample) {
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
            // Not lost: the sample that could not be written goes to the terminal, under the
            // header when the file never got one.
            if (outcome.written == 0) {
                m_console.note(TableWriter::rowText(headerRow(), QLatin1Char(',')));
            }
            m_console.note(TableWriter::rowText(sampleRow(sample, recorder.startMs()), QLatin1Char(',')));
            outcome.outputFailed = true;
            ++outcome.shownInstead;
            finish();
            return;
        }
        if (m_options.count && outcome.written >= *m_options.count) {
            finish();
        }
    };

    session.startMeasuring();
    using Clock = std::chrono::steady_clock;
    const std::optional<Clock::time_point> deadline =
        m_options.duration ? std::optional(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                              std::chrono::duration<double>(*m_options.duration)))
                           : std::nullopt;
    int signalsSeen = 0;
    while (true) {
        m_interrupts.poll();
        if (m_interrupts.signalCount() > signalsSeen) {
            m_console.note(signalsSeen == 0 ? QStringLiteral("Stopping: switching the channels off.")
                                            : QStringLiteral("Switching the channels off; please wait."));
            signalsSeen = m_interrupts.signalCount();
            finish();
        }
        if (deadline && Clock::now() >= *deadline) {
            finish();
        }
        const std::optional<models::LoopEvent> event = session.nextLoopEvent(models::BlockingSession::SLICE);
        if (!event) {
            continue;
        }
        if (event->kind == models::LoopEvent::Kind::Ended) {
            break;
        }
        switch (event->kind) {
        case models::LoopEvent::Kind::Sample:
            writeSample(event->sample);
            break;
        case models::LoopEvent::Kind::LimitTripped:
            outcome.limitTripped = true;
            m_console.error(QStringLiteral("SMU %1 exceeded its limit and was switched off").arg(event->channel));
            break;
        case models::LoopEvent::Kind::Failed:
            if (event->unitLost) {
                outcome.unitLost = true;
                m_console.error(QStringLiteral("communication with the unit failed: %1").arg(event->failure.message));
            } else {
                outcome.otherFailure = true;
                m_console.error(QStringLiteral("unexpected %1: %2").arg(event->failure.title, event->failure.message));
            }
            break;
        case models::LoopEvent::Kind::Ended:
            break;
        }
    }
    recorder.finish();
    if (outcome.written > 0) {
        sidecar.write(recorder.context());
    }
    // The session switches off whatever is still on, whichever way the loop ended.
    closeUnit(session, m_console, m_options.channels);
    if (outcome.outputFailed) {
        // The rows that could not be written are not lost: the message says where they are.
        m_console.note(QStringLiteral("%1 samples recorded. %2 more measured went to the terminal, as the output "
                                      "could not be written.")
                           .arg(outcome.written)
                           .arg(outcome.shownInstead));
    } else {
        m_console.note(QStringLiteral("%1 samples recorded.").arg(outcome.written));
    }
    return exitCode(outcome, m_interrupts.received());
}

}  // namespace cli
