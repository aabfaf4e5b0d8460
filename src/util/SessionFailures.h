#pragma once

#include "util/Failures.h"

namespace util {

// The unit is in use by another task (a stream, a sweep) or no longer open: nothing was sent.
class BusyError : public Failure {
public:
    using Failure::Failure;
    QString kind() const override { return QStringLiteral("BusyError"); }
};

// A wait that a signal or Ctrl+C ended; what it waited for was asked to stop.
class Interrupted : public Failure {
public:
    using Failure::Failure;
    QString kind() const override { return QStringLiteral("Interrupted"); }
};

// The unit answered, but not as a source-measure unit does (a reply that is not a number).
class UnitReplyError : public CommunicationError {
public:
    using CommunicationError::CommunicationError;
    QString kind() const override { return QStringLiteral("UnitReplyError"); }
};

}  // namespace util
