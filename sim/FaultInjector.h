#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Misbehaviour switched on from the command line, for testing clients against a bad unit.
struct FaultSettings {
    int dropAfter = -1;       // commands answered before every later one is dropped; -1: never
    bool junk = false;        // replies are bytes that are not UTF-8
    int splitMs = -1;         // replies go out in two writes this far apart; -1: one write
    int lateMs = 0;           // every reply waits this long
    bool silent = false;      // nothing is ever answered
    bool huge = false;        // replies are 100 KiB long
    bool oneCommand = false;  // a TCP connection is closed after its first command
    // Once the first command beginning with this has been taken, TCP connections are
    // refused for refuseMs, as on a busy network; empty: never.
    QString refuseAfter;
    int refuseMs = 300;
    // Once the first command beginning with this has been taken, TCP connection requests go
    // unanswered for stallMs, so that the one a client makes then times out; empty: never.
    QString stallAfter;
    int stallMs = 1500;
};

// One write of a reply, `delayMs` after the previous one (or after the command).
struct ReplyPart {
    int delayMs = 0;
    QByteArray bytes;
};

struct ReplyPlan {
    bool drop = false;  // close the connection instead of answering
    QList<ReplyPart> parts;
};

class FaultInjector {
public:
    static constexpr int HUGE_REPLY_SIZE = 100 * 1024;

    explicit FaultInjector(const FaultSettings& settings) : m_settings(settings) {}

    const FaultSettings& settings() const { return m_settings; }
    // How the reply to the `commandNumber`-th command (counted from 1) goes out.
    ReplyPlan plan(const QByteArray& reply, long long commandNumber) const;

private:
    QByteArray content(const QByteArray& reply) const;

    FaultSettings m_settings;
};
