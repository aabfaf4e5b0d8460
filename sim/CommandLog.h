#pragma once

#include <QFile>
#include <QString>

// Appends every received command to a file, one line each, flushed at once so that a test
// reading the file sees each command as soon as the unit has taken it.
class CommandLog {
public:
    // An empty path keeps no log.
    explicit CommandLog(const QString& path);

    bool isOpen() const { return m_file.isOpen(); }
    QString errorString() const { return m_file.errorString(); }
    bool isRequested() const { return !m_file.fileName().isEmpty(); }

    // Line feeds and carriage returns inside a command are written as \n and \r so that
    // every command stays on one line.
    void append(const QByteArray& command);

private:
    QFile m_file;
};
