/*
 * Watches a device node with inotify and turns each open, close or overflow event into a signal.
 * watch sets up a non-blocking inotify descriptor and a notifier; processPending reads every
 * queued event, and hasUnreported tells whether events remain, later in the batch or still queued.
 */
#include "PtyClientWatcher.h"

#include <QFile>

#include <cstring>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

PtyClientWatcher::PtyClientWatcher(QObject* parent) : QObject(parent) {}

PtyClientWatcher::~PtyClientWatcher()
{
    // The notifier goes before the descriptor it watches is closed.
    m_notifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool PtyClientWatcher::watch(const QString& devicePath)
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        return false;
    }
    if (::inotify_add_watch(m_fd, QFile::encodeName(devicePath).constData(), IN_OPEN | IN_CLOSE) < 0) {
        return false;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &PtyClientWatcher::processPending);
    return true;
}

void PtyClientWatcher::processPending()
{
    if (m_fd < 0) {
        return;
    }
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0) {
            return;
        }
        for (ssize_t offset = 0; offset < length;) {
            inotify_event event{};
            // Copied out rather than cast, so each read is aligned at any offset; the event.len
            // name bytes that follow are skipped.
            std::memcpy(&event, buffer + offset, sizeof event);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            // Set before each signal so a receiver calling hasUnreported sees events still ahead
            // in this buffer.
            m_batchHasMore = offset < length;
            if (event.mask & IN_Q_OVERFLOW) {
                emit lostTrack();
            } else if (event.mask & IN_OPEN) {
                emit clientOpened();
            } else if (event.mask & IN_CLOSE) {
                emit clientClosed();
            }
        }
        m_batchHasMore = false;
    }
}

bool PtyClientWatcher::hasUnreported() const
{
    if (m_batchHasMore) {
        return true;
    }
    int queued = 0;
    return m_fd >= 0 && ::ioctl(m_fd, FIONREAD, &queued) == 0 && queued > 0;
}
