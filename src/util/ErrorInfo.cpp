#include "util/ErrorInfo.h"

#include "util/Failures.h"

namespace util {

ErrorInfo ErrorInfo::fromFailure(const std::exception& failure)
{
    const auto* own = dynamic_cast<const Failure*>(&failure);
    // The program's own failures give their message; any other exception falls back to what(),
    // read as UTF-8.
    return ErrorInfo{kindOf(failure), own ? own->message() : QString::fromUtf8(failure.what()), traceLines(failure)};
}

}  // namespace util
