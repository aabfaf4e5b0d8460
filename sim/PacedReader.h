#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

// Hands on bytes read from the serial line no faster than a line at `baud` carries them (10
// bit times per byte): a client's command takes as long to arrive as on a real port, not
// just its reply. A finish request waits behind the bytes taken in before it. 0 baud hands
// everything on at once.
class PacedReader : public QObject {
    Q_OBJECT

public:
    using Deliver = std::function<void(const QByteArray&)>;
    using Finish = std::function<void()>;

    PacedReader(int baud, Deliver deliver, Finish finish, QObject* parent = nullptr);

    void feed(const QByteArray& bytes);
    // Runs the finish callback once every byte fed so far has been handed on.
    void finishAfterPending();
    // Forgets what has not been handed on, finish requests included.
    void clear();

private:
    void deliverDue();

    int m_baud = 0;
    Deliver m_deliver;
    Finish m_finish;
    QByteArray m_pending;
    QList<qint64> m_finishAt;  // counts of bytes fed, after which to finish
    qint64 m_fed = 0;
    qint64 m_delivered = 0;
    QElapsedTimer m_burstClock;
    qint64 m_deliveredInBurst = 0;
    QTimer m_tick;
};
