#pragma once

#include "KelvraFileFunctions/FileFunctions.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/Options.h"
#include "models/SweepJob.h"
#include "models/data_models/IVCurveFamily.h"
#include "models/data_models/IVCurveMap.h"
#include "models/data_models/IVCurveSettings.h"
#include "models/data_models/RunContext.h"

namespace cli {

class InterruptWatcher;

// `iv`: runs one IV sweep, or a family of them, as a models::SweepJob on the unit session
// (the IV tab's own), and writes the curves in the IV tab's layout. Progress goes to standard error, one line
// per point. Ctrl+C stops the sweep, which switches the channels off and keeps what it
// measured.
class IvCommand {
public:
    IvCommand(IvOptions options, Console console, InterruptWatcher& interrupts);

    ExitCode run();

    // The label a curve is saved under: "Measurement 1" when none was given.
    static QString curveLabel(const QString& label);
    // Two columns: "{label} Voltage (V)" and "{label} Current (A)", the label being
    // "Measurement 1" when none was given.
    static files::Table curveTable(const QString& label, const models::IVCurveMap& curve);
    // The IV tab's layout, one block of columns per curve, padded: "{label} Voltage (V)" and
    // "{label} Current (A)", then "{label} Secondary Voltage (V)" and "{label} Secondary
    // Current (A)" where those were recorded. A single curve's label is "Measurement 1" when none was given; a
    // family's curves name the channel that held their voltage: "{label} (SMU 2 = 0.500 V)",
    // or "Measurement n (SMU 2 = 0.500 V)".
    static files::Table familyTable(const models::IVCurveSettings& settings, const models::IVCurveFamily& family);
    // The same, of the curves a sweep job measured (so far).
    static files::Table familyTable(const models::SweepJob& job);
    // The long layout (files::IVCurveFile::longTable): one row per point, the curve's
    // number, label and secondary voltage on every row.
    static files::Table longTable(const models::SweepJob& job);
    // The table of the layout asked for.
    static files::Table table(CurveLayout layout, const models::SweepJob& job);
    // What the context file says of each curve of that table; all measured by sweep 0.
    static QList<models::CurveRecord> curveRecords(CurveLayout layout, const models::SweepJob& job);

private:
    IvOptions m_options;
    Console m_console;
    InterruptWatcher& m_interrupts;
};

}  // namespace cli
