#pragma once

namespace cli {

// What quillon-cli returns to the shell; scripts in the lab branch on these.
enum ExitCode : int {
    Success = 0,
    // A fault of the program itself; the log holds the trace.
    InternalFailure = 1,
    // The command line asks for something that cannot be done: unknown command or option,
    // a value out of range, an output name that is neither .csv nor .txt.
    UsageFailure = 2,
    // The unit could not be reached, went away, or answered nothing usable.
    CommunicationFailure = 3,
    // The output file could not be written.
    OutputFailure = 4,
    // `measure`: a channel tripped its limit and was switched off.
    LimitTripped = 5,
    // Ended by Ctrl+C (SIGINT), SIGTERM or SIGHUP, after switching off whatever the run had
    // switched on.
    Interrupted = 130,
    Terminated = 143,
    HungUp = 129,
};

}  // namespace cli
