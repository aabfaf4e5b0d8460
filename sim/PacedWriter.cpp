#include "PacedWriter.h"

#include <cerrno>
#include <unistd.h>

PacedWriter::PacedWriter(int fd, int baud, QObject* parent) : QObject(parent), m_fd(fd), m_baud(baud)
{
    m_tick.setTimerType(Qt::PreciseTimer);
    m_tick.setInterval(1);
    connect(&m_tick, &QTimer::timeout, this, &PacedWriter::writeDue);
}

void PacedWriter::write(const QByteArray& bytes)
{
    if (m_pending.isEmpty()) {
        m_burstClock.start();
        m_sentInBurst = 0;
    }
    m_pending.append(bytes);
    writeDue();
}

void PacedWriter::clear()
{
    m_pending.clear();
    m_tick.stop();
}

void PacedWriter::writeDue()
{
    qint64 allowed = m_pending.size();
    if (m_baud > 0) {
        // A byte is on the far end once its ten bit times have passed.
        const qint64 due = m_burstClock.nsecsElapsed() * m_baud / 10 / 1'000'000'000;
        allowed = std::min<qint64>(allowed, due - m_sentInBurst);
    }
    if (allowed > 0) {
        const ssize_t written = ::write(m_fd, m_pending.constData(), static_cast<size_t>(allowed));
        if (written > 0) {
            m_pending.remove(0, written);
            m_sentInBurst += written;
        } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
            // Nobody can read the line any more; what is left would never arrive.
            m_pending.clear();
        }
    }
    if (m_pending.isEmpty()) {
        m_tick.stop();
    } else if (!m_tick.isActive()) {
        m_tick.start();
    }
}
