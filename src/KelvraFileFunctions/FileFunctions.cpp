#include "KelvraFileFunctions/FileFunctions.h"

#include "KelvraFileFunctions/FileReplacement.h"
#include "util/Failures.h"
#include "util/NumberText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringEncoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcFileFunctions, "KelvraFileFunctions.FileFunctions")

namespace files {

namespace {

#ifdef Q_OS_WIN
const QString lineEnd = QStringLiteral("\r\n");
#else
const QString lineEnd = QStringLiteral("\n");
#endif

// The extension is the file name from its last dot on, compared exactly: ".CSV" is refused.
QChar separatorFor(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : name.mid(dot);
    if (suffix == QLatin1String(".csv")) {
        return QLatin1Char(',');
    }
    if (suffix == QLatin1String(".txt")) {
        return QLatin1Char('\t');
    }
    throw util::InvalidFileTypeError(QStringLiteral("Invalid file type: %1.").arg(suffix));
}

QString quotedIfNeeded(const QString& text, QChar separator)
{
    const bool needsQuotes = text.contains(separator) || text.contains(QLatin1Char('"')) ||
                             text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!needsQuotes) {
        return text;
    }
    QString inner = text;
    inner.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString itemText(const Item& item, QChar separator)
{
    if (const auto* text = std::get_if<QString>(&item)) {
        return quotedIfNeeded(*text, separator);
    }
    if (const auto* whole = std::get_if<long long>(&item)) {
        return util::numberText(*whole);
    }
    return util::numberText(std::get<double>(item));
}

QString tableText(const Table& rows, QChar separator)
{
    QString text;
    for (const Row& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0) {
                text += separator;
            }
            text += itemText(row[i], separator);
        }
        text += lineEnd;
    }
    return text;
}

QByteArray encoded(const QString& text, const QString& path)
{
    QStringEncoder encoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) {
        throw util::EncodingError(
            QStringLiteral("The data for %1 holds characters that cannot be written in the system's text encoding.")
                .arg(QDir::toNativeSeparators(path)));
    }
    return bytes;
}

// The checks and the whole text come before any file is opened.
QByteArray fileBytes(const Table& rows, const QString& path)
{
    const QChar separator = separatorFor(path);
    return encoded(tableText(rows, separator), path);
}

// A short write sets no error of its own (the disk filled, or the file reached its size limit).
QString reasonOf(const QFileDevice& file)
{
    return file.error() == QFileDevice::NoError ? QStringLiteral("not all of the data could be written")
                                                : file.errorString();
}

[[noreturn]] void failWrite(const QString& path, const QString& reason)
{
    const QString message = QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(path), reason);
    qCWarning(lcFileFunctions).noquote() << message;
    throw util::FileSystemError(message);
}

}  // namespace

void saveToFile(const Table& rows, const QString& path)
{
    replaceFile(path, fileBytes(rows, path));
}

bool isRegularFile(const QString& path)
{
    // O_PATH opens the name only, never the pipe or device behind it; fstat then sees what
    // that name was at this moment.
    const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    ::close(fd);
    return regular;
}

void appendToFile(const Table& rows, const QString& path)
{
    const QByteArray bytes = fileBytes(rows, path);
    // Rows sent to a device or a pipe could not be taken back when one fails part way.
    if (QFileInfo::exists(path) && !isRegularFile(path)) {
        failWrite(path, QStringLiteral("not a regular file"));
    }
    // Not blocking: should a pipe take the file's place after all, opening it for writing
    // would wait for a reader, for ever if none comes.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        failWrite(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        failWrite(path, QStringLiteral("not a regular file"));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile file;
    // Unbuffered: the rows go straight to the file, and nothing is left in a buffer that
    // would block cutting a failed write back.
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        failWrite(path, file.errorString());
    }
    const qint64 sizeBefore = file.size();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = reasonOf(file);
        // A half-written row would shift every column after it; drop it if we can.
        if (!file.resize(sizeBefore)) {
            qCWarning(lcFileFunctions).noquote()
                << "Could not remove a partly written row from" << QDir::toNativeSeparators(path);
        }
        failWrite(path, reason);
    }
    file.close();
}

}  // namespace files
