#pragma once

#include <QList>
#include <QString>

#include <variant>

// Writers of the data files the program saves: comma-separated (".csv") or tab-separated
// (".txt") text, one table row a line, that spreadsheet programs open as they are.
//
// Numbers are written with util::numberText, the same text the unit reads. A text item that
// holds the separator, a double quote or a line break is written in double quotes with its
// double quotes doubled, so it cannot shift the later columns of its row; every other item
// is written as it is. Lines end in the platform's line end (LF here, CR LF on Windows).
//
// Both writers check the extension and encode the whole text before they touch the disk, so
// a refused name or an unencodable character leaves every file as it was. GUI thread or any
// other, but not two writers on the same file at once.
namespace files {

using Item = std::variant<QString, long long, double>;
using Row = QList<Item>;
using Table = QList<Row>;

// Replaces the file at `path` with `rows`, all or nothing (files::replaceFile): the text
// goes to a temporary file beside it, which takes the old file's place only once it is
// completely written and synced, so a save that fails part way, even at its last step,
// keeps the file it would have replaced.
// Throws util::InvalidFileTypeError "Invalid file type: {suffix}." for an extension other
// than ".csv" or ".txt" (compared exactly), util::EncodingError for text the system encoding
// cannot hold, util::FileSystemError when the file cannot be created or written, or when
// something other than a regular file (a device, a pipe) stands at `path`.
void saveToFile(const Table& rows, const QString& path);

// Adds `rows` to the end of the file at `path`, creating it (without a header) if it is
// missing. The rows have reached the file when the call returns. If the write fails part
// way, the file is cut back to what it held before, where the file system allows.
// Only a regular file takes rows: a device or a pipe is refused, found out without waiting
// for a reader. Throws as saveToFile.
void appendToFile(const Table& rows, const QString& path);

// Whether `path` (or what a symbolic link there leads to) is an existing regular file: not
// missing, not a directory, device or pipe. Found out without opening the file for reading
// or writing, so a pipe cannot block the caller.
bool isRegularFile(const QString& path);

}  // namespace files
