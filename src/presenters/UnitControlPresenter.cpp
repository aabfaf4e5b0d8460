#include "presenters/UnitControlPresenter.h"

#include "models/KelvraSMU.h"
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
    m_connected = true;
}

void UnitControlPresenter::startDisconnect()
{
    m_connected = false;
}

void UnitControlPresenter::changeSetting(const Operation& operation)
{
    if (!isConnected()) {
        qCWarning(lcUnitControl) << "Setting change without a connected unit ignored";
        return;
    }
    try {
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
    m_connected = false;
    std::shared_ptr<models::KelvraSMU> smu = m_smu;
    m_threadPool.start([this, smu] {
        try {
            smu->disconnect();
            smu->reset();
            const QString address = smu->address();
            QMetaObject::invokeMethod(
                this, [this, address] { emit reset_signal(address); }, Qt::QueuedConnection);
        } catch (const std::exception& failure) {
            // Nothing may escape a pool task; any failure ends the reset as a failed one.
            util::logTraceback(lcUnitControl(), failure);
            QMetaObject::invokeMethod(
                this, [this] { emit reset_error_signal(); }, Qt::QueuedConnection);
        }
    });
}
