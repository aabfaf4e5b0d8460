#include "cli/InterruptWatcher.h"

#include "util/SignalPipe.h"

#include <QLoggingCategory>

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace cli {

namespace {

Q_LOGGING_CATEGORY(lcInterruptWatcher, "cli.InterruptWatcher")

std::atomic<bool> switchOffArmed{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Runs inside the system's handler: only async-signal-safe calls.
bool endUnlessArmed(int signalNumber)
{
    if (!switchOffArmed.load(std::memory_order_acquire)) {
        // Nothing is on: nothing to wait for.
        static constexpr char message[] = "quillon-cli: interrupted before anything was switched on\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
        ::_exit(exitCodeForSignal(signalNumber));
    }
    return true;
}

}  // namespace

InterruptWatcher::InterruptWatcher(QObject* parent) : QObject(parent)
{
    switchOffArmed.store(false, std::memory_order_release);
    m_pipe = new util::SignalPipe({SIGINT, SIGTERM, SIGHUP}, endUnlessArmed, this);
    if (!m_pipe->watching()) {
        qCWarning(lcInterruptWatcher) << "No pipe for Ctrl+C: it will end the program at once";
    }
    connect(m_pipe, &util::SignalPipe::arrived, this, &InterruptWatcher::arrived);
}

InterruptWatcher::~InterruptWatcher()
{
    // The default handling first: a signal from here on ends the program as it would have
    // without the watcher, rather than with the note that nothing was switched on yet.
    delete m_pipe;
    switchOffArmed.store(false, std::memory_order_release);
}

void InterruptWatcher::armSwitchOff()
{
    switchOffArmed.store(true, std::memory_order_release);
}

void InterruptWatcher::poll()
{
    m_pipe->poll();
}

void InterruptWatcher::arrived(int signalNumber)
{
    const bool first = m_received == 0;
    ++m_count;
    if (first) {
        m_received = signalNumber;
    }
    emit interrupted(signalNumber, first);
}

ExitCode exitCodeForSignal(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
        return Terminated;
    case SIGHUP:
        return HungUp;
    default:
        return Interrupted;
    }
}

}  // namespace cli
