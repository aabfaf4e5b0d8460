/*
 * Builds the pipe for the three termination signals at construction and re-emits each signal it
 * reports as received, after a log line naming that signal.
 */
#include "gui/TerminationSignals.h"

#include "util/SignalPipe.h"

#include <QLoggingCategory>

#include <csignal>
#include <cstring>

namespace {

Q_LOGGING_CATEGORY(lcTerminationSignals, "gui.TerminationSignals")

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent), m_pipe(new util::SignalPipe({SIGINT, SIGTERM, SIGHUP}, nullptr, this))
{
    util::handleSignal(SIGXFSZ, SIG_IGN);
    if (!m_pipe->watching()) {
        qCWarning(lcTerminationSignals) << "No pipe for termination signals: they end the program at once";
    }
    // strsignal gives the log a readable name instead of the signal's number.
    connect(m_pipe, &util::SignalPipe::arrived, this, [this](int signalNumber) {
        qCInfo(lcTerminationSignals).noquote() << "Received" << ::strsignal(signalNumber) << "- closing";
        emit received(signalNumber);
    });
}
