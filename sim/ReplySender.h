#pragma once

#include "FaultInjector.h"

#include <QObject>
#include <QQueue>
#include <QTimer>

#include <functional>

// Writes the parts of replies in order, each after its delay, until cancelled.
class ReplySender : public QObject {
    Q_OBJECT

public:
    using Writer = std::function<void(const QByteArray&)>;

    explicit ReplySender(Writer writer, QObject* parent = nullptr);

    void send(const QList<ReplyPart>& parts);
    void cancel();
    bool isIdle() const { return m_queue.isEmpty(); }

private:
    void writeDue();

    Writer m_writer;
    QQueue<ReplyPart> m_queue;
    QTimer m_timer;
};
