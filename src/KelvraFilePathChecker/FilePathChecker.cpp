/*
 * Checks a save location before a file is written. validFullPathCheck splits a path into directory
 * and file name and defers to validSaveCheck. validSaveCheck runs its checks in a fixed order and,
 * on the first failure, logs it at debug level and throws util::BadArgument.
 */
#include "KelvraFilePathChecker/FilePathChecker.h"

#include "util/Failures.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFilePathChecker, "KelvraFilePathChecker.FilePathChecker")

namespace files {

namespace {

// Only the file name is checked against these characters; the directory part may hold separators.
const QString forbiddenCharacters = QStringLiteral("\\/:*?\"<>|");

[[noreturn]] void refuse(const QString& message)
{
    qCDebug(lcFilePathChecker).noquote() << "Save location refused:" << message;
    throw util::BadArgument(message);
}

bool hasForbiddenCharacter(const QString& fileName)
{
    for (const QChar c : forbiddenCharacters) {
        if (fileName.contains(c)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool validFullPathCheck(const QString& fullPath)
{
    // Native separators become '/', so one lastIndexOf handles both forms. "/x.csv" splits into
    // "/" and "x.csv"; a name with no slash gets ".", which validSaveCheck refuses.
    const QString path = QDir::fromNativeSeparators(fullPath);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        return validSaveCheck(QStringLiteral("."), path);
    }
    const QString directory = slash == 0 ? QStringLiteral("/") : path.left(slash);
    return validSaveCheck(directory, path.mid(slash + 1));
}

bool validSaveCheck(const QString& directory, const QString& fileName)
{
    // An empty directory and "." are both refused, so a bare file name never resolves against the
    // working directory.
    if (directory.isEmpty() || directory == QLatin1String(".")) {
        refuse(QStringLiteral("No save directory entered"));
    }
    const QFileInfo directoryInfo(directory);
    if (!directoryInfo.exists()) {
        refuse(QStringLiteral("Save directory does not exist"));
    }
    if (fileName.isEmpty()) {
        refuse(QStringLiteral("No file name entered"));
    }
    if (hasForbiddenCharacter(fileName)) {
        refuse(QStringLiteral("File name cannot contain \\ / : * ? \" < > |"));
    }
    // Writability is checked last, so a directory that is missing reports that it does not exist
    // rather than that it is not writable.
    if (!directoryInfo.isWritable()) {
        refuse(QStringLiteral("Save path is not writable"));
    }
    return true;
}

}  // namespace files
