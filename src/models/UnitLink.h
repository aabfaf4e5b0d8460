#pragma once

#include "vantorix/Argument.h"
#include "vantorix/ConnectionTuple.h"
#include "vantorix/DeviceFactory.h"
#include "vantorix/Options.h"
#include "vantorix/Reply.h"
#include "vantorix/SerialNumber.h"

#include <chrono>
#include <vector>

namespace models {

// Sends the unit one command per connection: every call makes a Device for the unit's
// connection, performs exactly one exchange and closes the Device again, also when the
// exchange fails. The unit expects a fresh connection for every command.
//
// Threads: holds no state besides its settings; calls from one thread at a time, as the
// unit and channel objects that use it.
class UnitLink {
public:
    // Every set command is followed by this pause, on top of the library's 1 ms before it.
    static constexpr std::chrono::milliseconds SET_PAUSE{10};

    UnitLink(vantorix::ConnectionTuple connection, vantorix::DeviceFactory factory);

    const vantorix::ConnectionTuple& connection() const { return m_connection; }
    const vantorix::DeviceFactory& factory() const { return m_factory; }

    // A query: the words sent as one command, the reply formatted as the options say
    // (automatically by default).
    vantorix::Reply query(const std::vector<vantorix::Argument>& words, const vantorix::Options& options = {}) const;
    // A set command: no reply is read; then SET_PAUSE.
    void set(const std::vector<vantorix::Argument>& words) const;
    // Opens a connection and closes it again without a command: whether the unit takes
    // connections (its communication failure when not).
    void probe() const;
    // "serial", decoded (util::NumberConversionError when the reply is not hexadecimal).
    vantorix::SerialNumber serial() const;

private:
    template <typename Exchange> auto withDevice(Exchange&& exchange) const;

    vantorix::ConnectionTuple m_connection;
    vantorix::DeviceFactory m_factory;
};

// Waits the pause that follows a set command or an initialisation step.
void pauseAfterSet();

}  // namespace models
