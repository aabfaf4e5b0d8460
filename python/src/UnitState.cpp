#include "UnitState.h"

#include "models/ChannelSwitchOff.h"
#include "util/LogTraceback.h"

#include <QLoggingCategory>

namespace py = pybind11;

namespace pyquillon {

namespace {
Q_LOGGING_CATEGORY(lcUnitState, "python.Unit")
}  // namespace

UnitState::UnitState(std::shared_ptr<models::KelvraSMU> smu) : m_address(smu->address()), m_smu(std::move(smu)) {}

bool UnitState::isClosed() const
{
    const std::lock_guard lock(m_stateMutex);
    return m_closed;
}

UnitState::Task UnitState::task() const
{
    const std::lock_guard lock(m_stateMutex);
    return m_task;
}

void UnitState::requireIdle(const char* operation) const
{
    const std::lock_guard lock(m_stateMutex);
    if (m_closed) {
        throw py::value_error(QStringLiteral("the unit at %1 is closed").arg(m_address).toStdString());
    }
    if (m_task == Task::Stream) {
        throw std::runtime_error(QStringLiteral("cannot %1 at %2 while a stream runs on it: end the stream first "
                                                "(settings may be changed, the stream's loop takes them)")
                                     .arg(QLatin1String(operation), m_address)
                                     .toStdString());
    }
    if (m_task == Task::Sweep) {
        throw std::runtime_error(QStringLiteral("cannot %1 at %2 while a sweep runs on it")
                                     .arg(QLatin1String(operation), m_address)
                                     .toStdString());
    }
}

void UnitState::change(const QString& key, std::function<void()> operation, bool isSwitch)
{
    std::shared_ptr<models::MeasureThread> loop;
    {
        const std::lock_guard lock(m_stateMutex);
        if (m_task == Task::Stream) {
            loop = m_loop;
        }
    }
    if (loop && loop->setPause(models::PendingCall{key, operation, isSwitch})) {
        return;
    }
    exchange(operation);
}

void UnitState::beginTask(Task task, std::function<void()> stop, std::shared_ptr<models::MeasureThread> loop)
{
    requireIdle(task == Task::Stream ? "start a stream" : "start a sweep");
    const std::lock_guard lock(m_stateMutex);
    m_task = task;
    m_stopTask = std::move(stop);
    m_loop = std::move(loop);
}

void UnitState::endTask()
{
    const std::lock_guard lock(m_stateMutex);
    m_task = Task::None;
    m_stopTask = nullptr;
    m_loop.reset();
}

models::SwitchOffOutcome UnitState::close()
{
    std::function<void()> stopTask;
    {
        const std::lock_guard lock(m_stateMutex);
        if (m_closed) {
            return {};
        }
        m_closed = true;
        stopTask = m_stopTask;
    }
    const py::gil_scoped_release released;
    if (stopTask) {
        stopTask();
    }
    const std::lock_guard lock(m_unitMutex);
    const models::SwitchOffOutcome outcome = models::switchEveryChannelOff(*m_smu);
    if (!outcome.succeeded()) {
        qCWarning(lcUnitState).noquote() << QStringLiteral("Could not switch %1 off at %2")
                                                .arg(outcome.failed.join(QStringLiteral(", ")), m_address);
    }
    return outcome;
}

}  // namespace pyquillon
