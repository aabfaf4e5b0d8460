#pragma once

#include <QString>

// Checks a save location before a file is made there: the directory must exist and be
// writable by us, the file name must be given and hold none of \ / : * ? " < > |.
// Only the directory is examined on disk; the file itself may exist or not.
namespace files {

// Splits `fullPath` at its last separator into directory and file name and checks the two
// with validSaveCheck. A bare file name has the directory "." and is refused: the save
// location must be said, not taken from the working directory.
bool validFullPathCheck(const QString& fullPath);

// Returns true when the location is fit for saving; otherwise throws util::BadArgument with
// the first of these that applies: "No save directory entered", "Save directory does not
// exist", "No file name entered", "File name cannot contain \ / : * ? " < > |",
// "Save path is not writable".
bool validSaveCheck(const QString& directory, const QString& fileName);

}  // namespace files
