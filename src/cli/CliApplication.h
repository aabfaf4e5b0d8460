#pragma once

#include "cli/Console.h"
#include "cli/ExitCode.h"

#include <QStringList>

namespace cli {

class InterruptWatcher;

// Reads the command line, runs the command it asks for and turns every failure into a
// message on standard error and an exit code.
class CliApplication {
public:
    CliApplication(Console console, InterruptWatcher& interrupts) : m_console(console), m_interrupts(interrupts) {}

    // The arguments after the program's name.
    ExitCode run(const QStringList& arguments);

private:
    Console m_console;
    InterruptWatcher& m_interrupts;
};

}  // namespace cli
