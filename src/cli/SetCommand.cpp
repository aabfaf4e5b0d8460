#include "cli/SetCommand.h"

#include "cli/CliFailures.h"
#include "cli/FailureSorting.h"
#include "cli/UnitAccess.h"

namespace cli {

namespace {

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
    const std::shared_ptr<models::KelvraSMU> smu = openUnit(m_options.address);
    requireFitted(*smu, m_options.channel);
    talkingToUnit([&] { apply(*smu, m_options); });
    return Success;
}

}  // namespace cli
