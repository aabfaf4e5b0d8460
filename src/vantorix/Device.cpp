/*
 * Sends commands to one instrument. Chained words and arguments become one text, which send either
 * exchanges at once under the exchange lock or hands to a callback thread. exchange writes on the
 * first connection and reads once, and send then formats the reply. The InProgress flag marks each
 * formatted exchange, and the destructor joins the callback threads before closing.
 */
#include "vantorix/Device.h"

#include "util/LogTraceback.h"
#include "vantorix/Formatters.h"
#include "vantorix/Logging.h"
#include "vantorix/SerialConnection.h"
#include "vantorix/SocketConnection.h"

#include <QStringList>

#include <chrono>

namespace vantorix {

namespace {

// Marks a device busy for the length of one exchange, whichever way it ends.
class InProgress {
public:
    explicit InProgress(std::atomic<bool>& flag) : m_flag(flag) { m_flag.store(true, std::memory_order_release); }
    ~InProgress() { m_flag.store(false, std::memory_order_release); }
    InProgress(const InProgress&) = delete;
    InProgress& operator=(const InProgress&) = delete;

private:
    std::atomic<bool>& m_flag;
};

}  // namespace

Device::Device() = default;

Device::Device(const QString& addr, int port, double serial_timeout, double write_timeout)
{
    // A non-zero port wins even with an empty address; an empty address with port 0 leaves the
    // device without a connection.
    if (port != 0) {
        addConnection(std::make_unique<SocketConnection>(addr, port));
    } else if (!addr.isEmpty()) {
        addConnection(std::make_unique<SerialConnection>(addr, serial_timeout, write_timeout));
    }
}

Device::~Device()
{
    std::list<std::thread> threads;
    {
        std::lock_guard lock(m_callbackMutex);
        // The threads are joined outside the callback lock and before close, so no callback
        // exchange runs on a closed connection.
        threads.swap(m_callbackThreads);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    close();
}

Device& Device::operator[](const Argument& word)
{
    m_selection.push_back(word);
    return *this;
}

QString Device::commandText(const std::vector<Argument>& words)
{
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(words.size()));
    for (const Argument& word : words) {
        texts << word.text();
    }
    return texts.join(QLatin1Char(' '));
}

Reply Device::invoke(std::vector<Argument> arguments, const Options& options)
{
    // The chain is taken before sending, so it is cleared even when the exchange fails.
    std::vector<Argument> words = takeSelection();
    words.insert(words.end(), std::make_move_iterator(arguments.begin()), std::make_move_iterator(arguments.end()));
    return send(commandText(words), options);
}

Reply Device::send(const QString& text, const Options& options)
{
    // Asynchronous: the caller gets an empty Reply at once, and the callback receives the
    // formatted reply later.
    if (options.callback) {
        startCallback(text, options);
        return {};
    }
    std::lock_guard lock(m_exchangeMutex);
    const InProgress mark(m_inProgress);
    const std::optional<QString> reply = exchange(text, options.response, options.sleep_time);
    if (!reply) {
        return {};
    }
    // When no reply is wanted, the raw read (empty text) is returned unformatted.
    if (!options.response) {
        return *reply;
    }
    return formatReply(*reply, options.format);
}

void Device::startCallback(const QString& text, const Options& options)
{
    std::lock_guard lock(m_callbackMutex);
    // The thread keeps copies of the text, format and callback but uses this, which is why the
    // destructor joins it. It always waits for a reply and pauses 0.001 s, whatever the options
    // said. It calls the callback only after releasing the exchange lock.
    m_callbackThreads.emplace_back([this, text, format = options.format, callback = options.callback] {
        try {
            Reply value;
            {
                std::lock_guard exchangeLock(m_exchangeMutex);
                const InProgress mark(m_inProgress);
                const std::optional<QString> reply = exchange(text, true, 0.001);
                value = reply ? formatReply(*reply, format) : Reply();
            }
            callback(value);
        } catch (const std::exception& failure) {
            // Nobody waits for this thread: the failure ends it here, in the log.
            util::logTraceback(logger(), failure);
        }
    });
}

std::optional<QString> Device::command(const QString& text, bool returns, std::optional<double> sleep_time)
{
    std::lock_guard lock(m_exchangeMutex);
    return exchange(text, returns, sleep_time);
}

std::optional<QString> Device::exchange(const QString& text, bool returns, std::optional<double> sleep_time)
{
    // Every caller holds m_exchangeMutex, so this pause delays other exchanges on the device too.
    if (sleep_time && *sleep_time > 0) {
        std::this_thread::sleep_for(detail::seconds(*sleep_time));
    }
    Connection* first = connection();
    if (first == nullptr) {
        qCCritical(logger).noquote() << QStringLiteral("Cannot send '%1': there are no open connections").arg(text);
        return std::nullopt;
    }
    qCDebug(logger).noquote() << "Command:" << text;
    first->write(text);
    QString reply = first->read(returns);
    if (returns) {
        qCDebug(logger).noquote() << "Reply:" << reply;
    }
    return reply;
}

void Device::close()
{
    // Taking the exchange lock keeps a close from cutting into an exchange in progress.
    std::lock_guard lock(m_exchangeMutex);
    for (const auto& connection : m_connections) {
        connection->close();
    }
}

Connection* Device::connection() const
{
    return m_connections.empty() ? nullptr : m_connections.front().get();
}

void Device::addConnection(std::unique_ptr<Connection> connection)
{
    std::lock_guard lock(m_exchangeMutex);
    m_connections.push_back(std::move(connection));
}

SerialNumber Device::serial()
{
    // A reply that is not text is decoded as empty text.
    const Reply reply = send(QStringLiteral("serial"), rawFormat);
    return decodeSerial(reply.isText() ? reply.text() : QString());
}

DeviceDuplicate Device::dup()
{
    return DeviceDuplicate(*this);
}

}  // namespace vantorix
