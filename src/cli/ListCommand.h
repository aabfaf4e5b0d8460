#pragma once

#include "KelvraDeviceFinder/FinderSettings.h"
#include "KelvraDeviceFinder/UnitMap.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/Options.h"

class QSettings;

namespace cli {

// `list`: searches for units as the tool bar does and prints one entry per unit,
// "R4417-{board number} ({address})". The network search goes to the addresses of
// --discovery-address, else of QUILLON_DISCOVERY_ADDRESS, else of the settings store.
class ListCommand {
public:
    ListCommand(ListOptions options, Console console) : m_options(std::move(options)), m_console(console) {}

    ExitCode run();

    // "R4417-{board number}", as the tool bar names a unit.
    static QString boardName(int board_number);
    static QString entryText(int board_number, const QString& address);

    // The search itself: the addresses of the options, else of QUILLON_DISCOVERY_ADDRESS,
    // else of the store (a UsageError when the variable holds no addresses); the system's
    // serial ports too unless the options say network only.
    static finder::UnitMap search(const ListOptions& options, QSettings& store);
    static finder::FinderSettings finderSettings(const ListOptions& options, QSettings& store);

private:
    ListOptions m_options;
    Console m_console;
};

}  // namespace cli
