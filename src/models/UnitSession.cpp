#include "models/UnitSession.h"

#include "models/ChannelSwitchOff.h"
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

UnitSession::UnitSession(QThreadPool& pool, Measure measure, QObject* parent)
    : QObject(parent), m_pool(pool), m_measure(measure)
{
    qRegisterMetaType<models::UnitSession::State>();
    qRegisterMetaType<models::SmuProperties>();
    qRegisterMetaType<models::AllSmuData>();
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
        // The earlier loop (or task) still ends: two users of one unit are never allowed,
        // and nothing here waits for the pool. What it still owed (a switch-off) is done
        // before the opening.
        m_then = Then::Reopen;
        m_reopen = address;
        if (m_loop) {
            static_cast<void>(m_loop->stopThread());
        }
        setState(State::Closed);
        return true;
    }
    return openUnit(address, false);
}

bool UnitSession::openUnit(const QString& address, bool deferred)
{
    std::shared_ptr<KelvraSMU> unit;
    SmuProperties properties;
    m_openingFailure = nullptr;
    try {
        unit = std::make_shared<KelvraSMU>(address);
        properties = unit->getProperties();
    } catch (const std::exception& failure) {
        m_openingFailure = std::current_exception();
        util::logTraceback(lcUnitSession(), failure);
        setState(State::Closed);
        if (!util::isCommunicationFailure(failure)) {
            if (!deferred) {
                throw;
            }
            // Reopening after a reset: whatever went wrong, the unit is not back.
            emit connection_failed(
                {tr("Connection Error"),
                 tr("The SMU could not be opened again: %1").arg(util::ErrorInfo::fromFailure(failure).message),
                 util::ErrorInfo::fromFailure(failure).trace});
            return false;
        }
        // A unit gone between the search and now is as unreachable as one never there. A
        // port this user may not open gets what to do about it as the details.
        const QString hint = vantorix::PortPermissionError::hintOf(failure);
        emit connection_failed({tr("Connection Error"),
                                tr("The SMU could not be found. Please check the connection and try again."),
                                hint.isEmpty() ? QStringList{} : hint.split(QLatin1Char('\n'))});
        return false;
    }
    open(unit);
    emit connected(properties);
    if (measuresByItself() && anyChannelOn()) {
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
    m_unitOff = false;
    m_deferred.clear();
    m_then = Then::Measure;
    m_reopen.clear();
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
    return m_smu && !channelsOn(*m_smu).isEmpty();
}

bool UnitSession::takesChanges() const
{
    return (m_state == State::Idle || m_state == State::Measuring) && m_then != Then::Close;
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

bool UnitSession::stopLoop(bool switchOff)
{
    if (!m_loop || m_state != State::Measuring || (m_then != Then::Measure && m_then != Then::Stop)) {
        return false;
    }
    m_then = Then::Stop;
    if (switchOff) {
        static_cast<void>(m_loop->disconnectSmu());
    } else {
        static_cast<void>(m_loop->stopThread());
    }
    return true;
}

void UnitSession::launchLoop()
{
    m_loop = std::make_shared<MeasureThread>(m_smu);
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
        // A pass that ends after the unit was handed over or let go is stale: the displays
        // already show the channels off.
        if (current() && m_state == State::Measuring) {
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
            m_unitOff = true;
            emit disconnected();
        }
    });
    connect(taskSignals, &MeasureSignals::com_error, this, [this, current](const util::ErrorInfo& info) {
        // A loop that lost the unit may fail again on its way out: it is lost once.
        if (current() && m_then != Then::Drop) {
            loopLost(info);
        }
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

void UnitSession::loopLost(const util::ErrorInfo& info)
{
    if (m_state == State::Closed) {
        // Let go already: the loss only means the switch-off may not have arrived.
        logFailure(info);
        if (m_then == Then::Close) {
            m_then = Then::Drop;
        }
        return;
    }
    if (m_state == State::Resetting) {
        resetFailed(info);
        return;
    }
    emit com_error(info);
    unitLost(info);
}

void UnitSession::unitLost(const util::ErrorInfo& failure)
{
    logFailure(failure);
    // Whatever waited for the loop goes with the unit.
    m_then = m_loop ? Then::Drop : Then::Measure;
    dropPendingTask(tr("The IV sweep did not start: the connection to the SMU was lost."));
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
    switch (std::exchange(m_then, Then::Measure)) {
    case Then::Drop:
        dropDeferred("the unit was lost");
        break;
    case Then::Close:
        dropDeferred("the unit was let go");
        if (endedOnFailure || switchOffWhatIsOn()) {
            setState(State::Closed);
        }
        break;
    case Then::Reset:
        dropDeferred("the unit resets");
        startResetTask();
        break;
    case Then::Reopen: {
        dropDeferred("the unit is opened again");
        const QString address = std::exchange(m_reopen, {});
        if (!endedOnFailure && !switchOffWhatIsOn()) {
            break;
        }
        emit loop_finished();
        static_cast<void>(openUnit(address, true));
        return;
    }
    case Then::Task:
        // The changes asked for before the hand-over are the user's settings; the sweep
        // then starts from every channel off.
        if (!performDeferred() || !switchOffWhatIsOn()) {
            break;
        }
        emit loop_finished();
        startPendingTask();
        return;
    case Then::Stop:
    case Then::Measure: {
        if (m_state != State::Measuring && m_state != State::Sweeping) {
            dropDeferred("the unit is no longer in use");
            break;
        }
        if (!performDeferred()) {
            break;
        }
        // A change that came as the loop was ending may have switched a channel on again:
        // measuring goes on without the owner seeing a gap.
        if (!endedOnFailure && anyChannelOn() && measuresByItself() && !usedByOtherTask()) {
            m_state = State::Idle;
            launchLoop();
            m_state = State::Measuring;
            return;
        }
        setState(State::Idle);
        break;
    }
    }
    emit loop_finished();
}

bool UnitSession::performDeferred()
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
                emit com_error(util::ErrorInfo::fromFailure(failure));
                unitLost(util::ErrorInfo::fromFailure(failure));
                return false;
            }
            util::logTraceback(lcUnitSession(), failure);
            emit error(util::ErrorInfo::fromFailure(failure));
        }
    }
    return true;
}

void UnitSession::dropDeferred(const char* why)
{
    if (!m_deferred.isEmpty()) {
        qCWarning(lcUnitSession).noquote() << m_deferred.size() << "waiting changes were dropped:" << why;
    }
    m_deferred.clear();
}

bool UnitSession::switchOffWhatIsOn()
{
    // The window's session measures whatever is on, so it knows; a script's may have left
    // anything on, and every channel is told.
    if (!m_smu || m_unitOff || (measuresByItself() && !anyChannelOn())) {
        return true;
    }
    const SwitchOffOutcome outcome = switchEachChannelOff(*m_smu);
    if (outcome.succeeded()) {
        m_unitOff = true;
        emit disconnected();
        return true;
    }
    try {
        std::rethrow_exception(outcome.firstFailure);
    } catch (const std::exception& failure) {
        const util::ErrorInfo info = util::ErrorInfo::fromFailure(failure);
        if (util::isCommunicationFailure(failure)) {
            if (m_state == State::Closed) {
                logFailure(info);
            } else {
                emit com_error(info);
                unitLost(info);
            }
            return false;
        }
        util::logTraceback(lcUnitSession(), failure);
        emit error(info);
    } catch (...) {
        qCCritical(lcUnitSession) << "Switching off failed with an unknown error";
    }
    return false;
}

UnitSession::Applied UnitSession::apply(PendingCall call, std::exception_ptr* failure)
{
    if (!takesChanges()) {
        qCWarning(lcUnitSession).noquote()
            << "The unit is" << stateName(m_state) << "- the change of" << call.key << "was not made";
        return Applied::Refused;
    }
    m_unitOff = false;
    if (m_loop) {
        if (!m_loop->setPause(call)) {
            m_deferred.append(std::move(call));
        }
        return Applied::Queued;
    }
    if (call.operation) {
        try {
            call.operation();
        } catch (const std::exception& caught) {
            if (failure != nullptr) {
                *failure = std::current_exception();
            }
            const util::ErrorInfo info = util::ErrorInfo::fromFailure(caught);
            if (util::isCommunicationFailure(caught)) {
                // A change the unit never received must not look as if it took effect.
                emit com_error(info);
                unitLost(info);
            } else {
                util::logTraceback(lcUnitSession(), caught);
                emit error(info);
            }
            return Applied::Failed;
        }
    }
    if (measuresByItself() && m_state == State::Idle && anyChannelOn() && !startLoop()) {
        qCWarning(lcUnitSession) << "A channel is on but the loop could not start";
    }
    return Applied::Performed;
}

std::exception_ptr UnitSession::perform(const std::function<void(KelvraSMU&)>& exchange, bool* refused)
{
    if (m_state != State::Idle || !m_smu || m_loop || usedByOtherTask()) {
        if (refused != nullptr) {
            *refused = true;
        }
        return nullptr;
    }
    if (refused != nullptr) {
        *refused = false;
    }
    m_unitOff = false;
    try {
        exchange(*m_smu);
    } catch (const std::exception& failure) {
        if (util::isCommunicationFailure(failure)) {
            const util::ErrorInfo info = util::ErrorInfo::fromFailure(failure);
            emit com_error(info);
            unitLost(info);
        }
        return std::current_exception();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

bool UnitSession::disconnectSmu()
{
    if (!m_loop) {
        return false;
    }
    // A loop that no longer takes requests is ending by itself; what it owed is done by
    // whatever the session does next (Then).
    static_cast<void>(m_loop->disconnectSmu());
    return true;
}

void UnitSession::close()
{
    switch (m_state) {
    case State::Closed:
        // An opening that waited for the old loop is no longer wanted.
        if (m_then == Then::Reopen) {
            m_then = Then::Close;
            m_reopen.clear();
        }
        return;
    case State::Measuring:
        // Closed once the loop has switched every channel off: the panels stay until then.
        m_then = Then::Close;
        static_cast<void>(disconnectSmu());
        return;
    case State::Sweeping:
        if (m_pendingTask) {
            dropPendingTask(tr("The IV sweep did not start: the SMU was disconnected."));
            m_then = m_loop ? Then::Close : Then::Measure;
            static_cast<void>(disconnectSmu());
        } else if (m_taskStop) {
            // The sweep switches off itself.
            m_taskStop();
        }
        break;
    case State::Idle: {
        // A script may have left channels on without measuring them.
        const bool alreadyOff = m_unitOff || (measuresByItself() && !anyChannelOn());
        if (switchOffWhatIsOn() && alreadyOff) {
            emit disconnected();
        }
        break;
    }
    case State::Resetting:
        m_then = m_loop ? Then::Drop : Then::Measure;
        break;
    }
    setState(State::Closed);
}

bool UnitSession::release()
{
    if (m_state != State::Idle || m_loop || usedByOtherTask()) {
        return false;
    }
    setState(State::Closed);
    return true;
}

bool UnitSession::requestReset()
{
    if ((m_state != State::Idle && m_state != State::Measuring) || m_then == Then::Close || !m_smu ||
        usedByOtherTask()) {
        qCWarning(lcUnitSession).noquote() << "The unit is" << stateName(m_state) << "- no reset";
        // A control that went ahead of the answer follows the unchanged state again.
        emit state_changed(m_state);
        return false;
    }
    setState(State::Resetting);
    if (!m_loop) {
        startResetTask();
    } else if (m_loop->resetSmu()) {
        // The loop resets the unit as it ends; it is opened again once it has.
        m_then = Then::Reopen;
        m_reopen = m_smu->address();
    } else {
        m_then = Then::Reset;
    }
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
    if (m_loop) {
        // The loop that reset it ends on its own; the unit is opened again once it has
        // (Then::Reopen).
        return;
    }
    // The reset task has sent its last command; its run() may not have returned yet, but
    // it no longer uses the unit.
    m_otherTaskDone.reset();
    // Opening again leaves Resetting for Idle, or for Closed with `connection_failed`.
    static_cast<void>(openUnit(address, true));
}

void UnitSession::resetFailed(const util::ErrorInfo& info)
{
    emit reset_error(info);
    unitLost(info);
}

const util::WorkerSignals* UnitSession::startTask(Task task)
{
    if (!takesChanges() || !m_smu || !task.run || usedByOtherTask()) {
        qCWarning(lcUnitSession).noquote() << "The unit is" << stateName(m_state) << "- the task was not started";
        return nullptr;
    }
    auto worker = std::make_shared<util::Worker>(
        [run = std::move(task.run), unit = m_smu](util::WorkerSignals& reports) { return run(unit, reports); });
    worker->setAutoDelete(false);
    m_pendingTask = worker;
    m_taskStop = std::move(task.stop);
    m_taskStarted = false;
    const bool measuring = m_loop != nullptr;
    setState(State::Sweeping);
    if (measuring) {
        // The loop switches every channel off and ends; the task starts when it has.
        m_then = Then::Task;
        static_cast<void>(disconnectSmu());
    } else {
        // After the caller has connected the task's signals.
        QMetaObject::invokeMethod(this, &UnitSession::startPendingTask, Qt::QueuedConnection);
    }
    return worker->signalsObject();
}

void UnitSession::stopTask()
{
    if (m_pendingTask) {
        // Stopped before it began: nothing of it reaches the unit. The loop still ends as
        // the hand-over asked, with every channel off.
        dropPendingTask(tr("The IV sweep was cancelled before it started."));
        if (m_loop) {
            m_then = Then::Stop;
        } else {
            setState(State::Idle);
        }
        return;
    }
    if (m_taskStop) {
        m_taskStop();
    }
}

void UnitSession::startPendingTask()
{
    if (!m_pendingTask || m_state != State::Sweeping || m_loop) {
        return;
    }
    const std::shared_ptr<util::Worker> worker = std::exchange(m_pendingTask, {});
    const util::WorkerSignals* reports = worker->signalsObject();
    connect(reports, &util::WorkerSignals::comm_error, this, [this](const util::ErrorInfo& info) {
        // A sweep that loses the unit loses it for everyone.
        if (m_state == State::Sweeping) {
            emit com_error(info);
            unitLost(info);
        } else {
            logFailure(info);
        }
    });
    connect(reports, &util::WorkerSignals::finished, this, &UnitSession::taskFinished);
    m_taskStarted = true;
    m_otherTaskDone = startOnPool([worker] { worker->run(); });
}

void UnitSession::dropPendingTask(const QString& why)
{
    if (!m_pendingTask) {
        return;
    }
    const std::shared_ptr<util::Worker> worker = std::exchange(m_pendingTask, {});
    m_taskStop = {};
    qCWarning(lcUnitSession).noquote() << why;
    // Whoever handed the task over still hears of its end, as of every task's, and why.
    emit worker->signalsObject()->message(why);
    emit worker->signalsObject()->finished();
}

void UnitSession::taskFinished()
{
    m_taskStop = {};
    m_taskStarted = false;
    if (m_state == State::Sweeping) {
        // A sweep leaves every channel off.
        setState(State::Idle);
    } else if (m_state == State::Closed && m_then == Then::Reopen) {
        m_then = Then::Measure;
        static_cast<void>(openUnit(std::exchange(m_reopen, {}), true));
    }
    emit task_finished();
}

SwitchOffOutcome UnitSession::switchOffRemaining(const QStringList& first)
{
    if (!m_smu || m_state != State::Closed || m_unitOff) {
        return {};
    }
    if (busy()) {
        // A task that was not waited for still has the unit: no second user.
        SwitchOffOutcome outcome;
        outcome.failed = channelsOn(*m_smu);
        outcome.untried = outcome.failed;
        return outcome;
    }
    const SwitchOffOutcome outcome = switchEveryChannelOff(*m_smu, first);
    m_unitOff = outcome.succeeded();
    return outcome;
}

QStringList UnitSession::shutDown(int boundMs)
{
    if (m_state == State::Resetting && m_smu) {
        m_smu->cancelReset();
    }
    if (m_state == State::Sweeping && m_pendingTask) {
        dropPendingTask(tr("The IV sweep did not start: the program is closing."));
    }
    close();
    const bool drained = boundMs < 0 ? (m_pool.waitForDone(), true) : m_pool.waitForDone(boundMs);
    if (drained && m_loop && m_then == Then::Close && !m_loop->failed()) {
        // A loop that no longer took the switch-off left it to us; its report of the end is
        // still queued, so it is done here.
        static_cast<void>(switchOffWhatIsOn());
    }
    const QStringList mayBeOn = m_smu ? channelsOn(*m_smu) : QStringList();
    if (!drained) {
        qCWarning(lcUnitSession).noquote()
            << "Closing did not wait longer for the unit; may still be on:" << mayBeOn.join(QStringLiteral(", "));
    }
    // Every task has returned (or is no longer waited for); what they still report is
    // queued and no longer of interest. A loop let go of here would otherwise leave the
    // state Measuring until its last report.
    m_loop.reset();
    m_loopDone.reset();
    m_otherTaskDone.reset();
    m_deferred.clear();
    m_then = Then::Measure;
    m_reopen.clear();
    setState(State::Closed);
    return mayBeOn;
}

}  // namespace models
