#pragma once

#include "cli/ExitCode.h"

#include <QString>

#include <exception>

namespace cli {

// The exit code for a failure that ended a command.
ExitCode exitCodeFor(const std::exception& failure);

// The one line a user reads on standard error: "quillon-cli: " and what went wrong.
QString failureMessage(const std::exception& failure);

// Runs work that talks to the unit: a reply that cannot be read as what was asked for
// (not text, not a number, not a version) becomes a UnitReplyError, so that it is told
// apart from mistakes on the command line.
template <typename Work> auto talkingToUnit(Work&& work) -> decltype(work());

void rethrowAsUnitReplyError(const std::exception& failure);

}  // namespace cli

#include "cli/CliFailures.h"

template <typename Work> auto cli::talkingToUnit(Work&& work) -> decltype(work())
{
    try {
        return work();
    } catch (const util::CommunicationError&) {
        throw;
    } catch (const UsageError&) {
        throw;
    } catch (const util::Failure& failure) {
        rethrowAsUnitReplyError(failure);
        throw;
    }
}
