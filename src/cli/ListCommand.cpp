#include "cli/ListCommand.h"

#include "KelvraDeviceFinder/KelvraDeviceFinder.h"
#include "cli/CliFailures.h"
#include "vantorix/SerialNumber.h"

#include <QSettings>

namespace cli {

namespace {

constexpr const char* discoveryVariable = "QUILLON_DISCOVERY_ADDRESS";

}  // namespace

finder::FinderSettings ListCommand::finderSettings(const ListOptions& options, QSettings& store)
{
    finder::FinderSettings settings = finder::FinderSettings::read(store);
    if (options.discovery_addresses) {
        settings.discovery_addresses = *options.discovery_addresses;
    } else if (qEnvironmentVariableIsSet(discoveryVariable)) {
        const QString text = qEnvironmentVariable(discoveryVariable);
        const std::optional<QStringList> addresses = finder::FinderSettings::parseAddresses(text);
        if (!addresses) {
            throw UsageError(QStringLiteral("%1 holds '%2', not IPv4 addresses separated by commas")
                                 .arg(QLatin1String(discoveryVariable), text));
        }
        settings.discovery_addresses = *addresses;
    }
    return settings;
}

QString ListCommand::boardName(int board_number)
{
    return vantorix::serialText(board_number);
}

QString ListCommand::entryText(int board_number, const QString& address)
{
    return QStringLiteral("%1 (%2)").arg(boardName(board_number), address);
}

finder::UnitMap ListCommand::search(const ListOptions& options, QSettings& store)
{
    const finder::PortLister ports = options.network_only
                                         ? finder::PortLister([] { return QList<finder::SerialPortEntry>(); })
                                         : finder::PortLister(finder::systemSerialPorts);
    const finder::KelvraDeviceFinder deviceFinder(finderSettings(options, store), ports);
    return deviceFinder.findSMUs();
}

ExitCode ListCommand::run()
{
    QSettings store;
    const finder::UnitMap units = search(m_options, store);
    for (const auto& [board_number, address] : units) {
        m_console.line(entryText(board_number, address));
    }
    if (units.isEmpty()) {
        m_console.note(QStringLiteral("No units found."));
    }
    return Success;
}

}  // namespace cli
