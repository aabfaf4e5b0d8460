/*
 * Sorts a failure into an exit code by its type, checking communication failures first, then
 * output and file-system errors, then bad arguments; anything else is internal.
 */
#include "cli/FailureSorting.h"

#include "cli/CliFailures.h"
#include "util/CommunicationFailure.h"

namespace cli {

ExitCode exitCodeFor(const std::exception& failure)
{
    if (util::isCommunicationFailure(failure)) {
        return CommunicationFailure;
    }
    if (dynamic_cast<const OutputError*>(&failure) != nullptr ||
        dynamic_cast<const util::FileSystemError*>(&failure) != nullptr) {
        return OutputFailure;
    }
    if (dynamic_cast<const util::BadArgument*>(&failure) != nullptr) {
        return UsageFailure;
    }
    return InternalFailure;
}

QString failureMessage(const std::exception& failure)
{
    // OutputError's message already names the file, so it skips the shared wording.
    if (const auto* output = dynamic_cast<const OutputError*>(&failure)) {
        return output->message();
    }
    return models::failureMessage(failure);
}

}  // namespace cli
