#pragma once

#include "models/KelvraSMU.h"

#include <QString>

#include <memory>

namespace cli {

// Opens the unit at an address as the graphical program does. A unit that cannot be
// reached fails with a communication failure naming the address; one that answers, but
// not as a source-measure unit, with a UnitReplyError.
std::shared_ptr<models::KelvraSMU> openUnit(const QString& address);

// Fails with a UsageError when the channel ("smu2", "vsense2") is not fitted on the
// unit's board.
void requireFitted(const models::KelvraSMU& smu, const QString& channel);

// Switches every channel off, for the end of a run and after a failure, the channels this
// run switched on (`switchedOn`) first; a failure of its own is reported as a note and
// otherwise ignored, so it never hides the first failure. Once the unit no longer answers
// nothing more is tried: the note names the channels that failed and those of the run's
// channels that were left untried, no others. True when every switch-off command went out.
bool switchAllOff(models::KelvraSMU& smu, const class Console& console, const QStringList& switchedOn);

}  // namespace cli
