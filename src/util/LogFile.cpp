#include "util/LogFile.h"

#include <QDateTime>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace util {

namespace {

// The handler is process-wide by Qt's design; this is the state it writes through.
struct LogState {
    QMutex mutex;
    int fd = -1;
    QString path;
    QtMessageHandler previous = nullptr;
};

LogState& state()
{
    static LogState logState;
    return logState;
}

QString levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("DEBUG");
    case QtInfoMsg:
        return QStringLiteral("INFO");
    case QtWarningMsg:
        return QStringLiteral("WARNING");
    case QtCriticalMsg:
        return QStringLiteral("ERROR");
    case QtFatalMsg:
        return QStringLiteral("CRITICAL");
    }
    return QStringLiteral("INFO");
}

void writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0) {
            return;
        }
        done += n;
    }
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    LogState& s = state();
    // Debug records are dropped from the file; Qt's own categories still reach stderr.
    if (type != QtDebugMsg) {
        const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz"));
        const char* category =
            context.category && qstrcmp(context.category, "default") != 0 ? context.category : "root";
        const QByteArray line = LogFile::formatLine(time, category, levelName(type), message).toLocal8Bit() + '\n';
        QMutexLocker lock(&s.mutex);
        if (s.fd >= 0) {
            writeAll(s.fd, line);
        }
    }
    if (type != QtInfoMsg && type != QtDebugMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

}  // namespace

QString LogFile::defaultPath()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("Kelvra Quillon.log"));
}

bool LogFile::install(const QString& path)
{
    LogState& s = state();
    {
        QMutexLocker lock(&s.mutex);
        if (s.fd >= 0) {
            ::close(s.fd);
        }
        s.fd = openPrivate(path, true);
        s.path = path;
    }
    const QtMessageHandler previous = qInstallMessageHandler(handler);
    if (previous != handler) {
        s.previous = previous;
    }
    return s.fd >= 0;
}

int LogFile::openPrivate(const QString& path, bool truncate, QString* why)
{
    const auto refuse = [why](const QString& reason, int fd) {
        if (why != nullptr) {
            *why = reason;
        }
        if (fd >= 0) {
            ::close(fd);
        }
        return -1;
    };
    const QByteArray native = QFile::encodeName(path);
    // Not truncated before it is known to be ours: O_TRUNC would empty someone else's file.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        return refuse(QString::fromLocal8Bit(std::strerror(errno)), -1);
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return refuse(QString::fromLocal8Bit(std::strerror(errno)), fd);
    }
    if (!S_ISREG(status.st_mode)) {
        return refuse(QStringLiteral("not a regular file"), fd);
    }
    if (status.st_uid != ::geteuid()) {
        return refuse(QStringLiteral("owned by another user"), fd);
    }
    // A second name for the same file is as good as a symbolic link to whoever planted it:
    // truncating ours would empty theirs.
    if (status.st_nlink > 1) {
        return refuse(QStringLiteral("the file has another name (a hard link)"), fd);
    }
    // A file left by an earlier run may have been created more permissively.
    if (::fchmod(fd, 0600) != 0 || (truncate && ::ftruncate(fd, 0) != 0)) {
        return refuse(QString::fromLocal8Bit(std::strerror(errno)), fd);
    }
    // Writes to a regular file do not block anyway; the flag was only for the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

QString LogFile::path()
{
    QMutexLocker lock(&state().mutex);
    return state().path;
}

void LogFile::uninstall()
{
    LogState& s = state();
    qInstallMessageHandler(s.previous);
    QMutexLocker lock(&s.mutex);
    if (s.fd >= 0) {
        ::close(s.fd);
        s.fd = -1;
    }
}

QString LogFile::formatLine(const QString& time, const char* category, const QString& level, const QString& message)
{
    const QString separator = QStringLiteral(" - ");
    return time + separator + QString::fromLatin1(category) + separator + level + separator + message;
}

}  // namespace util
