#include "cli/InterruptWatcher.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace cli {

namespace {

Q_LOGGING_CATEGORY(lcInterruptWatcher, "cli.InterruptWatcher")

int pipeEnds[2] = {-1, -1};
std::atomic<bool> switchOffArmed{false};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr std::array<int, 3> watchedSignals{SIGINT, SIGTERM, SIGHUP};

void onSignal(int signalNumber)
{
    if (!switchOffArmed.load(std::memory_order_acquire)) {
        // Nothing is on: nothing to wait for. Only async-signal-safe calls here.
        static constexpr char message[] = "quillon-cli: interrupted before anything was switched on\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
        ::_exit(exitCodeForSignal(signalNumber));
    }
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // Nothing else is safe here; a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

void install(int signalNumber, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}

}  // namespace

InterruptWatcher::InterruptWatcher(QObject* parent) : QObject(parent)
{
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcInterruptWatcher) << "No pipe for Ctrl+C: it will end the program at once";
        return;
    }
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InterruptWatcher::readPipe);
    switchOffArmed.store(false, std::memory_order_release);
    for (const int signalNumber : watchedSignals) {
        install(signalNumber, onSignal);
    }
}

InterruptWatcher::~InterruptWatcher()
{
    for (const int signalNumber : watchedSignals) {
        install(signalNumber, SIG_DFL);
    }
    switchOffArmed.store(false, std::memory_order_release);
    delete m_notifier;
    for (int& end : pipeEnds) {
        if (end >= 0) {
            ::close(end);
            end = -1;
        }
    }
}

void InterruptWatcher::armSwitchOff()
{
    switchOffArmed.store(true, std::memory_order_release);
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

void InterruptWatcher::readPipe()
{
    unsigned char byte = 0;
    while (::read(pipeEnds[0], &byte, 1) == 1) {
        const bool first = m_received == 0;
        if (first) {
            m_received = byte;
        }
        emit interrupted(byte, first);
    }
}

}  // namespace cli
