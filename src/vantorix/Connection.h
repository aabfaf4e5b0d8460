#pragma once

#include <QString>

#include <chrono>

namespace vantorix {

// The longest reply a connection accepts; a peer that sends more has gone wrong.
inline constexpr qsizetype MAX_REPLY_BYTES = 64 * 1024;

// One open link to a unit. Every command is written once and its reply, if any, read
// once; a connection is used by one thread at a time (Device serialises its exchanges).
class Connection {
public:
    Connection() = default;
    virtual ~Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The reply to the command just written when wait is true. With wait false no reply
    // is waited for and the result is empty text.
    virtual QString read(bool wait);
    virtual void write(const QString& text);
    virtual void close();
    // The peer as messages name it: "127.0.0.10:8888" or a serial port's name.
    virtual QString description() const { return QStringLiteral("connection"); }
};

namespace detail {

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, rounded up and never negative, for poll().
int millisecondsUntil(Clock::time_point deadline);
Clock::duration seconds(double value);

}  // namespace detail

}  // namespace vantorix
