#pragma once

#include "vantorix/Argument.h"
#include "vantorix/Connection.h"
#include "vantorix/Options.h"
#include "vantorix/Reply.h"
#include "vantorix/SerialNumber.h"

#include <QString>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vantorix {

class DeviceDuplicate;

// One instrument reached over one connection. Commands are built by chaining words and
// sent by invoking the device with the arguments:
//
//     device["smu1"]["measure"]();                          // "smu1 measure", reply formatted
//     device["smu1"]["set"]["voltage"](1.5, noReply);       // "smu1 set voltage 1.5"
//     device["serial"](rawFormat);                           // the reply text as it came
//
// Threads: chaining and invoking belong to one thread at a time. Exchanges (write and
// read) are serialised by a lock per device, which callback commands take too, so a
// device whose commands are complete texts may be shared.
class Device {
public:
    // A device without a connection: its commands log an error and return no reply.
    Device();
    // A TCP connection to (addr, port) when port is non-zero; otherwise the serial port
    // named addr, with read and write time-outs in seconds; otherwise (no addr) none.
    // Fails with util::ConnectionError or util::SerialPortError when it cannot be opened.
    Device(const QString& addr, int port, double serial_timeout = 1, double write_timeout = 1);
    // Waits for callback commands still running, then closes the connections.
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Chains a word (a text or an integer) onto the command being built.
    Device& operator[](const Argument& word);

    // Sends the chained words followed by the arguments; at most one Options among them.
    template <typename... Items> Reply operator()(const Items&... items)
    {
        auto [arguments, options] = detail::invocation(items...);
        return invoke(std::move(arguments), options);
    }
    Reply invoke(std::vector<Argument> arguments, const Options& options = {});

    // The raw exchange: pause, write text on the first connection, return its read.
    // No reply (absent) when the device has no connection.
    std::optional<QString> command(const QString& text, bool returns = false, std::optional<double> sleep_time = 0.001);

    void close();
    Connection* connection() const;
    void addConnection(std::unique_ptr<Connection> connection);
    const std::vector<std::unique_ptr<Connection>>& connections() const { return m_connections; }

    const std::vector<Argument>& currentSelection() const { return m_selection; }
    std::vector<Argument> takeSelection() { return std::exchange(m_selection, {}); }
    bool inProgress() const { return m_inProgress.load(std::memory_order_acquire); }

    // Sends "serial" and decodes the reply (util::NumberConversionError when it is not
    // hexadecimal). Asks the unit on every call.
    SerialNumber serial();

    // A builder whose prefix is the current selection (see DeviceDuplicate).
    DeviceDuplicate dup();

    // Words and arguments rendered and joined by single blanks; nothing else is added.
    static QString commandText(const std::vector<Argument>& words);

private:
    Reply send(const QString& text, const Options& options);
    std::optional<QString> exchange(const QString& text, bool returns, std::optional<double> sleep_time);
    void startCallback(const QString& text, const Options& options);

    std::vector<std::unique_ptr<Connection>> m_connections;
    std::vector<Argument> m_selection;
    std::atomic<bool> m_inProgress{false};
    std::mutex m_exchangeMutex;
    std::mutex m_callbackMutex;
    std::list<std::thread> m_callbackThreads;
};

}  // namespace vantorix

#include "vantorix/DeviceDuplicate.h"
