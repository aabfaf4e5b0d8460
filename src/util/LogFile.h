#pragma once

#include <QString>

namespace util {

// The program's one log file, "Kelvra Quillon.log" in the temporary directory, created
// anew at every start. Every logger's records of information level and above go to it,
// one line each: "2024-05-17 14:03:59,123 - gui.MainWindow - INFO - message".
//
// Install once from main(), before the application object exists; the handler may be
// called from any thread (writes are serialised by a mutex).
class LogFile {
public:
    static QString defaultPath();

    // Opens (truncates) the file and installs the message handler. The file is opened
    // with openPrivate(). Returns false if it cannot be opened; records then go to
    // standard error only.
    static bool install(const QString& path = defaultPath());
    // Opens a log for writing where others may plant things, since its name is predictable
    // in a directory everyone can write to: never through a symbolic or hard link, never
    // blocking (a FIFO), and only a regular file owned by this user, which is made readable
    // by the user alone. The descriptor, or -1 with the reason in `why`.
    static int openPrivate(const QString& path, bool truncate, QString* why = nullptr);
    static QString path();
    static void uninstall();
    // The line as written to the file, without the line end.
    static QString formatLine(const QString& time, const char* category, const QString& level, const QString& message);
};

}  // namespace util
