/*
 * Wraps a UnitSession that lives on a QThread of its own, so that any thread can drive it through
 * calls that block until they finish. Each operation packs its work into a lambda, which call()
 * queues onto the session's thread and then waits for in SLICE steps, looking at the Interrupt and
 * the stop flag between steps. Results and failures travel back through shared_ptr state, so a
 * wait that is given up leaves the work with state of its own. Loop reports reach a mutex-guarded
 * queue that nextLoopEvent() drains, while a sweep's reports go through a Reports object made for
 * that call. m_closed, m_state and m_stopRequested are atomics that any thread may read; open()
 * clears m_closed, and close() acts once per opening.
 */
#include "models/BlockingSession.h"

#include "util/Failures.h"
#include "util/WorkerSignals.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QVariant>

#include <cxxabi.h>
#include <future>

namespace models {

namespace {

Q_LOGGING_CATEGORY(lcBlockingSession, "models.BlockingSession")

// Reports waiting for a script that does not take them: beyond this the oldest go, with a
// note, instead of memory growing for as long as the loop runs.
constexpr std::size_t maxWaiting = 100000;

// A task's failure as its worker reported it.
class TaskFailure : public util::Failure {
public:
    // The worker's title becomes kind() and its message becomes the failure text, so a sweep's
    // error keeps the worker's classification.
    explicit TaskFailure(const util::ErrorInfo& info) : Failure(info.message), m_kind(info.title) {}
    QString kind() const override { return m_kind; }

private:
    QString m_kind;
};

}  // namespace

void BlockingSession::ensureApplication()
{
    // The session's thread runs an event loop, which Qt allows only once an application
    // object exists; a script has none of its own. One is made once and kept for the life
    // of the process (Qt's own rule: one per process, never replaced).
    if (QCoreApplication::instance() == nullptr) {
        // These are static because the application object keeps using argc and argv after
        // construction, so they must outlive this function.
        static int argc = 1;
        static char name[] = "quillon";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
}

BlockingSession::BlockingSession()
{
    // This runs before the thread starts, because the thread's event loop needs the application
    // object.
    ensureApplication();
    m_thread.setObjectName(QStringLiteral("UnitSession"));
    // The session is created without a parent so that it can be moved to another thread. The
    // deleteLater queued in the destructor ends it.
    m_session = new UnitSession(m_pool, UnitSession::Measure::WhenAsked);
    m_session->moveToThread(&m_thread);
    // Every report is taken on the session's own thread, where the session emits it.
    const auto direct = Qt::DirectConnection;
    QObject::connect(
        m_session, &UnitSession::data_signal, m_session,
        [this](const AllSmuData& sample) {
            LoopEvent event;
            event.kind = LoopEvent::Kind::Sample;
            event.sample = sample;
            // The time is stamped when the report arrives, not when a reader takes it, so a
            // backlog in the queue does not shift the times.
            event.arrived = std::chrono::system_clock::now();
            pushEvent(std::move(event));
        },
        direct);
    QObject::connect(
        m_session, &UnitSession::limit_error, m_session,
        [this](int channel) {
            LoopEvent event;
            event.kind = LoopEvent::Kind::LimitTripped;
            event.channel = channel;
            pushEvent(std::move(event));
        },
        direct);
    // Both failure signals share this lambda, and only com_error marks the unit as lost.
    const auto failed = [this](const util::ErrorInfo& info, bool lost) {
        LoopEvent event;
        event.kind = LoopEvent::Kind::Failed;
        event.failure = info;
        event.unitLost = lost;
        pushEvent(std::move(event));
    };
    QObject::connect(
        m_session, &UnitSession::com_error, m_session, [failed](const util::ErrorInfo& info) { failed(info, true); },
        direct);
    QObject::connect(
        m_session, &UnitSession::error, m_session, [failed](const util::ErrorInfo& info) { failed(info, false); },
        direct);
    // The loop's finish becomes the single Ended event through endEvents(), which ignores it when
    // no loop was being followed.
    QObject::connect(
        m_session, &UnitSession::loop_finished, m_session, [this] { endEvents(); }, direct);
    // The state is stored with release so that state() on any other thread reads it with acquire.
    QObject::connect(
        m_session, &UnitSession::state_changed, m_session,
        [this](UnitSession::State state) { m_state.store(state, std::memory_order_release); }, direct);
    m_thread.start();
}

BlockingSession::~BlockingSession()
{
    // Closing comes first, while the thread still runs, because close() works through call(),
    // which needs the session's event loop.
    static_cast<void>(close());
    // The call is queued so that the session is scheduled for deletion from its own thread, not
    // from this one.
    QMetaObject::invokeMethod(m_session, &QObject::deleteLater, Qt::QueuedConnection);
    m_thread.quit();
    // This waits for the thread to end before the members, the pool among them, are destroyed.
    m_thread.wait();
}

bool BlockingSession::interruptedNow(const Interrupt& interrupted) const
{
    // Without an Interrupt the wait is never cut short, not even by requestStop(). Calls made
    // without one, such as those inside close(), run to their end.
    if (!interrupted) {
        return false;
    }
    return stopRequested() || interrupted();
}

void BlockingSession::call(const std::function<void()>& work, const Interrupt& interrupted)
{
    // The promise is shared with the queued lambda, which may outlive this frame once an
    // interruption ends the wait. It carries either the completion or the exception the work
    // threw.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> outcome = done->get_future();
    QMetaObject::invokeMethod(
        m_session,
        [work, done] {
            try {
                work();
            } catch (...) {
                done->set_exception(std::current_exception());
                return;
            }
            done->set_value();
        },
        Qt::QueuedConnection);
    // The future is polled every SLICE (50 ms), so an interruption is noticed within about one
    // slice. An exception thrown by interrupted() leaves the function from here.
    while (outcome.wait_for(SLICE) != std::future_status::ready) {
        if (interruptedNow(interrupted)) {
            // The work goes on over there with state of its own; this wait ends.
            throw util::Interrupted(QStringLiteral("interrupted while waiting for the unit at %1").arg(m_address));
        }
    }
    // get() rethrows whatever the work threw, here on the caller's thread.
    outcome.get();
}

UnitSession::State BlockingSession::state() const
{
    return m_state.load(std::memory_order_acquire);
}

bool BlockingSession::isOpen() const
{
    // A session counts as open only if open() succeeded, close() has not run since, and the
    // session does not report Closed. isLost() differs only in that the session does report
    // Closed.
    return !m_closed.load(std::memory_order_acquire) && state() != UnitSession::State::Closed;
}

bool BlockingSession::isLost() const
{
    return !m_closed.load(std::memory_order_acquire) && state() == UnitSession::State::Closed;
}

SmuProperties BlockingSession::open(const QString& address, const Interrupt& interrupted, bool allSettings)
{
    // This is filled by the connected signal during connectTo() and stays empty if that signal
    // never fires.
    auto properties = std::make_shared<std::optional<SmuProperties>>();
    auto failure = std::make_shared<std::exception_ptr>();
    call(
        [this, address, properties, failure, allSettings] {
            // The reading mode is set before connecting so that this opening reads what
            // allSettings asks for.
            m_session->setReadingAtOpening(allSettings ? UnitSession::Reading::AllSettings
                                                       : UnitSession::Reading::UnitOnly);
            // The connection lasts only for this opening, so later connected signals cannot write
            // into this call's properties.
            const QMetaObject::Connection got = QObject::connect(
                m_session, &UnitSession::connected, m_session,
                [properties](const SmuProperties& read) { *properties = read; }, Qt::DirectConnection);
            try {
                // A false return leaves its reason in lastOpeningFailure(). A throw is caught so
                // that the disconnect below still runs.
                if (!m_session->connectTo(address)) {
                    *failure = m_session->lastOpeningFailure();
                }
            } catch (...) {
                *failure = std::current_exception();
            }
            QObject::disconnect(got);
        },
        interrupted);
    if (*failure) {
        std::rethrow_exception(*failure);
    }
    // This is reached when no failure was recorded and yet the connected signal never delivered
    // properties.
    if (!*properties) {
        throw util::BusyError(QStringLiteral("the unit at %1 could not be opened").arg(address));
    }
    m_address = address;
    auto unit = std::make_shared<KelvraSMU*>(nullptr);
    // The pointer is read on the session's thread. m_unit is a raw pointer, and the session keeps
    // owning the unit.
    call([this, unit] { *unit = m_session->smu().get(); });
    m_unit = *unit;
    // m_closed clears only after a successful opening. After a failed open(), leave() and close()
    // therefore return at once.
    m_closed.store(false, std::memory_order_release);
    return **properties;
}

std::exception_ptr BlockingSession::performNow(const std::function<void(KelvraSMU&)>& exchange)
{
    bool refused = false;
    // This runs on the session's thread, inside query()'s work. perform() sets refused when the
    // state does not allow the exchange.
    std::exception_ptr failure = m_session->perform(exchange, &refused);
    if (refused) {
        return std::make_exception_ptr(util::BusyError(busyText()));
    }
    return failure;
}

QString BlockingSession::busyText() const
{
    // The text comes from the published atomic state. Any state not listed, Closed among them,
    // reads as "closed". For Sweeping, for example, it is "the unit at <address> is running a
    // sweep".
    switch (state()) {
    case UnitSession::State::Measuring:
        return QStringLiteral("the unit at %1 is measuring (a stream runs on it)").arg(m_address);
    case UnitSession::State::Sweeping:
        return QStringLiteral("the unit at %1 is running a sweep").arg(m_address);
    case UnitSession::State::Resetting:
        return QStringLiteral("the unit at %1 is resetting").arg(m_address);
    default:
        return QStringLiteral("the unit at %1 is closed").arg(m_address);
    }
}

void BlockingSession::apply(PendingCall call, const Interrupt& interrupted)
{
    auto failure = std::make_shared<std::exception_ptr>();
    // The this-> is needed because the parameter named call hides the member function.
    this->call(
        [this, call = std::move(call), failure]() mutable {
            // When the change is performed now, the session writes its failure into *failure. A
            // refusal becomes a BusyError here.
            if (m_session->apply(std::move(call), failure.get()) == UnitSession::Applied::Refused) {
                *failure = std::make_exception_ptr(util::BusyError(busyText()));
            }
        },
        interrupted);
    if (*failure) {
        std::rethrow_exception(*failure);
    }
}

void BlockingSession::endEvents()
{
    const std::lock_guard lock(m_eventMutex);
    // Ended is pushed only once per loop: m_measuring falls here, so the loop's own finish and
    // close() together give a single Ended.
    if (!m_measuring) {
        return;
    }
    m_measuring = false;
    LoopEvent ended;
    ended.kind = LoopEvent::Kind::Ended;
    // Ended skips the maxWaiting check, so it is never dropped.
    m_events.push_back(std::move(ended));
    m_eventArrived.notify_all();
}

void BlockingSession::pushEvent(LoopEvent event)
{
    const std::lock_guard lock(m_eventMutex);
    // Reports that arrive while no loop is followed, before startMeasuring() or after the end, are
    // dropped.
    if (!m_measuring) {
        return;
    }
    // At the bound the oldest report goes. With 100000 waiting, the next report drops the front
    // one and sets the flag that takeOverflow() reads and resets.
    if (m_events.size() >= maxWaiting) {
        m_events.pop_front();
        m_overflowed = true;
    }
    m_events.push_back(std::move(event));
    m_eventArrived.notify_all();
}

void BlockingSession::startMeasuring()
{
    // The queue is reset and m_measuring set on the session's thread before startLoop(), so the
    // first report the loop emits is kept.
    call([this] {
        {
            const std::lock_guard lock(m_eventMutex);
            m_events.clear();
            m_overflowed = false;
            m_measuring = true;
        }
        // A refused start puts m_measuring back, so stray reports are dropped. The BusyError
        // thrown here reaches the caller through call()'s promise.
        if (!m_session->startLoop()) {
            const std::lock_guard lock(m_eventMutex);
            m_measuring = false;
            throw util::BusyError(busyText());
        }
    });
}

void BlockingSession::stopMeasuring(bool switchOff)
{
    // stopLoop()'s result is dropped, and awaitSettled() decides when this returns.
    call([this, switchOff] { static_cast<void>(m_session->stopLoop(switchOff)); });
    awaitSettled();
}

void BlockingSession::awaitSettled()
{
    // The session's own report of the end comes after the task's: it has settled once it
    // is neither measuring nor handing over.
    while (true) {
        // The check runs on the session's thread each round, because loopRunning() and state() are
        // read there.
        auto settled = std::make_shared<bool>(false);
        call([this, settled] {
            const UnitSession::State now = m_session->state();
            *settled = !m_session->loopRunning() && now != UnitSession::State::Sweeping &&
                       now != UnitSession::State::Measuring;
        });
        if (*settled) {
            return;
        }
        // Between checks the wait wakes early on any queued loop report, or else after one SLICE.
        // No Interrupt is looked at, so this waits as long as settling takes.
        std::unique_lock lock(m_eventMutex);
        m_eventArrived.wait_for(lock, SLICE);
    }
}

std::optional<LoopEvent> BlockingSession::nextLoopEvent(std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_eventMutex);
    // The predicate guards against spurious wakeups. After a timeout the queue may still be empty,
    // which gives nullopt.
    m_eventArrived.wait_for(lock, wait, [this] { return !m_events.empty(); });
    if (m_events.empty()) {
        return std::nullopt;
    }
    // The event is copied, not moved, because an Ended event stays at the front for the next
    // reader.
    LoopEvent event = m_events.front();
    // The end stays for every reader: two threads that follow one loop both see it.
    if (event.kind != LoopEvent::Kind::Ended) {
        m_events.pop_front();
    }
    return event;
}

bool BlockingSession::takeOverflow()
{
    const std::lock_guard lock(m_eventMutex);
    return std::exchange(m_overflowed, false);
}

IVCurveFamily BlockingSession::sweep(SweepJob& job, const std::function<void(const IVCurveUpdate&)>& progress,
                                     const Interrupt& interrupted)
{
    // What the sweep's worker reports, from the pool thread (or the session's, for a task
    // dropped before it ran) to this one.
    struct Reports {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<IVCurveUpdate> updates;
        std::optional<IVCurveFamily> result;
        std::optional<util::ErrorInfo> failure;
        bool unitLost = false;
        QString notStarted;
        bool refused = false;
        bool finished = false;
    };
    // The state is shared because the connected lambdas may still report after this call has
    // returned.
    auto reports = std::make_shared<Reports>();
    const UnitSession::Task task = job.task();
    call([this, task, reports] {
        // A null worker means the session refused the task. The refusal is marked finished so that
        // the loop below ends at once.
        const util::WorkerSignals* worker = m_session->startTask(task);
        const auto direct = Qt::DirectConnection;
        if (worker == nullptr) {
            const std::lock_guard lock(reports->mutex);
            reports->refused = true;
            reports->finished = true;
            return;
        }
        // Every report changes Reports under its mutex and wakes the waiting loop.
        const auto locked = [reports](const auto& change) {
            const std::lock_guard lock(reports->mutex);
            change(*reports);
            reports->changed.notify_all();
        };
        // m_session is the context and the connection is direct, so each report is handled on the
        // thread that emits it.
        QObject::connect(
            worker, &util::WorkerSignals::data, m_session,
            [locked](const QVariant& value) {
                locked([&value](Reports& r) { r.updates.push_back(value.value<IVCurveUpdate>()); });
            },
            direct);
        QObject::connect(
            worker, &util::WorkerSignals::result, m_session,
            [locked](const QVariant& value) {
                locked([&value](Reports& r) { r.result = value.value<IVCurveFamily>(); });
            },
            direct);
        QObject::connect(
            worker, &util::WorkerSignals::comm_error, m_session,
            [locked](const util::ErrorInfo& info) {
                locked([&info](Reports& r) {
                    r.failure = info;
                    r.unitLost = true;
                });
            },
            direct);
        QObject::connect(
            worker, &util::WorkerSignals::error, m_session,
            [locked](const util::ErrorInfo& info) { locked([&info](Reports& r) { r.failure = info; }); }, direct);
        // The message records why a task did not start. It is thrown below only when this call
        // asked for no stop.
        QObject::connect(
            worker, &util::WorkerSignals::message, m_session,
            [locked](const QString& text) { locked([&text](Reports& r) { r.notStarted = text; }); }, direct);
        QObject::connect(
            worker, &util::WorkerSignals::finished, m_session,
            [locked] { locked([](Reports& r) { r.finished = true; }); }, direct);
    });

    std::exception_ptr interruption;
    bool stopping = false;
    // The stopping flag means the job and the session's task are stopped only once, however often
    // an interruption is seen. The call() inside has no Interrupt, so it waits for the stop.
    const auto stopSweep = [this, &job, &stopping] {
        if (stopping) {
            return;
        }
        stopping = true;
        job.stop();
        call([this] { m_session->stopTask(); });
    };
    while (true) {
        std::deque<IVCurveUpdate> updates;
        bool finished = false;
        {
            std::unique_lock lock(reports->mutex);
            // The wait wakes on an update or on the finish, or else after SLICE, so the stop
            // checks below run at least every 50 ms.
            reports->changed.wait_for(lock, SLICE, [&] { return reports->finished || !reports->updates.empty(); });
            // The swap takes the whole batch, so job.keep() and progress run without holding the
            // mutex.
            updates.swap(reports->updates);
            finished = reports->finished;
        }
        try {
            for (const IVCurveUpdate& update : updates) {
                // Every update is kept, even after a stop; only the progress callback is skipped
                // once stopping.
                job.keep(update);
                if (progress && !stopping) {
                    progress(update);
                }
            }
            // finished is checked after its batch has been kept, so no update read with it is
            // lost.
            if (finished) {
                break;
            }
            // interrupted() may throw, and that exception is caught below like one from progress.
            if (!stopping && (stopRequested() || (interrupted && interrupted()))) {
                stopSweep();
            }
        } catch (const abi::__forced_unwind&) {
            // The thread is being ended (an interpreter that finalises): never swallowed.
            job.stop();
            throw;
        } catch (...) {
            // Ctrl+C in a script, or a progress callable that raised: the sweep stops and is
            // waited for; the exception is the caller's once the unit is off.
            if (!interruption) {
                // Only the first exception is kept; later ones only repeat the stop.
                interruption = std::current_exception();
            }
            stopSweep();
        }
    }
    // The session is waited for until it no longer sweeps, so nothing is thrown while the unit is
    // still held.
    awaitSettled();
    const std::lock_guard lock(reports->mutex);
    if (reports->result) {
        // A result, even a partial one after a stop, goes into the job before any exception is
        // thrown.
        job.finish(*reports->result);
    }
    // The checks follow a fixed order: the caller's interruption first, then a refusal, then the
    // worker's failure, then a task that never started.
    if (interruption) {
        std::rethrow_exception(interruption);
    }
    if (reports->refused) {
        throw util::BusyError(busyText());
    }
    if (reports->failure) {
        if (reports->unitLost) {
            throw util::ConnectionError(reports->failure->message);
        }
        throw TaskFailure(*reports->failure);
    }
    // After a stop asked for here, a not-started message is expected and is ignored.
    if (!reports->notStarted.isEmpty() && !stopping) {
        throw util::BusyError(reports->notStarted);
    }
    return job.measured();
}

void BlockingSession::leave()
{
    // The session is already closed or was never opened, so there is nothing to let go.
    if (m_closed.load(std::memory_order_acquire)) {
        return;
    }
    auto released = std::make_shared<bool>(false);
    // A unit already let go (lost) is left as the failure left it: what could be switched
    // off was tried where the failure happened.
    call([this, released] { *released = m_session->state() == UnitSession::State::Closed || m_session->release(); });
    if (*released) {
        m_closed.store(true, std::memory_order_release);
        return;
    }
    static_cast<void>(close());
}

SwitchOffOutcome BlockingSession::close(const QStringList& first, int boundMs)
{
    // The exchange makes close() act once. A second call, or one made before any opening, returns
    // a default-built outcome.
    if (m_closed.exchange(true, std::memory_order_acq_rel)) {
        return {};
    }
    // A sweep or stream waiting in another thread ends its wait and stops.
    requestStop();
    auto outcome = std::make_shared<SwitchOffOutcome>();
    try {
        // The call has no Interrupt, so the switch-off is waited for to its end, even with a stop
        // requested.
        call([this, boundMs, first, outcome] {
            static_cast<void>(m_session->shutDown(boundMs));
            // Whatever the loss of the unit left on gets one more attempt.
            *outcome = m_session->switchOffRemaining(first);
        });
    } catch (const std::exception& failure) {
        // A failure is logged, not thrown, so the stop flag is still cleared and Ended still
        // delivered below.
        qCWarning(lcBlockingSession).noquote() << "Closing the unit at" << m_address << "failed:" << failure.what();
    }
    // The stop flag is cleared so that a later open() and its calls start with no stop pending.
    clearStop();
    // A reader waiting in nextLoopEvent() sees Ended even if the loop's own finish never arrives.
    endEvents();
    // The outcome stays default-built when call() threw before writing it.
    return *outcome;
}

}  // namespace models
