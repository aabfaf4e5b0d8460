#pragma once

#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/Options.h"
#include "models/KelvraSMU.h"

namespace cli {

// `set`: opens the unit and changes one setting, as the front panel or the tool bar would.
class SetCommand {
public:
    SetCommand(SetOptions options, Console console) : m_options(std::move(options)), m_console(console) {}

    ExitCode run();

    // Performs the change on an open unit.
    static void apply(models::KelvraSMU& smu, const SetOptions& options);

private:
    SetOptions m_options;
    Console m_console;
};

}  // namespace cli
