#pragma once

#include "cli/ExitCode.h"
#include "models/UnitReplies.h"

#include <QString>

#include <exception>

namespace cli {

// The exit code for a failure that ended a command.
ExitCode exitCodeFor(const std::exception& failure);

// The one line a user reads on standard error: "quillon-cli: " and what went wrong.
QString failureMessage(const std::exception& failure);

// The session's rule for replies: see models::talkingToUnit.
using models::talkingToUnit;

}  // namespace cli

#include "cli/CliFailures.h"
