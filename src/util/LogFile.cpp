#include "util/LogFile.h"

#include <QDateTime>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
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
        const QByteArray native = QFile::encodeName(path);
        s.fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (s.fd >= 0) {
            // A file left by an earlier start may have been created more permissively.
            ::fchmod(s.fd, 0600);
        }
        s.path = path;
    }
    const QtMessageHandler previous = qInstallMessageHandler(handler);
    if (previous != handler) {
        s.previous = previous;
    }
    return s.fd >= 0;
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
