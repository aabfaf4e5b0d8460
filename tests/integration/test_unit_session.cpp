/*
 * Runs models::UnitSession against a live simulator and checks how it shares the one unit between
 * single requests, its measuring loop, pool tasks and resets. Each test calls openUnit for a fresh
 * simulator, shared KelvraSMU, session and recorder on the same address, and cleanup shuts the
 * session down and drains the pool before tearing them down. apply answers Performed, Queued,
 * Refused or Failed depending on whether the loop runs, the unit is busy or it cannot be reached,
 * and the tests pair those answers with the session's states, its signals and the simulator's
 * command log. Signals arrive through the event loop, so checks wait with QTRY and qWaitFor
 * instead of reading at once.
 */
#include "models/KelvraSMU.h"
#include "models/UnitSession.h"
#include "support/SignalRecorder.h"
#include "support/SimProcess.h"
#include "support/TestHelpers.h"
#include "util/Failures.h"
#include "util/Worker.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <memory>

using models::PendingCall;
using models::UnitSession;

namespace {

// Every test reuses this address; cleanup destroys each simulator before the next openUnit starts
// another on it.
const QString unitAddress = QStringLiteral("127.0.0.150");

// The session's signals in the order they arrived (a run of samples reads as one "data"
// in the outline), with its states apart.
struct SessionRecorder {
    // The ten event signals go into events, whose list and outline the tests compare;
    // state_changed goes into its own recorder so that exact event lists such as com_error then
    // lost stay free of state changes.
    explicit SessionRecorder(const UnitSession& session)
    {
        events.record(&session, &UnitSession::data_signal, QStringLiteral("data"));
        events.record(&session, &UnitSession::com_error, QStringLiteral("com_error"));
        events.record(&session, &UnitSession::error, QStringLiteral("error"));
        events.record(&session, &UnitSession::disconnected, QStringLiteral("disconnected"));
        events.record(&session, &UnitSession::reset, QStringLiteral("reset"));
        events.record(&session, &UnitSession::reset_error, QStringLiteral("reset_error"));
        events.record(&session, &UnitSession::loop_finished, QStringLiteral("loop_finished"));
        events.record(&session, &UnitSession::task_finished, QStringLiteral("task_finished"));
        events.record(&session, &UnitSession::lost, QStringLiteral("lost"));
        events.record(&session, &UnitSession::connection_failed, QStringLiteral("connection_failed"));
        states.record(&session, &UnitSession::state_changed, QStringLiteral("state"));
    }

    bool saw(const QString& event) const { return events.events.contains(event); }
    // Converts the recorded State values into names, repeats included, so a state announced twice
    // appears twice.
    QStringList stateNames() const
    {
        QStringList names;
        for (const UnitSession::State state : states.values<UnitSession::State>(QStringLiteral("state"))) {
            names << UnitSession::stateName(state);
        }
        return names;
    }

    SignalRecorder events;
    SignalRecorder states;
};

}  // namespace

class TestUnitSession : public QObject {
    Q_OBJECT

private:
    QThreadPool m_pool;
    std::unique_ptr<SimProcess> m_sim;
    // Shared because the session, the PendingCall closures and the task functions all hold the
    // same unit; the sweep test checks that a task is handed this very pointer.
    std::shared_ptr<models::KelvraSMU> m_smu;
    std::unique_ptr<UnitSession> m_session;
    std::unique_ptr<SessionRecorder> m_recorder;

    bool openUnit()
    {
        // A 100 ms reset time with a 150 ms reset wait keeps the reset tests short while still
        // waiting longer than the simulator stays away.
        m_sim = std::make_unique<SimProcess>(
            unitAddress,
            QStringList{QStringLiteral("--no-noise"), QStringLiteral("--reset-time"), QStringLiteral("100")});
        if (!m_sim->start()) {
            return false;
        }
        m_smu = std::make_shared<models::KelvraSMU>(unitAddress);
        m_smu->setResetWait(std::chrono::milliseconds(150));
        m_session = std::make_unique<UnitSession>(m_pool);
        // The recorder connects before open, so no signal emitted while opening is missed.
        m_recorder = std::make_unique<SessionRecorder>(*m_session);
        m_session->open(m_smu);
        // Emptied after open, so each test's log starts with what the test itself causes.
        m_sim->clearCommandLog();
        return true;
    }

    PendingCall voltage(double v)
    {
        // The closure holds its own copy of the shared unit and the value, so it stays valid if
        // the loop runs it later.
        return {QStringLiteral("smu1.voltage"), [unit = m_smu, v] { unit->smu1().setVoltage(v); }, false};
    }

    PendingCall switchSmu1(bool on)
    {
        return {QStringLiteral("smu1.enabled"), [unit = m_smu, on] { unit->smu1().setEnabled(on); }, true};
    }

private slots:
    void cleanup()
    {
        // A failed check may leave the loop running: it must not hold the next test.
        if (m_session) {
            m_session->shutDown();
        }
        // Waits for every pool job so that no worker still touches the unit when it is destroyed
        // below; the recorder goes before the session it listens to, and the simulator goes last.
        m_pool.waitForDone();
        m_recorder.reset();
        m_session.reset();
        m_smu.reset();
        m_sim.reset();
    }

    void aRequestWithoutLoopIsPerformedAtOnce()
    {
        QVERIFY(openUnit());
        // With no loop running the call is made at once and answers Performed; the simulator may
        // log it a moment later, hence the wait.
        QCOMPARE(m_session->apply(voltage(1.5)), UnitSession::Applied::Performed);
        QVERIFY(m_sim->waitForCommandCount(1));
        QCOMPARE(m_sim->commandLog(), QStringList{"smu1 set voltage 1.5"});
    }

    // A change the unit never received is a lost unit, decided here once for every caller.
    void aRequestThatCannotReachTheUnitLosesIt()
    {
        QVERIFY(openUnit());
        // Stopped before the request, so the change cannot be delivered.
        m_sim->stop();
        QCOMPARE(m_session->apply(voltage(1.5)), UnitSession::Applied::Failed);
        QCOMPARE(m_session->state(), UnitSession::State::Closed);
        QCOMPARE(m_recorder->events.events, (QStringList{"com_error", "lost"}));
        // After Closed, the same request is refused without trying the unit.
        QCOMPARE(m_session->apply(voltage(1.5)), UnitSession::Applied::Refused);
    }

    void aRequestWhileMeasuringGoesThroughTheLoop()
    {
        QVERIFY(openUnit());
        // Set on the model directly, not through the session, so the loop has a channel to measure
        // from its first pass.
        m_smu->smu1().setEnabled(true);
        QVERIFY(m_session->startLoop());
        QVERIFY(QTest::qWaitFor([this] { return m_recorder->saw(QStringLiteral("data")); }, 5000));

        // While the loop runs, apply only queues the change; the loop sends it later, which QTRY
        // waits for.
        QCOMPARE(m_session->apply(voltage(2.0)), UnitSession::Applied::Queued);
        QVERIFY(m_sim->waitForCommandCount(1));
        QTRY_VERIFY2(m_sim->commandLog().contains(QStringLiteral("smu1 set voltage 2.0")),
                     qPrintable(m_sim->commandLog().join(QLatin1Char('|'))));

        QVERIFY(m_session->disconnectSmu());
        QTRY_VERIFY(!m_session->loopRunning());
        // outline folds the run of samples into one 'data', so this checks that nothing but
        // samples came before disconnected and the end of the loop.
        QCOMPARE(m_recorder->events.outline(), (QStringList{"data", "disconnected", "loop_finished"}));
        // Every channel is switched off before the unit is let go.
        QVERIFY(m_sim->waitForCommand(QStringLiteral("vsense2 set enabled False")));
        const QStringList log = m_sim->commandLog();
        // Only the last four commands are searched, since smu1's switch-off need not be the very
        // last one.
        QVERIFY2(log.mid(log.size() - 4).contains(QStringLiteral("smu1 set enabled False")), qPrintable(log.join('|')));
    }

    // The loop ends after a pass with nothing on. A channel switched on at that moment
    // either reaches the loop before it closes or waits for it to end: either way
    // measuring goes on, and the owner never sees it stop.
    void aChannelSwitchedOnAsTheLoopEndsKeepsMeasuring()
    {
        QVERIFY(openUnit());
        QVERIFY(m_session->startLoop());
        QCOMPARE(m_session->apply(switchSmu1(true)), UnitSession::Applied::Queued);
        // Three or more samples show that the loop went on measuring after the switch-on instead
        // of ending.
        QTRY_VERIFY(m_recorder->events.events.count(QStringLiteral("data")) >= 3);
        QVERIFY(m_session->loopRunning());
        QVERIFY(!m_recorder->saw(QStringLiteral("loop_finished")));

        // Switching the only enabled channel off leaves a pass with nothing on, so the loop ends
        // by itself.
        QCOMPARE(m_session->apply(switchSmu1(false)), UnitSession::Applied::Queued);
        QTRY_VERIFY(m_recorder->saw(QStringLiteral("loop_finished")));
        QVERIFY(!m_smu->smu1().enabled());
    }

    // Four rows: a reset with or without the loop running, with the simulator either up or stopped
    // before the reset.
    void resetEndsInTheUnitsAddressOrAFailure_data()
    {
        QTest::addColumn<bool>("measuring");
        QTest::addColumn<bool>("unitAnswers");
        QTest::newRow("no loop") << false << true;
        QTest::newRow("through the loop") << true << true;
        QTest::newRow("no loop, unit gone") << false << false;
        QTest::newRow("through the loop, unit gone") << true << false;
    }

    void resetEndsInTheUnitsAddressOrAFailure()
    {
        QFETCH(bool, measuring);
        QFETCH(bool, unitAnswers);
        QVERIFY(openUnit());
        if (measuring) {
            m_smu->vsense1().setEnabled(true);
            QVERIFY(m_session->startLoop());
            QTRY_VERIFY(m_recorder->saw(QStringLiteral("data")));
        }
        if (!unitAnswers) {
            // Stopped before the request, so the reset cannot get through and must end in
            // reset_error.
            m_sim->stop();
        }
        QVERIFY(m_session->requestReset());
        QVERIFY(m_session->resetting());
        // Nothing else may use the unit while it resets.
        QCOMPARE(m_session->apply(voltage(1.0)), UnitSession::Applied::Refused);

        const QString outcome = unitAnswers ? QStringLiteral("reset") : QStringLiteral("reset_error");
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->saw(outcome), 20000);
        if (unitAnswers) {
            // A successful reset reports the unit's address as its one value.
            QCOMPARE(m_recorder->events.values<QString>(QStringLiteral("reset")), QStringList{unitAddress});
        }
        QVERIFY(!m_recorder->saw(QStringLiteral("com_error")));
        QVERIFY(!m_session->resetting());
        if (unitAnswers) {
            // The reset command itself reached the simulator.
            QVERIFY(m_sim->waitForCommand(QStringLiteral("reset")));
            QVERIFY(!m_sim->commandLog().contains(QStringLiteral("smu1 set voltage 1")));
        }
    }

    // What answers after the reset is no unit of ours (versions that are no versions): a
    // failed opening like any other, never an exception out of the session's slot.
    void aReopeningThatFailsOtherwiseIsAFailedConnection()
    {
        QVERIFY(openUnit());
        // Time to put another unit in its place while it resets.
        m_smu->setResetWait(std::chrono::milliseconds(3000));
        QVERIFY(m_session->requestReset());
        QVERIFY(m_sim->waitForCommand(QStringLiteral("reset")));
        // The assignment destroys the first simulator once the new one is built; the new one
        // answers on the same address with a firmware string that is not a version.
        m_sim = std::make_unique<SimProcess>(
            unitAddress, QStringList{QStringLiteral("--firmware"), QStringLiteral("not-a-version")});
        QVERIFY(m_sim->start());
        // The failed reopening must show as connection_failed and Closed, without any com_error.
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->saw(QStringLiteral("connection_failed")), 20000);
        QCOMPARE(m_session->state(), UnitSession::State::Closed);
        QVERIFY(!m_recorder->saw(QStringLiteral("com_error")));
    }

    void theUnitLostWhileMeasuringIsReportedOnce()
    {
        QVERIFY(openUnit());
        m_smu->smu1().setEnabled(true);
        QVERIFY(m_session->startLoop());
        QTRY_VERIFY(m_recorder->saw(QStringLiteral("data")));
        m_sim->stop();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->saw(QStringLiteral("loop_finished")), 10000);
        // Exactly one com_error, however many reads failed before the loop ended.
        QCOMPARE(m_recorder->events.events.count(QStringLiteral("com_error")), 1);
    }

    // The session hands the unit over itself: the loop switches every channel off and
    // ends, then the task starts; nothing waits for the pool meanwhile.
    void aTaskTakesTheUnitOnceTheLoopHasSwitchedOff()
    {
        QVERIFY(openUnit());
        m_smu->smu1().setEnabled(true);
        QVERIFY(m_session->startLoop());
        QTRY_VERIFY(m_recorder->saw(QStringLiteral("data")));
        // The task blocks on this semaphore, keeping the session in Sweeping while the refusals
        // below are tried.
        QSemaphore release;
        bool ran = false;
        const util::WorkerSignals* reports =
            m_session->startTask({[&](const std::shared_ptr<models::KelvraSMU>& unit, util::WorkerSignals&) {
                                      // Compares the pointer the task is handed with the test's
                                      // own shared unit.
                                      ran = unit == m_smu;
                                      unit->smu2().setVoltage(0.5);
                                      release.acquire();
                                      return QVariant();
                                  },
                                  {}});
        QVERIFY(reports != nullptr);
        // startTask returns with the state already Sweeping, while the loop may still be finishing
        // its pass.
        QCOMPARE(m_session->state(), UnitSession::State::Sweeping);
        // Nothing else starts while the unit is handed over or swept.
        QCOMPARE(m_session->apply(voltage(1.0)), UnitSession::Applied::Refused);
        QVERIFY(!m_session->requestReset());
        QVERIFY(!m_session->startLoop());
        // A second task while one is pending gets a null WorkerSignals pointer.
        QCOMPARE(m_session->startTask({[](const auto&, util::WorkerSignals&) { return QVariant(); }, {}}), nullptr);

        QVERIFY(m_sim->waitForCommandCount(1));
        QTRY_VERIFY(m_sim->commandLog().contains(QStringLiteral("smu2 set voltage 0.5")));
        const QStringList log = m_sim->commandLog();
        // smu1's switch-off from the hand-over must be logged, and before the task's own command.
        QVERIFY2(log.indexOf(QStringLiteral("smu1 set enabled False")) >= 0 &&
                     log.indexOf(QStringLiteral("smu1 set enabled False")) <
                         log.indexOf(QStringLiteral("smu2 set voltage 0.5")),
                 qPrintable(log.join('|')));
        QVERIFY(ran);
        QVERIFY(m_recorder->saw(QStringLiteral("loop_finished")));
        // The spy is attached before the task is released, so its finished signal cannot slip
        // past.
        QSignalSpy finished(reports, &util::WorkerSignals::finished);
        release.release();
        QVERIFY(finished.wait(5000));
        QTRY_COMPARE(m_session->state(), UnitSession::State::Idle);
        // The refused reset says the state again, for a tool bar that went ahead of it.
        QCOMPARE(m_recorder->stateNames(), (QStringList{"Idle", "Measuring", "Sweeping", "Sweeping", "Idle"}));
    }

    // A start that cannot be taken changes nothing: no state, no command.
    void aRefusedTaskChangesNothing()
    {
        QVERIFY(openUnit());
        QVERIFY(m_session->requestReset());
        // While the session is Resetting, startTask returns nullptr.
        QCOMPARE(m_session->startTask({[](const auto&, util::WorkerSignals&) { return QVariant(); }, {}}), nullptr);
        QCOMPARE(m_session->state(), UnitSession::State::Resetting);
        QTRY_VERIFY_WITH_TIMEOUT(m_session->state() != UnitSession::State::Resetting, 10000);
        QVERIFY(!m_sim->commandLog().contains(QStringLiteral("smu1 set enabled False")) ||
                m_sim->commandLog().indexOf(QStringLiteral("reset")) > 0);
        // A refused task never reports task_finished.
        QCOMPARE(m_recorder->events.events.count(QStringLiteral("task_finished")), 0);
    }

    // A unit lost while the loop hands it over: the task never runs, yet ends.
    void aTaskWhoseHandOverFailsEndsUnrun()
    {
        QVERIFY(openUnit());
        m_smu->smu1().setEnabled(true);
        QVERIFY(m_session->startLoop());
        QTRY_VERIFY(m_recorder->saw(QStringLiteral("data")));
        m_sim->stop();
        bool ran = false;
        const util::WorkerSignals* reports = m_session->startTask({[&ran](const auto&, util::WorkerSignals&) {
                                                                       ran = true;
                                                                       return QVariant();
                                                                   },
                                                                   {}});
        QVERIFY(reports != nullptr);
        QSignalSpy finished(reports, &util::WorkerSignals::finished);
        // The finished report still arrives once the hand-over fails, within 10 s.
        QVERIFY(finished.wait(10000));
        QVERIFY(!ran);
        QCOMPARE(m_session->state(), UnitSession::State::Closed);
        // The failed hand-over closes the session and reports lost exactly once.
        QCOMPARE(m_recorder->events.events.count(QStringLiteral("lost")), 1);
    }

    // Cancel during the hand-over: the sweep never starts, nothing of it reaches the unit,
    // and whoever handed it over hears why.
    void aTaskStoppedDuringTheHandOverSendsNothing()
    {
        QVERIFY(openUnit());
        m_smu->smu1().setEnabled(true);
        QVERIFY(m_session->startLoop());
        QTRY_VERIFY(m_recorder->saw(QStringLiteral("data")));
        // The log restarts after a loop sample, so the hand-over's switch-offs are in it.
        QVERIFY(m_sim->clearCommandLogAfter(QStringLiteral("smu1 measure")));
        bool ran = false;
        const util::WorkerSignals* reports = m_session->startTask({[&ran](const auto& unit, util::WorkerSignals&) {
                                                                       ran = true;
                                                                       unit->smu1().setEnabled(true);
                                                                       return QVariant();
                                                                   },
                                                                   {}});
        QVERIFY(reports != nullptr);
        QSignalSpy said(reports, &util::WorkerSignals::message);
        QSignalSpy finished(reports, &util::WorkerSignals::finished);
        // stopTask may already emit finished before it returns, so the spy's count is checked
        // before waiting.
        m_session->stopTask();
        QVERIFY(finished.count() == 1 || finished.wait(5000));
        // One message tells the caller why the task stopped.
        QCOMPARE(said.count(), 1);
        QTRY_COMPARE(m_session->state(), UnitSession::State::Idle);
        QVERIFY(!ran);
        // The hand-over's switch-off went out, and nothing after it.
        const QStringList log = m_sim->commandLog();
        QCOMPARE(log.count(QStringLiteral("smu1 set enabled True")), 0);
        // vsense2's switch-off is the final command: the hand-over ran and nothing of the task
        // followed it.
        QCOMPARE(log.last(), QStringLiteral("vsense2 set enabled False"));
    }

    // A sweep that loses the unit loses it for the whole window: Closed, reported once.
    void aTaskThatLosesTheUnitClosesTheSession()
    {
        QVERIFY(openUnit());
        QSemaphore go;
        // With no loop the task starts at once but blocks on go, so the simulator is stopped
        // before its one command is sent.
        const util::WorkerSignals* reports = m_session->startTask({[&go](const auto& unit, util::WorkerSignals&) {
                                                                       go.acquire();
                                                                       unit->smu1().setVoltage(1.0);
                                                                       return QVariant();
                                                                   },
                                                                   {}});
        QVERIFY(reports != nullptr);
        QSignalSpy finished(reports, &util::WorkerSignals::finished);
        m_sim->stop();
        go.release();
        QVERIFY(finished.wait(10000));
        QTRY_COMPARE(m_session->state(), UnitSession::State::Closed);
        // Exactly one lost, and after it the session refuses requests.
        QCOMPARE(m_recorder->events.events.count(QStringLiteral("lost")), 1);
        QCOMPARE(m_session->apply(voltage(1.0)), UnitSession::Applied::Refused);
    }

    // The last pass of a loop that hands the unit over is never shown as a reading.
    void noSampleArrivesAfterTheHandOver()
    {
        QVERIFY(openUnit());
        m_smu->smu1().setEnabled(true);
        QVERIFY(m_session->startLoop());
        QTRY_VERIFY(m_recorder->saw(QStringLiteral("data")));
        int afterHandOver = 0;
        // Counts samples delivered while the state is no longer Measuring; the context object this
        // ends the connection with the test object.
        connect(m_session.get(), &UnitSession::data_signal, this, [this, &afterHandOver] {
            if (m_session->state() != UnitSession::State::Measuring) {
                ++afterHandOver;
            }
        });
        const util::WorkerSignals* reports =
            m_session->startTask({[](const auto&, util::WorkerSignals&) { return QVariant(); }, {}});
        QVERIFY(reports != nullptr);
        QSignalSpy finished(reports, &util::WorkerSignals::finished);
        QVERIFY(finished.wait(5000));
        QTRY_COMPARE(m_session->state(), UnitSession::State::Idle);
        // No sample was delivered after the session left Measuring.
        QCOMPARE(afterHandOver, 0);
    }
};

// A main with no GUI: the session's signals are delivered by QCoreApplication's event loop while
// the QTRY and spy waits run it.
QTEST_GUILESS_MAIN(TestUnitSession)
#include "test_unit_session.moc"
