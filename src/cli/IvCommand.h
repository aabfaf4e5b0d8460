#pragma once

#include "KelvraFileFunctions/FileFunctions.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/Options.h"
#include "models/data_models/IVCurveMap.h"

namespace cli {

class InterruptWatcher;

// `iv`: runs one IV sweep with the graphical program's sweep runner and writes the curve
// in the IV tab's layout. Progress goes to standard error, one line per point. Ctrl+C
// stops the sweep, which switches the channels off and keeps what it measured.
class IvCommand {
public:
    IvCommand(IvOptions options, Console console, InterruptWatcher& interrupts);

    ExitCode run();

    // The label a curve is saved under: "Measurement 1" when none was given.
    static QString curveLabel(const QString& label);
    // Two columns: "{label} Voltage (V)" and "{label} Current (A)", the label being
    // "Measurement 1" when none was given.
    static files::Table curveTable(const QString& label, const models::IVCurveMap& curve);

private:
    IvOptions m_options;
    Console m_console;
    InterruptWatcher& m_interrupts;
};

}  // namespace cli
