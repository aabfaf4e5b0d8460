#pragma once

#include <exception>

namespace util {

// The one answer to "did the link to the unit fail?": a serial-port failure, a connection
// failure (the channels' "returned no values" included) or a reply that is not even text
// (ReplyEncodingError). A file writer's EncodingError is not one: the unit is fine.
// The loop, the worker and the command line all sort failures with it, so that a lost or
// babbling unit is never taken for a fault of the program.
//
// Threads: pure; callable from any thread.
bool isCommunicationFailure(const std::exception& failure);

}  // namespace util
