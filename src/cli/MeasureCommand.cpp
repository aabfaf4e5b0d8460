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

#include <algorithm>
#include <chrono>
#include <optional>

namespace cli {

// One unit of the run: its session with a loop of its own, and the newest sample it
// measured that is not in a row yet.
struct MeasureCommand::MeasuredUnit {
    QString address;
    // What its columns and messages are headed by: its serial number.
    QString name;
    models::BlockingSession session;
    std::unique_ptr<models::RunRecorder> recorder;
    std::optional<models::AllSmuData> latest;
    bool ended = false;
};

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

// How long one look at a unit's reports waits while the others have nothing.
constexpr std::chrono::milliseconds EVENT_WAIT{10};

}  // namespace

MeasureCommand::MeasureCommand(MeasureOptions options, Console console, InterruptWatcher& interrupts)
    : m_options(std::move(options)), m_console(console), m_interrupts(interrupts)
{
}

MeasureCommand::~MeasureCommand() = default;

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

    // A unit that cannot be opened ends the run before anything is switched on; the units
    // opened before it are closed as they go.
    for (const QString& address : m_options.addresses) {
        m_units.push_back(openMeasuredUnit(address));
    }
    nameUnits();
    // From here on a signal asks for the switch-off instead of ending the program.
    m_interrupts.armSwitchOff();
    try {
        for (const auto& unit : m_units) {
            switchChannelsOn(unit->session);
        }
        m_interrupts.poll();
    } catch (...) {
        closeUnits();
        throw;
    }
    if (m_interrupts.received() != 0) {
        closeUnits();
        return exitCodeForSignal(m_interrupts.received());
    }
    return runLoop();
}

std::unique_ptr<MeasureCommand::MeasuredUnit> MeasureCommand::openMeasuredUnit(const QString& address) const
{
    auto unit = std::make_unique<MeasuredUnit>();
    unit->address = address;
    const models::SmuProperties properties = openUnit(unit->session, address);
    for (const QString& channel : m_options.channels) {
        requireFitted(properties, address, channel);
    }
    unit->name = unit->session.unit()->serialText();
    if (ContextSidecar(m_options.output, m_options.context, m_console).wanted()) {
        // What the context file says of the run's channels and the run does not set.
        talkingToUnit([&] {
            return unit->session.query<bool>([this](models::KelvraSMU& smu) {
                models::completeContext(smu, m_options.channels);
                return true;
            });
        });
    }
    return unit;
}

void MeasureCommand::nameUnits()
{
    // Two units that give the same serial number (a mistake, or two simulators) still get
    // columns of their own.
    QStringList names;
    for (const auto& unit : m_units) {
        names << unit->name;
    }
    for (const auto& unit : m_units) {
        if (unit->name.isEmpty() || names.count(unit->name) > 1) {
            unit->name = QStringLiteral("%1 (%2)").arg(unit->name, unit->address).trimmed();
        }
    }
}

QString MeasureCommand::unitText(const MeasuredUnit& unit) const
{
    return m_units.size() == 1 ? QStringLiteral("the unit")
                               : QStringLiteral("the unit %1 at %2").arg(unit.name, unit.address);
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

void MeasureCommand::closeUnits()
{
    // The session switches off whatever is still on, whichever way the loop ended.
    for (const auto& unit : m_units) {
        closeUnit(unit->session, m_console, m_options.channels);
    }
}

ExitCode MeasureCommand::runLoop()
{
    const TableWriter writer(m_options.output, m_console);
    LoopOutcome outcome;
    const bool several = m_units.size() > 1;
    QStringList names;
    // The run starts here: its elapsed times count from now, its settings are those now.
    for (const auto& unit : m_units) {
        unit->recorder =
            std::make_unique<models::RunRecorder>(*unit->session.unit(), QStringLiteral("quillon-cli measure"));
        names << unit->name;
    }
    const qint64 startMs = m_units.front()->recorder->startMs();
    ContextSidecar sidecar(m_options.output, m_options.context, m_console);
    const auto contexts = [this] {
        QList<models::RunContext> all;
        for (const auto& unit : m_units) {
            all << unit->recorder->context();
        }
        return all;
    };
    // Every loop ends after its pass and its session switches every channel off.
    const auto finish = [&outcome, this] {
        if (outcome.stopping) {
            return;
        }
        outcome.stopping = true;
        // The run ends here; the switch-off that follows is not part of it.
        for (const auto& unit : m_units) {
            unit->recorder->finish();
        }
        for (const auto& unit : m_units) {
            unit->session.stopMeasuring(true);
        }
    };
    const auto header = [&] { return several ? files::SampleTable::header(names) : headerRow(); };
    const auto writeRow = [&](const files::Row& row) {
        const bool enough = m_options.count && outcome.written >= *m_options.count;
        if (enough || outcome.outputFailed) {
            return;
        }
        try {
            if (outcome.written == 0) {
                // The file is replaced with the header and its first row at once.
                writer.save({header(), row});
                sidecar.write(contexts(), names);
            } else {
                writer.append({row});
            }
            ++outcome.written;
        } catch (const std::exception& failure) {
            m_console.error(failureMessage(failure));
            // Not lost: the row that could not be written goes to the terminal, under the
            // header when the file never got one.
            if (outcome.written == 0) {
                m_console.note(TableWriter::rowText(header(), QLatin1Char(',')));
            }
            m_console.note(TableWriter::rowText(row, QLatin1Char(',')));
            outcome.outputFailed = true;
            ++outcome.shownInstead;
            finish();
            return;
        }
        if (m_options.count && outcome.written >= *m_options.count) {
            finish();
        }
    };
    // A row is one pass of every unit: written once each has measured since the last row.
    // A faster unit's older samples give way to its newest, so the readings of a row lie
    // within one pass of the slowest unit.
    const auto writeFullPass = [&] {
        QList<models::AllSmuData> samples;
        for (const auto& unit : m_units) {
            if (!unit->latest) {
                return;
            }
            samples << *unit->latest;
        }
        for (const auto& unit : m_units) {
            unit->latest.reset();
        }
        writeRow(several ? files::SampleTable::row(samples, names, startMs) : sampleRow(samples.constFirst(), startMs));
    };
    const auto take = [&](MeasuredUnit& unit, const models::LoopEvent& event) {
        const QString who = several ? unit.name + QStringLiteral(": ") : QString();
        switch (event.kind) {
        case models::LoopEvent::Kind::Sample:
            unit.latest = event.sample;
            writeFullPass();
            break;
        case models::LoopEvent::Kind::LimitTripped:
            outcome.limitTripped = true;
            m_console.error(who + QStringLiteral("SMU %1 exceeded its limit and was switched off").arg(event.channel));
            if (several) {
                // One device of the set is out of bounds: the others are stopped with it.
                finish();
            }
            break;
        case models::LoopEvent::Kind::Failed:
            if (event.unitLost) {
                outcome.unitLost = true;
                m_console.error(
                    QStringLiteral("communication with %1 failed: %2").arg(unitText(unit), event.failure.message));
            } else {
                outcome.otherFailure = true;
                m_console.error(who +
                                QStringLiteral("unexpected %1: %2").arg(event.failure.title, event.failure.message));
            }
            finish();
            break;
        case models::LoopEvent::Kind::Ended:
            unit.ended = true;
            // A loop that ends by itself (its last channel tripped) ends the run.
            finish();
            break;
        }
    };

    for (const auto& unit : m_units) {
        unit->session.startMeasuring();
    }
    using Clock = std::chrono::steady_clock;
    const std::optional<Clock::time_point> deadline =
        m_options.duration ? std::optional(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                              std::chrono::duration<double>(*m_options.duration)))
                           : std::nullopt;
    int signalsSeen = 0;
    const auto everyLoopEnded = [this] {
        return std::all_of(m_units.cbegin(), m_units.cend(), [](const auto& unit) { return unit->ended; });
    };
    while (!everyLoopEnded()) {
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
        for (const auto& unit : m_units) {
            if (unit->ended) {
                continue;
            }
            const auto wait = several ? EVENT_WAIT : models::BlockingSession::SLICE;
            if (const std::optional<models::LoopEvent> event = unit->session.nextLoopEvent(wait)) {
                take(*unit, *event);
            }
        }
    }
    for (const auto& unit : m_units) {
        unit->recorder->finish();
    }
    if (outcome.written > 0) {
        sidecar.write(contexts(), names);
    }
    closeUnits();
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
