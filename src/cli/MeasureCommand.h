#pragma once

#include "KelvraFileFunctions/FileFunctions.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/Options.h"
#include "models/BlockingSession.h"
#include "models/KelvraSMU.h"
#include "models/data_models/AllSmuData.h"

#include <memory>
#include <vector>

namespace cli {

class InterruptWatcher;

// `measure`: switches the chosen channels on with the chosen settings, runs the unit
// session's measurement loop (the graphical program's) until the count, the duration,
// Ctrl+C or the last channel going off ends it, and writes every sample as it comes. The
// session switches every channel off at the end, also after a failure.
//
// Several units are several sessions, each with its loop on a thread of its own, so they
// measure in parallel; a row is one pass of every unit. A failure, a trip or a signal on
// any of them ends every loop.
class MeasureCommand {
public:
    MeasureCommand(MeasureOptions options, Console console, InterruptWatcher& interrupts);
    ~MeasureCommand();
    MeasureCommand(const MeasureCommand&) = delete;
    MeasureCommand& operator=(const MeasureCommand&) = delete;

    ExitCode run();

    // The measurement file's layout (files::SampleTable): ISO 8601 times with milliseconds,
    // the seconds since `startMs`, an empty cell for a channel not measured, a status.
    static files::Row headerRow();
    static files::Row sampleRow(const models::AllSmuData& sample, qint64 startMs);

private:
    struct MeasuredUnit;

    std::unique_ptr<MeasuredUnit> openMeasuredUnit(const QString& address) const;
    void nameUnits();
    // "the unit" alone; "the unit R4417-1234 at ADDRESS" among several.
    QString unitText(const MeasuredUnit& unit) const;
    void switchChannelsOn(models::BlockingSession& session) const;
    ExitCode runLoop();
    void closeUnits();

    MeasureOptions m_options;
    Console m_console;
    InterruptWatcher& m_interrupts;
    std::vector<std::unique_ptr<MeasuredUnit>> m_units;
};

}  // namespace cli
