#include "gui/TerminationSignals.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcTerminationSignals, "gui.TerminationSignals")

int pipeEnds[2] = {-1, -1};

constexpr std::array<int, 3> watchedSignals{SIGINT, SIGTERM, SIGHUP};

void onSignal(int signalNumber)
{
    // Only async-signal-safe calls here; a full pipe already holds a wake-up.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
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

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    install(SIGXFSZ, SIG_IGN);
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcTerminationSignals) << "No pipe for termination signals: they end the program at once";
        return;
    }
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    for (const int signalNumber : watchedSignals) {
        install(signalNumber, onSignal);
    }
}

TerminationSignals::~TerminationSignals()
{
    for (const int signalNumber : watchedSignals) {
        install(signalNumber, SIG_DFL);
    }
    delete m_notifier;
    for (int& end : pipeEnds) {
        if (end >= 0) {
            ::close(end);
            end = -1;
        }
    }
}

void TerminationSignals::readPipe()
{
    unsigned char byte = 0;
    while (::read(pipeEnds[0], &byte, 1) == 1) {
        qCInfo(lcTerminationSignals).noquote() << "Received" << ::strsignal(byte) << "- closing";
        emit received(byte);
    }
}
