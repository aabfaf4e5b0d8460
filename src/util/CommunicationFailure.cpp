/*
 * Counts a failure as a communication failure when its dynamic type derives from
 * CommunicationError.
 */
#include "util/CommunicationFailure.h"

#include "util/Failures.h"

namespace util {

bool isCommunicationFailure(const std::exception& failure)
{
    return dynamic_cast<const CommunicationError*>(&failure) != nullptr;
}

}  // namespace util
