#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

// Gathers the bytes of one line (a TCP connection or the serial port) into commands.
// A command ends when the bytes so far form a whole command without arguments, at a line
// feed (which the unit does not need but tolerates), when the line has been quiet for the
// idle gap, or when the peer closes.
class CommandAssembler : public QObject {
    Q_OBJECT

public:
    using CompletenessCheck = std::function<bool(const QByteArray&)>;

    CommandAssembler(CompletenessCheck isComplete, std::chrono::milliseconds idleGap, QObject* parent = nullptr);

    void feed(const QByteArray& bytes);
    // The peer is gone: whatever has arrived is the last command.
    void finish();
    void discard();
    bool isEmpty() const { return m_buffer.isEmpty(); }

signals:
    void commandReady(const QByteArray& command);

private:
    void emitBuffer();

    CompletenessCheck m_isComplete;
    QByteArray m_buffer;
    QTimer m_idleTimer;
};
