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
    const auto* own = dynamic_cast<const util::Failure*>(&failure);
    const QString text = own != nullptr ? own->message() : QString::fromUtf8(failure.what());
    if (util::isCommunicationFailure(failure) && dynamic_cast<const UnitReplyError*>(&failure) == nullptr) {
        return QStringLiteral("communication with the unit failed: %1").arg(text);
    }
    if (exitCodeFor(failure) == InternalFailure) {
        return QStringLiteral("unexpected %1: %2").arg(util::kindOf(failure), text);
    }
    return text;
}

void rethrowAsUnitReplyError(const std::exception& failure)
{
    const auto* own = dynamic_cast<const util::Failure*>(&failure);
    const QString text = own != nullptr ? own->message() : QString::fromUtf8(failure.what());
    throw UnitReplyError(QStringLiteral("the unit's reply could not be read: %1").arg(text));
}

}  // namespace cli
