#pragma once

#include "models/BlockingSession.h"
#include "models/ChannelSwitchOff.h"
#include "models/data_models/SmuProperties.h"

#include <QString>
#include <QStringList>

namespace cli {

class Console;

// Opens the unit at an address in the session, as the graphical program does. A unit that
// cannot be reached fails with a communication failure naming the address; one that
// answers, but not as a source-measure unit, with a UnitReplyError.
models::SmuProperties openUnit(models::BlockingSession& session, const QString& address);

// Fails with a UsageError when the channel ("smu2", "vsense2") is not fitted on the board.
void requireFitted(const models::SmuProperties& properties, const QString& address, const QString& channel);

// Lets the unit go: the session switches every channel off, the channels this run switched
// on (`switchedOn`) first. A failure of its own is reported as a note and otherwise
// ignored, so it never hides the first failure: the note names the channels that failed
// and those of the run's channels that were left untried, no others. True when every
// channel is off.
bool closeUnit(models::BlockingSession& session, const Console& console, const QStringList& switchedOn);

// The note for a switch-off that did not fully succeed.
QString switchOffMessage(const models::SwitchOffOutcome& outcome, const QStringList& switchedOn);

}  // namespace cli
