#pragma once

#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/Options.h"
#include "models/KelvraSMU.h"

namespace cli {

class InterruptWatcher;

// `set`: opens the unit and changes one setting, as the front panel or the tool bar would.
// A signal that arrives once a channel's switch-on has been sent switches that channel off
// again before the program ends with the signal's exit code.
class SetCommand {
public:
    SetCommand(SetOptions options, Console console, InterruptWatcher& interrupts)
        : m_options(std::move(options)), m_console(console), m_interrupts(interrupts)
    {
    }

    ExitCode run();

    // Performs the change on an open unit.
    static void apply(models::KelvraSMU& smu, const SetOptions& options);

private:
    SetOptions m_options;
    Console m_console;
    InterruptWatcher& m_interrupts;
};

}  // namespace cli
