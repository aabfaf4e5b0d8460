#pragma once

#include <QByteArray>
#include <QString>

namespace files {

// Puts `bytes` in the place of the file at `path`, all or nothing. The bytes go to a new
// file in the same directory; every write, the sync to the disk and the close are checked,
// and only then does the new file take the old one's name in one rename. A full disk, a
// file-size limit or a failing device therefore leaves the old file as it was and no
// temporary file behind. The new file keeps the old one's permissions; a symbolic link is
// followed, so the file it leads to is the one replaced.
//
// Throws util::FileSystemError "Could not write {path}: {reason}" with the system's reason
// ("No space left on device", "File too large", ...); something other than a regular file
// at `path` (a device, a pipe) is refused with the reason "not a regular file" before
// anything is written.
void replaceFile(const QString& path, const QByteArray& bytes);

}  // namespace files
