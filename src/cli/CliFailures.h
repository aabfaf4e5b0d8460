#pragma once

#include "util/SessionFailures.h"

namespace cli {

// The command line asks for something that cannot be done.
class UsageError : public util::BadArgument {
public:
    using BadArgument::BadArgument;
    QString kind() const override { return QStringLiteral("UsageError"); }
};

// The output could not be written: its message already names the file.
class OutputError : public util::Failure {
public:
    using Failure::Failure;
    QString kind() const override { return QStringLiteral("OutputError"); }
};

// The unit answered, but not as a source-measure unit does.
using UnitReplyError = util::UnitReplyError;

}  // namespace cli
