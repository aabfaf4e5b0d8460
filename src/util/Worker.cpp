#include "util/Worker.h"

#include "util/CommunicationFailure.h"
#include "util/Failures.h"

#include <QLoggingCategory>

namespace util {

namespace {
Q_LOGGING_CATEGORY(lcWorker, "util.Worker")
}  // namespace

Worker::Worker(Operation func) : m_func(std::move(func)), m_signals(new WorkerSignals)
{
    setAutoDelete(true);
}

Worker::~Worker()
{
    // Queued emissions may still be on their way to the GUI thread; the signals object goes
    // when that thread's event loop reaches this request, after them.
    m_signals->deleteLater();
}

void Worker::run()
{
    try {
        const QVariant value = m_func ? m_func(*m_signals) : QVariant();
        emit m_signals->result(value);
    } catch (const std::exception& failure) {
        // The receivers log what they are handed; logging here too would double every trace.
        if (isCommunicationFailure(failure)) {
            emit m_signals->comm_error(ErrorInfo::fromFailure(failure));
        } else {
            emit m_signals->error(ErrorInfo::fromFailure(failure));
        }
    } catch (...) {
        // Nothing may escape into the pool thread: it would end the program.
        qCCritical(lcWorker) << "The operation failed with an exception of unknown type";
        emit m_signals->error(ErrorInfo{
            QStringLiteral("UnknownError"), QStringLiteral("The operation failed with an unknown error."), {}});
    }
    emit m_signals->finished();
}

}  // namespace util
