#pragma once

#include <QString>
#include <QStringList>

// Finds and reads LICENSE.txt, which is shipped beside the program rather than compiled in.
// A program started from a desktop menu or another folder does not run where the file is,
// so the working directory is only the first place looked at. GUI thread only.
class LicenseFile {
public:
    static constexpr const char* FILE_NAME = "LICENSE.txt";

    // The paths tried, in order: the working directory, the program's folder and the
    // documentation folder of an installed copy, relative to the program (<prefix>/bin and
    // <prefix>/share/doc/quillon), so that any install prefix works.
    static QStringList candidates();
    static QStringList candidates(const QString& workingDirectory, const QString& programDirectory);

    // The first candidate that reads as UTF-8 text.
    static LicenseFile read(const QStringList& paths = candidates());

    bool found() const { return !m_path.isEmpty(); }
    // Where the text came from; empty when nothing was found.
    const QString& path() const { return m_path; }
    // The license text, or one sentence saying it could not be read and where it was looked for.
    const QString& text() const { return m_text; }

private:
    QString m_path;
    QString m_text;
};
