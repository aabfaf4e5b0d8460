/*
 * Builds the list of places the license file may be and reads the first one that opens, is at most
 * 4 MiB and decodes as UTF-8. When none does, the result has no path, and its text is a sentence
 * naming every path tried.
 */
#include "presenters/LicenseFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace {

// At most this much is read: the window is for a license text, not for any file that
// happens to carry the name.
constexpr qint64 maximumSize = 4 * 1024 * 1024;

QString inFolder(const QString& folder, const QString& name)
{
    return QDir::cleanPath(QDir(folder).absoluteFilePath(name));
}

}  // namespace

QStringList LicenseFile::candidates()
{
    // Without an application object the working directory also serves as the program folder; the
    // repeated path is then removed in candidates().
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return candidates(QDir::currentPath(), program);
}

QStringList LicenseFile::candidates(const QString& workingDirectory, const QString& programDirectory)
{
    const QString name = QLatin1String(FILE_NAME);
    QStringList paths{inFolder(workingDirectory, name), inFolder(programDirectory, name),
                      inFolder(programDirectory, QStringLiteral("../share/doc/quillon/") + name)};
    // removeDuplicates keeps the first occurrence, so the search order stays the same.
    paths.removeDuplicates();
    return paths;
}

LicenseFile LicenseFile::read(const QStringList& paths)
{
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > maximumSize) {
            continue;
        }
        // Reads one byte past the limit, so a file that grew after the size check is still caught
        // and skipped.
        const QByteArray bytes = file.read(maximumSize + 1);
        if (file.error() != QFileDevice::NoError || bytes.size() > maximumSize) {
            continue;
        }
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString text = decoder.decode(bytes);
        // A file with invalid UTF-8 is skipped and the next candidate is tried.
        if (decoder.hasError()) {
            continue;
        }
        LicenseFile result;
        result.m_path = path;
        result.m_text = std::move(text);
        return result;
    }
    LicenseFile missing;
    missing.m_text = QCoreApplication::translate("LicenseFile", "%1 could not be read as UTF-8 text at any of: %2.")
                         .arg(QLatin1String(FILE_NAME), paths.join(QStringLiteral(", ")));
    return missing;
}
