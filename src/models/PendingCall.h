#pragma once

#include <QString>

#include <functional>

namespace models {

// A setting change waiting for the measurement loop: the operation already bound to its
// target and argument, e.g. [&channel] { channel.setVoltage(1.5); }.
struct PendingCall {
    // Which setting of which target the call changes ("smu1.voltage", "unit.fan_mode"). A
    // later call with the same key replaces this one while it waits; an empty key is never
    // replaced.
    QString key;
    std::function<void()> operation;
    // Whether the argument is a yes/no switch (an on/off button, the fan) rather than a value.
    bool is_switch = false;
};

}  // namespace models
