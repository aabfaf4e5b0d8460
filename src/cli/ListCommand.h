#pragma once

#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/Options.h"

namespace cli {

// `list`: searches for units as the tool bar does and prints one entry per unit,
// "R4417-{board number} ({address})". The network search goes to the addresses of
// --discovery-address, else of QUILLON_DISCOVERY_ADDRESS, else of the settings store.
class ListCommand {
public:
    ListCommand(ListOptions options, Console console) : m_options(std::move(options)), m_console(console) {}

    ExitCode run();

    static QString entryText(int board_number, const QString& address);

private:
    ListOptions m_options;
    Console m_console;
};

}  // namespace cli
