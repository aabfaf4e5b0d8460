#include "KelvraFileFunctions/FileReplacement.h"

#include "util/Failures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcFileReplacement, "KelvraFileFunctions.FileReplacement")

namespace files {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void fail(const QString& path, const QString& reason)
{
    const QString message = QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(path), reason);
    qCWarning(lcFileReplacement).noquote() << message;
    throw util::FileSystemError(message);
}

// The file a save replaces: the one a symbolic link leads to, so the link stays a link.
QString replacedFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink()) {
        return path;
    }
    return info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
}

// A new file of our own beside the target; its name is hidden and unlikely to be taken,
// and O_EXCL makes sure it is not someone else's. The process's umask applies to it as to
// any new file.
int createBeside(const QString& target, QString* created)
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral(".%1.%2.part")
                                 .arg(info.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QString candidate = info.dir().filePath(name);
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            *created = candidate;
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Once the new file has its name, the directory entry should reach the disk too; a file
// system that cannot say so still has the file.
void syncDirectory(const QString& directory)
{
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

void replaceFile(const QString& path, const QByteArray& bytes)
{
    const QString target = replacedFile(path);
    const QByteArray targetName = QFile::encodeName(target);
    struct stat old {};
    const bool exists = ::stat(targetName.constData(), &old) == 0;
    // A rename would put a plain file in the place of a device or a pipe.
    if (exists && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode)) {
        fail(path, QStringLiteral("not a regular file"));
    }

    QString temporary;
    const int fd = createBeside(target, &temporary);
    if (fd < 0) {
        fail(path, systemReason(errno));
    }
    const auto abandon = [&](int error) {
        ::unlink(QFile::encodeName(temporary).constData());
        fail(path, systemReason(error));
    };
    if (exists && S_ISREG(old.st_mode)) {
        // Whoever could read or write the old file can do so with the new one.
        if (::fchmod(fd, old.st_mode & 07777) != 0) {
            const int error = errno;
            ::close(fd);
            abandon(error);
        }
    }
    // A full disk or a size limit shows at the write, at the sync (space reserved late) or
    // at the close (a network file system): each is a failed save.
    if (!writeAll(fd, bytes) || (::fsync(fd) != 0 && errno != EINVAL)) {
        const int error = errno;
        ::close(fd);
        abandon(error);
    }
    if (::close(fd) != 0) {
        abandon(errno);
    }
    if (::rename(QFile::encodeName(temporary).constData(), targetName.constData()) != 0) {
        abandon(errno);
    }
    syncDirectory(QFileInfo(target).absolutePath());
}

}  // namespace files
