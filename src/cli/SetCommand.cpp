/*
 * Carries out the `set` command: run opens a blocking session on the unit, checks that the channel
 * is fitted, and then hands the options to apply inside a session query. apply picks one of three
 * helpers by the channel name, and each helper matches the setting name to a single setter.
 * Switching a channel's output on is the only path watched for signals. The interrupt watcher is
 * armed before the command goes out and polled after it, and a received signal sends the same
 * setting again with false. Every path that returns normally ends with session.leave().
 */
#include "cli/SetCommand.h"

#include "cli/CliFailures.h"
#include "cli/FailureSorting.h"
#include "cli/InterruptWatcher.h"
#include "cli/UnitAccess.h"

namespace cli {

namespace {

// The variant must already hold the type the setting takes: bool for enabled, int for range and
// osr, double for the rest. Otherwise std::get throws std::bad_variant_access. An unknown setting
// name is a UsageError.
void applyToSmu(models::SmuChannel& channel, const QString& setting, const std::variant<bool, int, double>& value)
{
    if (setting == QLatin1String("enabled")) {
        channel.setEnabled(std::get<bool>(value));
    } else if (setting == QLatin1String("voltage")) {
        channel.setVoltage(std::get<double>(value));
    } else if (setting == QLatin1String("range")) {
        channel.setIRange(std::get<int>(value));
    } else if (setting == QLatin1String("osr")) {
        channel.setOsr(std::get<int>(value));
    } else if (setting == QLatin1String("vlimit")) {
        channel.setVoltageLimit(std::get<double>(value));
    } else if (setting == QLatin1String("ilimit")) {
        channel.setCurrentLimit(std::get<double>(value));
    } else {
        throw UsageError(QStringLiteral("%1 has no setting '%2'").arg(channel.smuNumber(), setting));
    }
}

// Only enabled and osr exist for a voltage-sense channel; anything else, voltage included, is a
// UsageError.
void applyToVsense(models::VsenseChannel& channel, const QString& setting, const std::variant<bool, int, double>& value)
{
    if (setting == QLatin1String("enabled")) {
        channel.setEnabled(std::get<bool>(value));
    } else if (setting == QLatin1String("osr")) {
        channel.setOsr(std::get<int>(value));
    } else {
        throw UsageError(QStringLiteral("%1 has no setting '%2'").arg(channel.vsNumber(), setting));
    }
}

// Every unit-wide setting is a switch, so the value arrives already unpacked as a bool.
void applyToUnit(models::KelvraSMU& smu, const QString& setting, bool value)
{
    if (setting == QLatin1String("fan")) {
        smu.setFanMode(value);
    } else if (setting == QLatin1String("leds")) {
        // Lit LEDs are the unit's dark mode switched off, as on the tool bar.
        smu.setDarkMode(!value);
    } else if (setting == QLatin1String("shutter")) {
        smu.setShutter(value);
    } else {
        throw UsageError(QStringLiteral("the unit has no setting '%1'").arg(setting));
    }
}

}  // namespace

// The channel text picks the target: exactly "unit", anything starting with "smu", and otherwise a
// voltage-sense channel. The channel number is the digit value of the last character, so "smu2"
// gives 2 and "vsense1" gives 1.
void SetCommand::apply(models::KelvraSMU& smu, const SetOptions& options)
{
    const QString& channel = options.channel;
    if (channel == QLatin1String("unit")) {
        applyToUnit(smu, options.setting, std::get<bool>(options.value));
    } else if (channel.startsWith(QLatin1String("smu"))) {
        applyToSmu(*smu.getSmuChannel(channel.back().digitValue()), options.setting, options.value);
    } else {
        applyToVsense(*smu.getVsenseChannel(channel.back().digitValue()), options.setting, options.value);
    }
}

ExitCode SetCommand::run()
{
    models::BlockingSession session;
    const models::SmuProperties properties = openUnit(session, m_options.address);
    requireFitted(properties, m_options.address, m_options.channel);
    // talkingToUnit's result is discarded; the query's callback returns true only so that
    // query<bool> has a result to give back.
    const auto applyNow = [&session](const SetOptions& options) {
        talkingToUnit([&] {
            return session.query<bool>([&options](models::KelvraSMU& smu) {
                apply(smu, options);
                return true;
            });
        });
    };
    // Only switching a channel on is guarded. Switching off, changing a value or changing any unit
    // setting cannot leave an output on if interrupted.
    const bool switchingOn = m_options.setting == QLatin1String("enabled") &&
                             m_options.channel != QLatin1String("unit") && std::get<bool>(m_options.value);
    if (!switchingOn) {
        applyNow(m_options);
        // A setting is meant to stay: the unit is left as it is now.
        session.leave();
        return Success;
    }
    // From the moment the command may reach the unit, a signal must not leave the channel on
    // behind the user's back: it is noted and acted on once the exchange is over.
    m_interrupts.armSwitchOff();
    applyNow(m_options);
    m_interrupts.poll();
    // received() is read only after poll(); zero means no signal was counted, and the switch-on
    // stands.
    if (m_interrupts.received() == 0) {
        session.leave();
        return Success;
    }
    m_console.note(QStringLiteral("Interrupted: switching %1 off again.").arg(m_options.channel));
    // A copy of the options with the value false sends the same enabled setting as a switch-off,
    // so "smu1 enabled on" becomes "smu1 enabled off".
    SetOptions off = m_options;
    off.value = false;
    // A failed switch-off is reported, not thrown, so the session is still left and the exit code
    // still comes from the signal.
    try {
        applyNow(off);
    } catch (const std::exception& failure) {
        m_console.error(QStringLiteral("could not switch %1 off: %2").arg(m_options.channel, failureMessage(failure)));
    }
    session.leave();
    // Even when the switch-off worked, the run ends with the code derived from received(), not
    // Success.
    return exitCodeForSignal(m_interrupts.received());
}

}  // namespace cli
