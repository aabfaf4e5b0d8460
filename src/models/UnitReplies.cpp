/*
 * Turns failures into user text and wraps unreadable replies. textOf prefers a util::Failure's own
 * message over what(). failureMessage prefixes communication failures, passes a UnitReplyError or
 * a caller's own failure as plain text, and labels anything else as unexpected.
 */
#include "models/UnitReplies.h"

#include "util/CommunicationFailure.h"

namespace models {

namespace {

QString textOf(const std::exception& failure)
{
    const auto* own = dynamic_cast<const util::Failure*>(&failure);
    return own != nullptr ? own->message() : QString::fromUtf8(failure.what());
}

bool callersOwn(const std::exception& failure)
{
    return dynamic_cast<const util::BadArgument*>(&failure) != nullptr ||
           dynamic_cast<const util::FileSystemError*>(&failure) != nullptr ||
           dynamic_cast<const util::BusyError*>(&failure) != nullptr ||
           dynamic_cast<const util::Interrupted*>(&failure) != nullptr;
}

}  // namespace

void rethrowAsUnitReplyError(const std::exception& failure)
{
    throw util::UnitReplyError(QStringLiteral("the unit's reply could not be read: %1").arg(textOf(failure)));
}

QString failureMessage(const std::exception& failure)
{
    const QString text = textOf(failure);
    // A UnitReplyError also counts as a communication failure but already carries its own prefix,
    // so it is excluded here and returned as bare text by the next branch.
    if (util::isCommunicationFailure(failure) && dynamic_cast<const util::UnitReplyError*>(&failure) == nullptr) {
        return QStringLiteral("communication with the unit failed: %1").arg(text);
    }
    if (util::isCommunicationFailure(failure) || callersOwn(failure)) {
        return text;
    }
    // For a failure that is neither kind, util::kindOf names it, giving "unexpected <kind>:
    // <text>".
    return QStringLiteral("unexpected %1: %2").arg(util::kindOf(failure), text);
}

}  // namespace models
