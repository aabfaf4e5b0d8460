#pragma once

#include "models/KelvraSMU.h"

#include <QStringList>

#include <exception>

namespace models {

// What switching every channel off at the end of a run achieved.
struct SwitchOffOutcome {
    // The channels ("smu1" ... "vsense2") that may still be on.
    QStringList failed;
    // Those of `failed` that were not asked at all, the unit being gone.
    QStringList untried;
    // The first failure met, or null.
    std::exception_ptr firstFailure;

    bool succeeded() const { return failed.isEmpty(); }
};

// Switches every channel off, each on its own, so that one that fails does not keep the
// others on; the channels in `first` (those the run switched on) go first. Once a failure
// shows the unit is gone, the rest are not asked again (each would only wait for the unit
// again) and count as failed and untried. Throws nothing: the front ends (the command
// line, the Python module) call it after a failure of their own, which must stay the one
// reported.
SwitchOffOutcome switchEveryChannelOff(KelvraSMU& smu, const QStringList& first = {}) noexcept;

// Letting a unit go: every channel is asked to go off, each on its own and each whatever
// became of the others, since a unit that missed one command (a connection that timed
// out) may well take the next. SMU channels already off cost nothing.
SwitchOffOutcome switchEachChannelOff(KelvraSMU& smu) noexcept;

// The channels the unit model has on, by their command words ("smu1" ... "vsense2").
QStringList channelsOn(const KelvraSMU& smu);

}  // namespace models
