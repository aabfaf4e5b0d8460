#pragma once

#include "util/SessionFailures.h"

#include <QString>

#include <exception>

namespace models {

// Runs work that talks to the unit for a script or the command line: a reply that cannot
// be read as what was asked for (not text, not a number, not a version) becomes a
// util::UnitReplyError, a communication failure, so that it is told apart from mistakes of
// the caller. Failures of the caller's own (a bad argument, a busy unit, an interrupted
// wait) pass as they are.
template <typename Work> auto talkingToUnit(Work&& work) -> decltype(work());

[[noreturn]] void rethrowAsUnitReplyError(const std::exception& failure);

// The one line a user reads about a failure: "communication with the unit failed: …" for a
// lost unit, the text alone for a failure of the caller's, "unexpected Kind: …" otherwise.
QString failureMessage(const std::exception& failure);

}  // namespace models

template <typename Work> auto models::talkingToUnit(Work&& work) -> decltype(work())
{
    try {
        return work();
    } catch (const util::CommunicationError&) {
        throw;
    } catch (const util::BadArgument&) {
        throw;
    } catch (const util::BusyError&) {
        throw;
    } catch (const util::Interrupted&) {
        throw;
    } catch (const util::Failure& failure) {
        rethrowAsUnitReplyError(failure);
    }
}
