#pragma once

#include <QString>

namespace cli {

// Where the libraries' log records go while quillon-cli runs: a file of its own in the
// temporary directory, so that standard error carries only the program's own messages
// and the graphical program's log is left alone. Several runs may share the file: lines
// are appended, and a file grown past MAX_SIZE is started anew.
class CliLog {
public:
    static constexpr qint64 MAX_SIZE = 4 * 1024 * 1024;

    static QString defaultPath();
    // Opens the file (as util::LogFile::openPrivate does) and installs the message handler.
    // False when it cannot be opened: one warning says so, and warnings go to standard
    // error instead.
    static bool install(const QString& path = defaultPath());
    static void uninstall();
};

}  // namespace cli
