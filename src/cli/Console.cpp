/*
 * Writes UTF-8 text to standard output or standard error through stdio, flushing after each write
 * so readers see every line as soon as it is written. writeRows bypasses stdio: it flushes what
 * stdio holds, then writes straight to the descriptor. On a regular file it first notes where the
 * text starts, so that a failed write can be cut back.
 */
#include "cli/Console.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

bool put(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const size_t written = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    // False when fwrite took fewer bytes or the flush failed, as with a pipe whose reader has
    // gone.
    return std::fflush(stream) == 0 && written == static_cast<size_t>(bytes.size());
}

}  // namespace

int Console::writeRows(const QString& text) const
{
    // Flushing first keeps earlier line() output ahead of these bytes, since the descriptor write
    // skips stdio's buffer.
    if (std::fflush(m_out) != 0) {
        return errno;
    }
    const int fd = ::fileno(m_out);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        return put(m_out, text) ? 0 : EIO;
    }
    const bool appending = (::fcntl(fd, F_GETFL) & O_APPEND) != 0;
    // Where a cut returns to: the file's size when appending, otherwise the current offset. A pipe
    // or terminal gets -1 and is never cut.
    const off_t before = S_ISREG(status.st_mode) ? (appending ? status.st_size : ::lseek(fd, 0, SEEK_CUR)) : -1;
    const QByteArray bytes = text.toUtf8();
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        // A write interrupted by a signal is simply retried.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A write that took no bytes is reported as EIO.
            const int error = written < 0 ? errno : EIO;
            // What went out of this text is only part of a row; a pipe cannot take it back.
            if (before >= 0 && ::ftruncate(fd, before) == 0 && !appending) {
                ::lseek(fd, before, SEEK_SET);
            }
            return error;
        }
        data += written;
        left -= written;
    }
    return 0;
}

bool Console::line(const QString& text) const
{
    return put(m_out, text + QLatin1Char('\n'));
}

bool Console::write(const QString& text) const
{
    return put(m_out, text);
}

void Console::error(const QString& message) const
{
    put(m_err, QStringLiteral("quillon-cli: ") + message + QLatin1Char('\n'));
}

void Console::note(const QString& message) const
{
    put(m_err, message + QLatin1Char('\n'));
}

}  // namespace cli
