/*
 * Holds the connected unit as a shared pointer together with a connected flag. changeSetting runs
 * an operation at once on the GUI thread. startReset hands the unit to a MeasureThread reset task
 * on the thread pool. connectToSmu must come before either; startDisconnect and startReset clear
 * the flag, so later settings are refused until the next connection. The reset's outcome comes
 * back through the task's signals and is relayed as reset_signal or reset_error_signal.
 */
#include "presenters/UnitControlPresenter.h"

#include "models/KelvraSMU.h"
#include "models/MeasureThread.h"
#include "util/Failures.h"
#include "util/LogTraceback.h"

#include <QLoggingCategory>
#include <QThreadPool>

Q_LOGGING_CATEGORY(lcUnitControl, "presenters.UnitControlPresenter")

UnitControlPresenter::UnitControlPresenter(QThreadPool& thread_pool, QObject* parent)
    : QObject(parent), m_threadPool(thread_pool)
{
}

void UnitControlPresenter::connectToSmu(std::shared_ptr<models::KelvraSMU> smu)
{
    m_smu = std::move(smu);
    // Both must be set for isConnected to hold.
    m_connected = true;
}

void UnitControlPresenter::startDisconnect()
{
    // Only the flag drops; the unit pointer is kept until the next connection replaces it.
    m_connected = false;
}

void UnitControlPresenter::changeSetting(const Operation& operation)
{
    if (!isConnected()) {
        qCWarning(lcUnitControl) << "Setting change without a connected unit ignored";
        return;
    }
    try {
        // Only CommunicationError is caught here; any other exception reaches the caller.
        operation(*m_smu);
    } catch (const util::CommunicationError& failure) {
        // A switch the unit never received must not look as if it took effect.
        util::logTraceback(lcUnitControl(), failure);
        emit comm_error_signal();
    }
}

void UnitControlPresenter::startReset()
{
    if (!isConnected()) {
        qCWarning(lcUnitControl) << "Reset without a connected unit";
        emit reset_error_signal();
        return;
    }
    // The flag is cleared before the task starts, so no setting change runs on the GUI thread
    // while the pool uses the unit; a later connectToSmu is needed.
    m_connected = false;
    // The measurement loop's one-off reset task: all channels off, "reset", the wait.
    const auto task = std::make_shared<models::MeasureThread>(m_smu);
    // The address is copied now, so the relay below never reads m_smu later.
    const QString address = m_smu->address();
    const models::MeasureSignals* taskSignals = task->signalsObject();
    // With this as context, the lambda runs on this object's thread, and the connection goes away
    // when the presenter is destroyed.
    connect(taskSignals, &models::MeasureSignals::reset, this, [this, address] { emit reset_signal(address); });
    const auto failed = [this](const util::ErrorInfo& error) {
        qCCritical(lcUnitControl).noquote() << error.trace.join(QLatin1Char('\n'));
        emit reset_error_signal();
    };
    // A communication failure and any other failure end the same way: the trace is logged and
    // reset_error_signal is sent.
    connect(taskSignals, &models::MeasureSignals::com_error, this, failed);
    connect(taskSignals, &models::MeasureSignals::error, this, failed);
    // The reset task is chosen, and every connection made, before the task reaches the pool, so no
    // outcome can be missed.
    task->resetSmu();
    models::MeasureThread::start(m_threadPool, task);
}
