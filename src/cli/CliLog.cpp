/*
 * Routes Qt's log records to a file once install has opened it, appending each formatted line with
 * raw writes under a mutex. When the file could not be opened, the same handler still runs and
 * sends every record but info (debug is always dropped) to standard error. uninstall removes the
 * handler before closing the descriptor.
 */
#include "cli/CliLog.h"

#include "util/LogFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

QMutex logMutex;
// -1 means no file is open. It is guarded by logMutex because the handler may be called from any
// thread.
int logFd = -1;

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "DEBUG";
    case QtInfoMsg:
        return "INFO";
    case QtWarningMsg:
        return "WARNING";
    case QtCriticalMsg:
        return "ERROR";
    case QtFatalMsg:
        return "CRITICAL";
    }
    return "INFO";
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Debug records are dropped even when the file is open.
    if (type == QtDebugMsg) {
        return;
    }
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz"));
    // Qt's unnamed default category is logged as "root".
    const char* category = context.category && qstrcmp(context.category, "default") != 0 ? context.category : "root";
    const QByteArray line =
        util::LogFile::formatLine(time, category, QString::fromLatin1(levelName(type)), message).toUtf8() + '\n';
    QMutexLocker lock(&logMutex);
    if (logFd < 0) {
        if (type != QtInfoMsg) {
            std::fputs(line.constData(), stderr);
        }
        return;
    }
    qsizetype done = 0;
    // write may take only part of the line, so the loop resumes where it stopped. It gives up
    // silently on an error or a zero-byte write, since the log handler has nowhere to report it.
    while (done < line.size()) {
        const ssize_t n = ::write(logFd, line.constData() + done, static_cast<size_t>(line.size() - done));
        if (n <= 0) {
            return;
        }
        done += n;
    }
}

}  // namespace

QString CliLog::defaultPath()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("Kelvra Quillon CLI.log"));
}

bool CliLog::install(const QString& path)
{
    QString why;
    const int fd = util::LogFile::openPrivate(path, false, &why);
    if (fd >= 0) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_APPEND);
        struct stat status {};
        // A file already past MAX_SIZE is emptied once, at install, never in the middle of a run.
        // O_APPEND makes later writes land at the new end.
        if (::fstat(fd, &status) == 0 && status.st_size > MAX_SIZE) {
            [[maybe_unused]] const int emptied = ::ftruncate(fd, 0);
        }
    } else {
        std::fprintf(stderr, "quillon-cli: not logging to %s (%s); warnings go to standard error\n", qPrintable(path),
                     qPrintable(why));
    }
    {
        QMutexLocker lock(&logMutex);
        logFd = fd;
    }
    qInstallMessageHandler(handler);
    return fd >= 0;
}

void CliLog::uninstall()
{
    // The handler goes first, so no record can reach the descriptor after it is closed.
    qInstallMessageHandler(nullptr);
    QMutexLocker lock(&logMutex);
    if (logFd >= 0) {
        ::close(logFd);
        logFd = -1;
    }
}

}  // namespace cli
