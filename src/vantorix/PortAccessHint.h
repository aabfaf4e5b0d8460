#pragma once

#include <QString>

namespace vantorix {

// What a user who was refused a serial port can do about it, read from the device file:
// the group that owns it and the command that adds the user to that group. Where joining
// the group would not help (the group has no read and write access, or it is root's), or
// the user has joined but not yet logged in again, the text says that instead. Several
// lines, no trailing line feed; empty when the file cannot be examined.
QString portAccessHint(const QString& path);

}  // namespace vantorix
