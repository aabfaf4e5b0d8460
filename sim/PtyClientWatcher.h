#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <memory>

// Reports when clients open and close a pseudo-terminal's device, in the order they did so.
// The unit's own descriptor, opened before watching starts, is not reported.
class PtyClientWatcher : public QObject {
    Q_OBJECT

public:
    explicit PtyClientWatcher(QObject* parent = nullptr);
    ~PtyClientWatcher() override;

    bool watch(const QString& devicePath);
    // Reports the events that have arrived so far. Call it before reading the line, so that
    // an open is always seen before the bytes the new client wrote.
    void processPending();
    // Whether events have arrived that are not reported yet (say, while reporting a close,
    // whether another client has opened since).
    bool hasUnreported() const;

signals:
    void clientOpened();
    void clientClosed();
    // Events were lost; the count of open clients is unknown.
    void lostTrack();

private:
    int m_fd = -1;
    bool m_batchHasMore = false;  // events after the one being reported, already read
    std::unique_ptr<QSocketNotifier> m_notifier;
};
