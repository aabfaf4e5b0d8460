#pragma once

#include "util/Failures.h"

// The remote version file could not be fetched: no network, a refused or untrusted server,
// an HTTP error, a time-out or a body too large to be a version file.
class UpdateFetchError : public util::Failure {
public:
    using util::Failure::Failure;
    QString kind() const override { return QStringLiteral("UpdateFetchError"); }
};
