#pragma once

#include <QByteArray>

enum class Transport { Tcp, Serial };

// What one command makes the unit do on the line.
struct CommandResult {
    QByteArray reply;  // empty: no reply (set commands)
    bool reset = false;

    static CommandResult none() { return {}; }
    static CommandResult answer(const QByteArray& text) { return {text + '\n', false}; }
    static CommandResult unknown() { return answer(QByteArrayLiteral("unknown command")); }
    static CommandResult invalidArgument() { return answer(QByteArrayLiteral("invalid argument")); }
};
