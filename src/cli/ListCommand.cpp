/*
 * Implements the list command: run() builds the finder settings from the options and the settings
 * store, chooses a serial port lister, runs the unit search and prints each unit found as "name
 * (address)". When the search finds nothing, it notes that instead. finderSettings reports a bad
 * argument in the search request as a UsageError, so it counts as misuse.
 */
#include "cli/ListCommand.h"

#include "KelvraDeviceFinder/KelvraDeviceFinder.h"
#include "KelvraDeviceFinder/SearchRequest.h"
#include "cli/CliFailures.h"

#include <QSettings>

namespace cli {

finder::FinderSettings ListCommand::finderSettings(const ListOptions& options, QSettings& store)
{
    try {
        return finder::SearchRequest{options.discovery_addresses, options.network_only}.settings(store);
    } catch (const util::BadArgument& failure) {
        // Only the exception type changes; the search request's message is kept.
        throw UsageError(failure.message());
    }
}

QString ListCommand::boardName(int board_number)
{
    return finder::unitName(board_number);
}

QString ListCommand::entryText(int board_number, const QString& address)
{
    return QStringLiteral("%1 (%2)").arg(boardName(board_number), address);
}

finder::UnitMap ListCommand::search(const ListOptions& options, QSettings& store)
{
    const finder::FinderSettings settings = finderSettings(options, store);
    // With network_only the lister returns an empty list, so only the network search runs;
    // otherwise the system's serial ports are searched too.
    const finder::PortLister ports = options.network_only
                                         ? finder::PortLister([] { return QList<finder::SerialPortEntry>(); })
                                         : finder::PortLister(finder::systemSerialPorts);
    return finder::KelvraDeviceFinder(settings, ports).findSMUs();
}

ExitCode ListCommand::run()
{
    QSettings store;
    const finder::UnitMap units = search(m_options, store);
    for (const auto& [board_number, address] : units) {
        m_console.line(entryText(board_number, address));
    }
    // An empty search prints no entries, so this note is its only output.
    if (units.isEmpty()) {
        m_console.note(QStringLiteral("No units found."));
    }
    return Success;
}

}  // namespace cli
