#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Writes to a non-blocking descriptor no faster than a serial line at `baud` would carry the
// bytes (10 bit times per byte); 0 baud writes as fast as the descriptor takes them.
class PacedWriter : public QObject {
    Q_OBJECT

public:
    PacedWriter(int fd, int baud, QObject* parent = nullptr);

    void write(const QByteArray& bytes);
    void clear();
    bool isIdle() const { return m_pending.isEmpty(); }

private:
    void writeDue();

    int m_fd = -1;
    int m_baud = 0;
    QByteArray m_pending;
    QElapsedTimer m_burstClock;
    qint64 m_sentInBurst = 0;
    QTimer m_tick;
};
