#pragma once

#include <QStringList>

// Command lines as the simulated unit's command log shows them.
namespace unitcommands {

// Every channel switched off, in the order the program sends them when it lets go of a
// full board: the two SMUs, then the two Vsense channels.
inline const QStringList ALL_CHANNELS_OFF{"smu1 set enabled False", "smu2 set enabled False",
                                          "vsense1 set enabled False", "vsense2 set enabled False"};

}  // namespace unitcommands
