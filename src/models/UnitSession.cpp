#include "models/UnitSession.h"

#include "models/MeasureThread.h"
#include "util/Failures.h"
#include "util/LogTraceback.h"
#include "util/Worker.h"

#include <QLoggingCategory>
#include <QThreadPool>

#include <utility>

namespace models {

namespace {

Q_LOGGING_CATEGORY(lcUnitSession, "models.UnitSession")

bool isDone(const std::shared_ptr<std::atomic<bool>>& flag)
{
    return !flag || flag->load(std::memory_order_acquire);
}

}  // namespace

UnitSession::UnitSession(QThreadPool& pool, QObject* parent) : QObject(parent), m_pool(pool) {}

UnitSession::~UnitSession() = default;

void UnitSession::open(std::shared_ptr<KelvraSMU> smu)
{
    if (m_loop) {
        // The loop of the unit being replaced (a reset's loop, about to end): wait for it
        // so that two tasks never talk to one unit, and let its owner see it end.
        m_loop->stopThread();
        m_pool.waitForDone();
        // Nothing meant for the old unit may reach it, nor may its loop start again.
        m_loopFailed = true;
        loopFinished(m_loop.get());
    }
    m_smu = std::move(smu);
    m_deferred.clear();
    m_disconnectAfterLoop = false;
    m_resetAfterLoop = false;
    m_resetting = false;
}

bool UnitSession::busy() const
{
    return !isDone(m_loopDone) || usedByOtherTask();
}

bool UnitSession::anyChannelOn() const
{
    return m_smu && (m_smu->smu1().enabled() || m_smu->smu2().enabled() || m_smu->vsense1().enabled() ||
                     m_smu->vsense2().enabled());
}

bool UnitSession::usedByOtherTask() const
{
    return !isDone(m_otherTaskDone);
}

std::shared_ptr<std::atomic<bool>> UnitSession::startOnPool(std::function<void()> run)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_pool.start([run = std::move(run), done] {
        run();
        done->store(true, std::memory_order_release);
    });
    return done;
}

bool UnitSession::startLoop()
{
    if (!m_smu || m_loop || usedByOtherTask()) {
        return false;
    }
    m_loop = std::make_shared<MeasureThread>(m_smu);
    m_loopFailed = false;
    relayLoop(m_loop);
    m_loopDone = startOnPool([task = m_loop] { task->run(); });
    return true;
}

void UnitSession::relayLoop(const std::shared_ptr<MeasureThread>& task)
{
    const MeasureSignals* taskSignals = task->signalsObject();
    const MeasureThread* raw = task.get();
    const KelvraSMU* unit = task->smu().get();
    // Signals of a task that worked a unit since replaced are of no interest to anyone.
    const auto current = [this, unit] { return unit == m_smu.get(); };

    connect(taskSignals, &MeasureSignals::data_signal, this, [this, current](const AllSmuData& data) {
        if (current()) {
            emit data_signal(data);
        }
    });
    connect(taskSignals, &MeasureSignals::limit_error, this, [this, current](int channel) {
        if (current()) {
            emit limit_error(channel);
        }
    });
    connect(taskSignals, &MeasureSignals::disconnected, this, [this, current] {
        if (current()) {
            emit disconnected();
        }
    });
    connect(taskSignals, &MeasureSignals::com_error, this, [this, current, raw](const util::ErrorInfo& info) {
        if (!current()) {
            return;
        }
        if (raw == m_loop.get()) {
            // A loop that lost the unit may fail again on its way out (the switch-off, the
            // reset it was asked for): its owner hears of the loss once.
            if (m_loopFailed) {
                return;
            }
            m_loopFailed = true;
        }
        if (m_resetting) {
            m_resetting = false;
            emit reset_error(info);
        } else {
            emit com_error(info);
        }
    });
    connect(taskSignals, &MeasureSignals::error, this, [this, current](const util::ErrorInfo& info) {
        if (!current()) {
            return;
        }
        if (m_resetting) {
            m_resetting = false;
            emit reset_error(info);
        } else {
            emit error(info);
        }
    });
    connect(taskSignals, &MeasureSignals::reset, this, [this, current] {
        if (current() && m_resetting) {
            m_resetting = false;
            emit reset(m_smu->address());
        }
    });
    connect(taskSignals, &MeasureSignals::finished, this, [this, raw] { loopFinished(raw); });
}

void UnitSession::loopFinished(const MeasureThread* task)
{
    if (task == nullptr || task != m_loop.get()) {
        return;
    }
    m_loop.reset();
    m_loopDone.reset();
    if (m_loopFailed) {
        if (!m_deferred.isEmpty()) {
            qCWarning(lcUnitSession) << "The unit was lost;" << m_deferred.size() << "waiting changes were dropped";
        }
        m_deferred.clear();
        m_disconnectAfterLoop = false;
        m_resetAfterLoop = false;
        emit loop_finished();
        return;
    }
    performDeferred();
    if (m_resetAfterLoop) {
        m_resetAfterLoop = false;
        m_disconnectAfterLoop = false;
        startResetTask();
        emit loop_finished();
        return;
    }
    if (m_disconnectAfterLoop) {
        m_disconnectAfterLoop = false;
        try {
            m_smu->disconnect();
            emit disconnected();
        } catch (const util::CommunicationError& failure) {
            emit com_error(util::ErrorInfo::fromFailure(failure));
        }
        emit loop_finished();
        return;
    }
    // A change that came as the loop was ending may have switched a channel on again:
    // measuring goes on without the owner seeing a gap.
    if (anyChannelOn() && startLoop()) {
        return;
    }
    emit loop_finished();
}

void UnitSession::performDeferred()
{
    const QList<PendingCall> calls = std::exchange(m_deferred, {});
    for (const PendingCall& call : calls) {
        if (!call.operation) {
            continue;
        }
        try {
            call.operation();
        } catch (const util::CommunicationError& failure) {
            m_loopFailed = true;
            emit com_error(util::ErrorInfo::fromFailure(failure));
            return;
        } catch (const std::exception& failure) {
            util::logTraceback(lcUnitSession(), failure);
            emit error(util::ErrorInfo::fromFailure(failure));
        }
    }
}

UnitSession::Applied UnitSession::apply(PendingCall call)
{
    if (!m_smu) {
        qCWarning(lcUnitSession).noquote() << "No unit: the change of" << call.key << "was not made";
        return Applied::Refused;
    }
    if (usedByOtherTask() || m_resetting) {
        qCWarning(lcUnitSession).noquote() << "The unit is busy: the change of" << call.key << "was not made";
        return Applied::Refused;
    }
    if (m_loop) {
        if (!m_loop->setPause(call)) {
            m_deferred.append(std::move(call));
        }
        return Applied::Queued;
    }
    if (call.operation) {
        call.operation();
    }
    return Applied::Performed;
}

bool UnitSession::requestDisconnect()
{
    if (!m_loop) {
        return false;
    }
    if (!m_loop->disconnectSmu()) {
        m_disconnectAfterLoop = true;
    }
    return true;
}

bool UnitSession::requestReset()
{
    if (!m_smu || usedByOtherTask() || m_resetting) {
        return false;
    }
    m_resetting = true;
    if (m_loop) {
        if (!m_loop->resetSmu()) {
            m_resetAfterLoop = true;
        }
        return true;
    }
    startResetTask();
    return true;
}

void UnitSession::startResetTask()
{
    // The loop's one-off reset task: no measurement pass, all channels off, "reset", wait.
    const auto task = std::make_shared<MeasureThread>(m_smu);
    task->resetSmu();
    const MeasureSignals* taskSignals = task->signalsObject();
    const KelvraSMU* unit = m_smu.get();
    const QString address = m_smu->address();
    const auto failed = [this, unit](const util::ErrorInfo& info) {
        if (unit == m_smu.get() && m_resetting) {
            m_resetting = false;
            emit reset_error(info);
        }
    };
    connect(taskSignals, &MeasureSignals::com_error, this, failed);
    connect(taskSignals, &MeasureSignals::error, this, failed);
    connect(taskSignals, &MeasureSignals::reset, this, [this, unit, address] {
        if (unit == m_smu.get() && m_resetting) {
            m_resetting = false;
            emit reset(address);
        }
    });
    m_otherTaskDone = startOnPool([task] { task->run(); });
}

bool UnitSession::runTask(util::Worker* worker)
{
    std::shared_ptr<util::Worker> owned(worker);
    if (m_loop && isDone(m_loopDone)) {
        // The loop has ended (the owner drained the pool) but its last signals are still
        // queued: it no longer uses the unit.
        loopFinished(m_loop.get());
    }
    if (!m_smu || m_loop || usedByOtherTask()) {
        qCWarning(lcUnitSession) << "The unit is busy: the task was not started";
        return false;
    }
    connect(owned->signalsObject(), &util::WorkerSignals::finished, this, &UnitSession::task_finished);
    m_otherTaskDone = startOnPool([owned] { owned->run(); });
    return true;
}

}  // namespace models
