#include "models/MeasureThread.h"

#include "models/ChannelSwitchOff.h"
#include "util/CommunicationFailure.h"
#include "util/Failures.h"
#include "util/LogTraceback.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QStringList>
#include <QThreadPool>

namespace models {

namespace {

Q_LOGGING_CATEGORY(lcMeasureThread, "models.MeasureThread")

}  // namespace

MeasureThread::MeasureThread(std::shared_ptr<KelvraSMU> smu) : m_smu(std::move(smu)), m_signals(new MeasureSignals)
{
    setAutoDelete(false);
}

MeasureThread::~MeasureThread()
{
    // Queued emissions may still be on their way to the GUI thread; the signals object goes
    // when that thread's event loop reaches this request, after them.
    m_signals->deleteLater();
}

void MeasureThread::start(QThreadPool& pool, const std::shared_ptr<MeasureThread>& task)
{
    pool.start([task] { task->run(); });
}

bool MeasureThread::stopThread()
{
    return m_requests.requestStop();
}

bool MeasureThread::disconnectSmu()
{
    return m_requests.requestDisconnect();
}

bool MeasureThread::resetSmu()
{
    return m_requests.requestReset();
}

bool MeasureThread::setPause(PendingCall call)
{
    const QString key = call.key;
    const bool taken = m_requests.put(std::move(call));
    if (!taken) {
        qCWarning(lcMeasureThread).noquote() << "The loop has ended; it did not take the change of" << key;
    }
    return taken;
}

void MeasureThread::run()
{
    if (!m_smu) {
        qCCritical(lcMeasureThread) << "Started without a unit";
        emit m_signals->finished();
        return;
    }
    measureLoop();
    if (m_failed) {
        switchOffAfterFailure();
    } else {
        runTails();
    }
    emit m_signals->finished();
}

void MeasureThread::measureLoop()
{
    while (!m_requests.stopRequested()) {
        if (m_requests.pending()) {
            changeSetting();
        }
        if (m_failed) {
            // The unit did not take a change: the loop ends rather than measure on beside it.
            dropWaitingCalls("the unit failed");
            return;
        }
        std::optional<AllSmuData> sample = measurePass();
        if (!sample) {
            m_failed = true;
            dropWaitingCalls("the unit failed");
            return;
        }
        emit m_signals->data_signal(*sample);
        // A change that arrived during the pass may switch a channel on again: the loop
        // only ends when nothing is waiting.
        if (!anyChannelOn() && m_requests.closeIfIdle()) {
            return;
        }
    }
    dropWaitingCalls("the loop was asked to stop");
}

void MeasureThread::changeSetting()
{
    const QList<PendingCall> calls = m_requests.take();
    for (const PendingCall& call : calls) {
        performCall(call);
    }
}

void MeasureThread::performCall(const PendingCall& call)
{
    if (!call.operation) {
        return;
    }
    try {
        call.operation();
    } catch (const std::exception& failure) {
        // A setting the unit refused leaves the loop measuring; a lost unit ends it.
        reportFailure(failure);
        if (util::isCommunicationFailure(failure)) {
            m_failed = true;
        }
    } catch (...) {
        reportFailure(util::Failure(QStringLiteral("Changing %1 failed with an unknown error.").arg(call.key)));
    }
}

std::optional<AllSmuData> MeasureThread::measurePass()
{
    try {
        // Stamped once, here: the text the window's files show and the whole milliseconds
        // the other files give are the same moment.
        AllSmuData sample = AllSmuData::stampedAt(QDateTime::currentDateTime());
        sample.smu1 = readSmu(1, sample.measured.smu1, sample.tripped.smu1);
        sample.smu2 = readSmu(2, sample.measured.smu2, sample.tripped.smu2);
        if (m_smu->vsense1().enabled()) {
            sample.vs1 = m_smu->vsense1().measure();
            sample.measured.vs1 = true;
        }
        if (m_smu->vsense2().enabled()) {
            sample.vs2 = m_smu->vsense2().measure();
            sample.measured.vs2 = true;
        }
        return sample;
    } catch (const std::exception& failure) {
        reportFailure(failure);
    } catch (...) {
        reportFailure(util::Failure(QStringLiteral("A measurement failed with an unknown error.")));
    }
    return std::nullopt;
}

SmuChannelData MeasureThread::readSmu(int n, bool& measured, bool& tripped)
{
    SmuChannel& channel = *m_smu->getSmuChannel(n);
    if (!channel.enabled()) {
        return SmuChannelData();
    }
    if (channel.error()) {
        channel.setEnabled(false);
        tripped = true;
        emit m_signals->limit_error(n);
        return SmuChannelData();
    }
    const SmuChannelData reading = measureSmu(n);
    measured = true;
    return reading;
}

SmuChannelData MeasureThread::measureSmu(int n)
{
    SmuChannel* channel = m_smu->getSmuChannel(n);
    if (channel == nullptr) {
        throw util::BadArgument(QStringLiteral("There is no SMU channel %1.").arg(n));
    }
    return channel->measure();
}

bool MeasureThread::anyChannelOn() const
{
    return !channelsOn(*m_smu).isEmpty();
}

void MeasureThread::runTails()
{
    if (m_requests.disconnectRequested()) {
        // Each channel is asked on its own: one connection that timed out must not leave the
        // others on.
        const SwitchOffOutcome outcome = switchEachChannelOff(*m_smu);
        if (outcome.succeeded()) {
            emit m_signals->disconnected();
        } else {
            try {
                std::rethrow_exception(outcome.firstFailure);
            } catch (const std::exception& failure) {
                reportFailure(failure);
            } catch (...) {
                reportFailure(
                    util::Failure(QStringLiteral("Switching the channels off failed with an unknown error.")));
            }
        }
    }
    if (m_requests.resetRequested()) {
        try {
            m_smu->disconnect();
            m_smu->reset();
            emit m_signals->reset();
        } catch (const std::exception& failure) {
            reportFailure(failure);
        } catch (...) {
            reportFailure(util::Failure(QStringLiteral("Resetting the unit failed with an unknown error.")));
        }
    }
}

void MeasureThread::switchOffAfterFailure()
{
    // One attempt, even though the failure has been reported: a unit that gave one bad reply
    // may still take commands, and its outputs must not stay live. The first command that
    // finds it gone ends the attempt; that second failure is only logged.
    try {
        static_cast<void>(m_smu->disconnect());
        qCInfo(lcMeasureThread) << "Every channel was switched off after the failure";
    } catch (const std::exception& failure) {
        qCWarning(lcMeasureThread).noquote()
            << "Switching off after the failure failed too:" << QString::fromUtf8(failure.what());
    } catch (...) {
        qCWarning(lcMeasureThread) << "Switching off after the failure failed with an unknown error";
    }
}

void MeasureThread::reportFailure(const std::exception& failure)
{
    if (util::isCommunicationFailure(failure)) {
        // The receiver logs it: it decides what a lost unit means.
        emit m_signals->com_error(util::ErrorInfo::fromFailure(failure));
        return;
    }
    util::logTraceback(lcMeasureThread(), failure);
    emit m_signals->error(util::ErrorInfo::fromFailure(failure));
}

void MeasureThread::dropWaitingCalls(const char* reason)
{
    const QList<PendingCall> dropped = m_requests.close();
    if (dropped.isEmpty()) {
        return;
    }
    QStringList keys;
    for (const PendingCall& call : dropped) {
        keys << call.key;
    }
    qCWarning(lcMeasureThread).noquote() << "Not performed because" << reason << "-" << keys.join(QStringLiteral(", "));
}

}  // namespace models
