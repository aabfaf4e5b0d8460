/*
 * Turns a SearchRequest into a configured finder and runs it: settings() starts from the stored
 * FinderSettings and overrides only the discovery addresses, finder() adds the port lister, and
 * run() builds a new finder on each call and blocks in its findSMUs().
 */
#include "KelvraDeviceFinder/SearchRequest.h"

#include "KelvraDeviceFinder/KelvraDeviceFinder.h"
#include "util/Failures.h"
#include "vantorix/SerialNumber.h"

#include <QSettings>

namespace finder {

namespace {

constexpr const char* discoveryVariable = "QUILLON_DISCOVERY_ADDRESS";

}  // namespace

FinderSettings SearchRequest::settings(QSettings& store) const
{
    FinderSettings found = FinderSettings::read(store);
    // Explicit addresses win over the environment variable, which wins over the stored list; a
    // variable that is set but cannot be parsed throws instead of falling back to the store.
    if (discovery_addresses) {
        found.discovery_addresses = *discovery_addresses;
    } else if (qEnvironmentVariableIsSet(discoveryVariable)) {
        const QString text = qEnvironmentVariable(discoveryVariable);
        const std::optional<QStringList> addresses = FinderSettings::parseAddresses(text);
        if (!addresses) {
            throw util::BadArgument(QStringLiteral("%1 holds '%2', not IPv4 addresses separated by commas")
                                        .arg(QLatin1String(discoveryVariable), text));
        }
        found.discovery_addresses = *addresses;
    }
    return found;
}

KelvraDeviceFinder SearchRequest::finder(QSettings& store) const
{
    // With network_only the lister returns an empty list, so no serial port is probed.
    const PortLister ports =
        network_only ? PortLister([] { return QList<SerialPortEntry>(); }) : PortLister(systemSerialPorts);
    return {settings(store), ports};
}

UnitMap SearchRequest::run(QSettings& store) const
{
    return finder(store).findSMUs();
}

QString unitName(int board_number)
{
    return vantorix::serialText(board_number);
}

}  // namespace finder
