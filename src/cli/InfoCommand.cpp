/*
 * Implements the info command: it opens the unit through a blocking session, leaves the session
 * without changing anything, and prints one line per property. lines() is static and does all of
 * the formatting, so it can be called without a unit. Boards whose type is "half" get "not fitted"
 * in place of the second SMU and Vsense lines.
 */
#include "cli/InfoCommand.h"

#include "cli/FailureSorting.h"
#include "cli/UnitAccess.h"
#include "util/NumberText.h"

namespace cli {

namespace {

QString onOff(bool value)
{
    return value ? QStringLiteral("on") : QStringLiteral("off");
}

QString smuLine(int n, const models::SmuChannelSettings& smu)
{
    // Numbers go through util::numberText. i_range and osr are printed as the settings hold them,
    // without conversion to the full-scale or samples forms that set accepts.
    return QStringLiteral("SMU %1: %2, voltage %3 V, range %4, osr %5, voltage limit %6 V, current limit %7 A")
        .arg(n)
        .arg(onOff(smu.enabled), util::numberText(smu.voltage))
        .arg(smu.i_range)
        .arg(smu.osr)
        .arg(util::numberText(smu.v_limit), util::numberText(smu.i_limit));
}

QString vsenseLine(int n, const models::VsenseSettings& vsense)
{
    return QStringLiteral("Vsense %1: %2, osr %3").arg(n).arg(onOff(vsense.enabled)).arg(vsense.osr);
}

}  // namespace

QStringList InfoCommand::lines(const QString& address, const models::SmuProperties& properties)
{
    // Only the exact string "half" counts. For any other board type, both SMU 2 and Vsense 2 are
    // read and printed.
    const bool half = properties.board_type == QLatin1String("half");
    // The LEDs line inverts dark_mode, so dark_mode true prints "LEDs: off". Hardware and firmware
    // are trimmed of surrounding whitespace before printing.
    QStringList lines{
        QStringLiteral("Address: %1").arg(address),
        QStringLiteral("Serial number: %1").arg(properties.smu_info.serial_number),
        QStringLiteral("Board type: %1").arg(properties.board_type),
        QStringLiteral("Hardware: %1").arg(properties.smu_info.hardware.trimmed()),
        QStringLiteral("Firmware: %1").arg(properties.smu_info.firmware.trimmed()),
        QStringLiteral("MAC address: %1").arg(properties.smu_info.mac_address),
        QStringLiteral("Fan: %1").arg(onOff(properties.unit_settings.fan_mode)),
        QStringLiteral("LEDs: %1").arg(onOff(!properties.unit_settings.dark_mode)),
        QStringLiteral("Shutter: %1").arg(onOff(properties.unit_settings.shutter)),
        smuLine(1, properties.smu1),
        half ? QStringLiteral("SMU 2: not fitted") : smuLine(2, properties.smu2),
        vsenseLine(1, properties.vs1),
        half ? QStringLiteral("Vsense 2: not fitted") : vsenseLine(2, properties.vs2),
    };
    return lines;
}

ExitCode InfoCommand::run()
{
    models::BlockingSession session;
    const models::SmuProperties properties = openUnit(session, m_options.address, true);
    // Reading changes nothing: the unit is left as it was, channels on included.
    session.leave();
    // The session has already been left by this point, so printing does not keep the unit busy.
    for (const QString& line : lines(m_options.address, properties)) {
        m_console.line(line);
    }
    return Success;
}

}  // namespace cli
