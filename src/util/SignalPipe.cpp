/*
 * Turns process signals into the Qt signal arrived. onSignal runs the gate, then writes the signal
 * number as one byte into a non-blocking pipe. A socket notifier on the read end calls poll on the
 * owner's thread, and poll emits each number. The pipe ends and the gate are globals because a
 * system handler can reach nothing else.
 */
#include "util/SignalPipe.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace util {

namespace {

int pipeEnds[2] = {-1, -1};
std::atomic<SignalPipe::Gate> installedGate{nullptr};
// The handler loads the gate, so the atomic must not fall back on a lock.
static_assert(std::atomic<SignalPipe::Gate>::is_always_lock_free);

void onSignal(int signalNumber)
{
    // write may change errno under the code that the signal interrupted.
    const int savedErrno = errno;
    const SignalPipe::Gate gate = installedGate.load(std::memory_order_acquire);
    if (gate == nullptr || gate(signalNumber)) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        // A full pipe already holds a wake-up.
        [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

void handleSignal(int signalNumber, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // A blocking read or write interrupted by the signal goes on as if nothing happened.
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}

SignalPipe::SignalPipe(std::initializer_list<int> signalNumbers, Gate gate, QObject* parent)
    : QObject(parent), m_signalNumbers(signalNumbers)
{
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        // With no pipe, no handler is installed and the destructor restores nothing.
        m_signalNumbers.clear();
        return;
    }
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalPipe::poll);
    installedGate.store(gate, std::memory_order_release);
    for (const int signalNumber : m_signalNumbers) {
        handleSignal(signalNumber, onSignal);
    }
}

SignalPipe::~SignalPipe()
{
    // Defaults come back before the pipe closes, so no handler writes to a closed end.
    for (const int signalNumber : m_signalNumbers) {
        handleSignal(signalNumber, SIG_DFL);
    }
    installedGate.store(nullptr, std::memory_order_release);
    delete m_notifier;
    for (int& end : pipeEnds) {
        if (end >= 0) {
            ::close(end);
            end = -1;
        }
    }
}

void SignalPipe::poll()
{
    if (m_notifier == nullptr) {
        return;
    }
    unsigned char byte = 0;
    // The read end is non-blocking, so the loop stops once the pipe is empty.
    while (::read(pipeEnds[0], &byte, 1) == 1) {
        emit arrived(byte);
    }
}

}  // namespace util
