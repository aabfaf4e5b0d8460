#include "models/UnitSession.h"

#include "models/MeasureThread.h"
#include "util/CommunicationFailure.h"
#include "util/Failures.h"
#include "util/LogTraceback.h"
#include "util/Worker.h"
#include "vantorix/PortPermissionError.h"

#include <QLoggingCategory>
#include <QMetaEnum>
#include <QThreadPool>

#include <utility>

namespace models {

namespace {

Q_LOGGING_CATEGORY(lcUnitSession, "models.UnitSession")

bool isDone(const std::shared_ptr<std::atomic<bool>>& flag)
{
    return !flag || flag->load(std::memory_order_acquire);
}

void logFailure(const util::ErrorInfo& info)
{
    qCCritical(lcUnitSession).noquote() << (info.trace.isEmpty() ? info.title + QStringLiteral(": ") + info.message
                                                                 : info.trace.join(QLatin1Char('\n')));
}

}  // namespace

UnitSession::UnitSession(QThreadPool& pool, QObject* parent) : QObject(parent), m_pool(pool)
{
    qRegisterMetaType<models::UnitSession::State>();
    qRegisterMetaType<models::SmuProperties>();
    qRegisterMetaType<util::ErrorInfo>();
}

UnitSession::~UnitSession() = default;

QString UnitSession::stateName(State state)
{
    return QString::fromLatin1(QMetaEnum::fromType<State>().valueToKey(static_cast<int>(state)));
}

void UnitSession::setState(State state)
{
    if (m_state == state) {
        return;
    }
    qCInfo(lcUnitSession).noquote() << "Session" << stateName(m_state) << "->" << stateName(state);
    m_state = state;
    emit state_changed(state);
}

bool UnitSession::connectTo(const QString& address)
{
    if (m_state == State::Sweeping || m_state == State::Resetting) {
        qCWarning(lcUnitSession).noquote() << "The unit is in use: not opening" << address;
        return false;
    }
    if (m_loop || usedByOtherTask()) {
        // The earlier loop (or reset) still ends: two users of one unit are never allowed,
        // and nothing here waits for the pool.
        m_connectAfterLoop = address;
        if (m_loop) {
            static_cast<void>(m_loop->stopThread());
        }
        setState(State::Closed);
        return true;
    }
    return openUnit(address);
}

bool UnitSession::openUnit(const QString& address)
{
    std::shared_ptr<KelvraSMU> unit;
    SmuProperties properties;
    try {
        unit = std::make_shared<KelvraSMU>(address);
        properties = unit->getProperties();
    } catch (const std::exception& failure) {
        if (!util::isCommunicationFailure(failure)) {
            setState(State::Closed);
            throw;
        }
        // A unit gone between the search and now is as unreachable as one never there. A
        // port this user may not open gets what to do about it as the details.
        util::logTraceback(lcUnitSession(), failure);
        const QString hint = vantorix::PortPermissionError::hintOf(failure);
        setState(State::Closed);
        emit connection_failed({tr("Connection Error"),
                                tr("The SMU could not be found. Please check the connection and try again."),
                                hint.isEmpty() ? QStringList{} : hint.split(QLatin1Char('\n'))});
        return false;
    }
    open(unit);
    emit connected(properties);
    if (anyChannelOn()) {
        static_cast<void>(startLoop());
    }
    return true;
}

void UnitSession::open(std::shared_ptr<KelvraSMU> smu)
{
    if (m_loop) {
        // The loop of a unit being replaced: its signals are no longer relayed.
        static_cast<void>(m_loop->stopThread());
        m_loop.reset();
        m_loopDone.reset();
    }
    m_smu = std::move(smu);
    m_deferred.clear();
    m_disconnectAfterLoop = false;
    m_resetAfterLoop = false;
    m_loopFailed = false;
    m_connectAfterLoop.clear();
    m_closing = false;
    // A state change may reach receivers that look at the unit: it is in place first.
    m_state = State::Closed;
    setState(State::Idle);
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
    if (m_state != State::Idle || !m_smu || m_loop || usedByOtherTask()) {
        return false;
    }
    launchLoop();
    setState(State::Measuring);
    return true;
}

void UnitSession::launchLoop()
{
    m_loop = std::make_shared<MeasureThread>(m_smu);
    m_loopFailed = false;
    relayLoop(m_loop);
    m_loopDone = startOnPool([task = m_loop] { task->run(); });
}

void UnitSession::relayLoop(const std::shared_ptr<MeasureThread>& task)
{
    const MeasureSignals* taskSignals = task->signalsObject();
    const MeasureThread* raw = task.get();
    // Signals of a loop since replaced are of no interest to anyone.
    const auto current = [this, raw] { return raw == m_loop.get(); };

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
    connect(taskSignals, &MeasureSignals::com_error, this, [this, current](const util::ErrorInfo& info) {
        // A loop that lost the unit may fail again on its way out: it is lost once.
        if (!current() || m_loopFailed) {
            return;
        }
        m_loopFailed = true;
        if (m_state == State::Closed) {
            // Let go already: the loss only means the switch-off may not have arrived.
            logFailure(info);
            return;
        }
        if (m_state == State::Resetting) {
            resetFailed(info);
            return;
        }
        emit com_error(info);
        unitLost(info);
    });
    connect(taskSignals, &MeasureSignals::error, this, [this, current](const util::ErrorInfo& info) {
        if (!current()) {
            return;
        }
        if (m_state == State::Resetting) {
            resetFailed(info);
            return;
        }
        emit error(info);
    });
    connect(taskSignals, &MeasureSignals::reset, this, [this, current] {
        if (current() && m_state == State::Resetting) {
            resetDone(m_smu->address());
        }
    });
    connect(taskSignals, &MeasureSignals::finished, this, [this, raw] { loopFinished(raw); });
}

void UnitSession::unitLost(const util::ErrorInfo& failure)
{
    logFailure(failure);
    m_closing = false;
    setState(State::Closed);
    emit lost({tr("Communication Error"),
               tr("The connection to the SMU has been lost. Please check the connection and try again."),
               {}});
}

void UnitSession::loopFinished(const MeasureThread* task)
{
    if (task == nullptr || task != m_loop.get()) {
        return;
    }
    const bool endedOnFailure = task->failed();
    m_loop.reset();
    m_loopDone.reset();
    if (std::exchange(m_closing, false) && m_state == State::Measuring) {
        m_deferred.clear();
        m_resetAfterLoop = false;
        m_disconnectAfterLoop = false;
        setState(State::Closed);
    }
    if (m_loopFailed) {
        if (!m_deferred.isEmpty()) {
            qCWarning(lcUnitSession) << "The unit was lost;" << m_deferred.size() << "waiting changes were dropped";
        }
        m_deferred.clear();
        m_disconnectAfterLoop = false;
        m_resetAfterLoop = false;
        dropPendingTask();
        emit loop_finished();
        if (!m_connectAfterLoop.isEmpty()) {
            openUnit(std::exchange(m_connectAfterLoop, {}));
        }
        return;
    }
    if (m_state == State::Measuring || m_state == State::Sweeping) {
        performDeferred();
    } else if (!m_deferred.isEmpty()) {
        qCInfo(lcUnitSession) << m_deferred.size() << "changes for a unit let go were dropped";
        m_deferred.clear();
    }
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
            static_cast<void>(m_smu->disconnect());
            emit disconnected();
        } catch (const std::exception& failure) {
            if (!util::isCommunicationFailure(failure)) {
                throw;
            }
            m_loopFailed = true;
            emit com_error(util::ErrorInfo::fromFailure(failure));
            dropPendingTask();
            unitLost(util::ErrorInfo::fromFailure(failure));
        }
    }
    if (m_state == State::Sweeping) {
        emit loop_finished();
        startPendingTask();
        return;
    }
    if (m_state == State::Measuring) {
        // A change that came as the loop was ending may have switched a channel on again:
        // measuring goes on without the owner seeing a gap.
        if (!endedOnFailure && anyChannelOn() && !usedByOtherTask()) {
            launchLoop();
            return;
        }
        setState(State::Idle);
    }
    emit loop_finished();
    if (!m_connectAfterLoop.isEmpty()) {
        openUnit(std::exchange(m_connectAfterLoop, {}));
    }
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
        } catch (const std::exception& failure) {
            if (util::isCommunicationFailure(failure)) {
                m_loopFailed = true;
                emit com_error(util::ErrorInfo::fromFailure(failure));
                unitLost(util::ErrorInfo::fromFailure(failure));
                return;
            }
            util::logTraceback(lcUnitSession(), failure);
            emit error(util::ErrorInfo::fromFailure(failure));
        }
    }
}

UnitSession::Applied UnitSession::apply(PendingCall call)
{
    if ((m_state != State::Idle && m_state != State::Measuring) || m_closing) {
        qCWarning(lcUnitSession).noquote()
            << "The unit is" << stateName(m_state) << "- the change of" << call.key << "was not made";
        return Applied::Refused;
    }
    if (m_loop) {
        if (!m_loop->setPause(call)) {
            m_deferred.append(std::move(call));
        }
        return Applied::Queued;
    }
    if (!call.operation) {
        return Applied::Performed;
    }
    try {
        call.operation();
    } catch (const std::exception& failure) {
        const util::ErrorInfo info = util::ErrorInfo::fromFailure(failure);
        if (util::isCommunicationFailure(failure)) {
            // A change the unit never received must not look as if it took effect.
            emit com_error(info);
            unitLost(info);
        } else {
            util::logTraceback(lcUnitSession(), failure);
            emit error(info);
        }
        return Applied::Failed;
    }
    return Applied::Performed;
}

bool UnitSession::disconnectSmu()
{
    if (!m_loop) {
        return false;
    }
    if (!m_loop->disconnectSmu()) {
        m_disconnectAfterLoop = true;
    }
    return true;
}

void UnitSession::close()
{
    if (m_taskStop) {
        m_taskStop();
    }
    dropPendingTask();
    if (m_state == State::Measuring && m_loop) {
        // Closed once the loop has switched every channel off: the panels stay until then.
        static_cast<void>(disconnectSmu());
        m_closing = true;
        return;
    }
    if (m_state == State::Sweeping) {
        static_cast<void>(disconnectSmu());
    } else if (m_state == State::Idle) {
        emit disconnected();
    }
    setState(State::Closed);
}

bool UnitSession::requestReset()
{
    if ((m_state != State::Idle && m_state != State::Measuring) || m_closing || !m_smu || usedByOtherTask()) {
        qCWarning(lcUnitSession).noquote() << "The unit is" << stateName(m_state) << "- no reset";
        // A control that went ahead of the answer follows the unchanged state again.
        emit state_changed(m_state);
        return false;
    }
    setState(State::Resetting);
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
    static_cast<void>(task->resetSmu());
    const MeasureSignals* taskSignals = task->signalsObject();
    const KelvraSMU* unit = m_smu.get();
    const QString address = m_smu->address();
    const auto failed = [this, unit](const util::ErrorInfo& info) {
        if (unit == m_smu.get() && m_state == State::Resetting) {
            resetFailed(info);
        }
    };
    connect(taskSignals, &MeasureSignals::com_error, this, failed);
    connect(taskSignals, &MeasureSignals::error, this, failed);
    connect(taskSignals, &MeasureSignals::reset, this, [this, unit, address] {
        if (unit == m_smu.get() && m_state == State::Resetting) {
            resetDone(address);
        }
    });
    m_otherTaskDone = startOnPool([task] { task->run(); });
}

void UnitSession::resetDone(const QString& address)
{
    emit reset(address);
    // The reset task has sent its last command; its run() may not have returned yet, but
    // it no longer uses the unit.
    m_otherTaskDone.reset();
    if (m_loop) {
        // The loop that reset it ends on its own; the unit is opened again once it has.
        m_connectAfterLoop = address;
        return;
    }
    // Opening again leaves Resetting for Idle, or for Closed with `connection_failed`.
    static_cast<void>(openUnit(address));
}

void UnitSession::resetFailed(const util::ErrorInfo& info)
{
    m_loopFailed = true;
    emit reset_error(info);
    unitLost(info);
}

const util::WorkerSignals* UnitSession::startTask(Task task)
{
    if ((m_state != State::Idle && m_state != State::Measuring) || m_closing || !m_smu || !task.run ||
        usedByOtherTask()) {
        qCWarning(lcUnitSession).noquote() << "The unit is" << stateName(m_state) << "- the task was not started";
        return nullptr;
    }
    auto worker = std::make_shared<util::Worker>(
        [run = std::move(task.run), unit = m_smu](util::WorkerSignals& reports) { return run(unit, reports); });
    worker->setAutoDelete(false);
    m_pendingTask = worker;
    m_taskStop = std::move(task.stop);
    const bool measuring = m_state == State::Measuring;
    setState(State::Sweeping);
    if (measuring) {
        // The loop switches every channel off and ends; the task starts when it has.
        static_cast<void>(disconnectSmu());
    } else {
        // After the caller has connected the task's signals.
        QMetaObject::invokeMethod(this, &UnitSession::startPendingTask, Qt::QueuedConnection);
    }
    return worker->signalsObject();
}

void UnitSession::startPendingTask()
{
    if (!m_pendingTask || m_state != State::Sweeping || m_loop) {
        return;
    }
    const std::shared_ptr<util::Worker> worker = std::exchange(m_pendingTask, {});
    connect(worker->signalsObject(), &util::WorkerSignals::finished, this, &UnitSession::taskFinished);
    m_otherTaskDone = startOnPool([worker] { worker->run(); });
}

void UnitSession::dropPendingTask()
{
    if (!m_pendingTask) {
        return;
    }
    const std::shared_ptr<util::Worker> worker = std::exchange(m_pendingTask, {});
    m_taskStop = {};
    qCWarning(lcUnitSession) << "The task was not started: the unit is no longer in use";
    // Whoever handed the task over still hears of its end, as of every task's.
    emit worker->signalsObject()->finished();
    if (m_state == State::Sweeping) {
        setState(State::Closed);
    }
}

void UnitSession::taskFinished()
{
    m_taskStop = {};
    if (m_state == State::Sweeping) {
        // A sweep leaves every channel off.
        setState(State::Idle);
    }
    emit task_finished();
}

void UnitSession::shutDown()
{
    if (m_state == State::Resetting && m_smu) {
        m_smu->cancelReset();
    }
    close();
    m_pool.waitForDone();
    // Every task has returned; what they still report is queued and no longer of interest.
    // A loop let go of here would otherwise leave the state Measuring until its last report.
    m_loop.reset();
    m_loopDone.reset();
    m_otherTaskDone.reset();
    m_deferred.clear();
    m_disconnectAfterLoop = false;
    m_resetAfterLoop = false;
    m_closing = false;
    m_connectAfterLoop.clear();
    setState(State::Closed);
}

}  // namespace models
