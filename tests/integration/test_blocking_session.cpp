// The unit session's blocking face, as the command line and Python drive it, against the
// simulated unit: calls that wait for their outcome, the loop's reports in a queue, a sweep
// that keeps what it measured whatever ends it, and a close that switches every channel off.
#include "models/BlockingSession.h"
#include "models/SweepJob.h"
#include "support/SimProcess.h"
#include "util/Failures.h"
#include "util/SessionFailures.h"

#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

using models::BlockingSession;
using models::LoopEvent;

namespace {

const QString unitAddress = QStringLiteral("127.0.0.160");

// Builds a sweep of `points` voltages from 0 V in 0.1 V steps, with the end at 0.1 × (points − 1):
// sweepOf(20) runs from 0.0 to 1.9 V, and sweepOf(200, 0.02) runs to 19.9 V with a settle time of
// 0.02 at each point.
models::IVCurveSettings sweepOf(int points, double settle = 0.0)
{
    models::IVCurveSettings settings;
    settings.start_voltage = 0.0;
    settings.end_voltage = 0.1 * (points - 1);
    settings.step_voltage = 0.1;
    settings.settle_time = settle;
    settings.osr = 1;
    return settings;
}

// Goes through query, so the call waits for the exchange before it returns; the true it returns is
// the lambda's own result.
bool switchSmu1On(BlockingSession& session)
{
    return session.query<bool>([](models::KelvraSMU& unit) {
        unit.smu1().setEnabled(true);
        return true;
    });
}

}  // namespace

class TestBlockingSession : public QObject {
    Q_OBJECT

private:
    // Each test gets a new simulator here, and cleanup drops it, so no command log carries over
    // from one test to the next.
    std::unique_ptr<SimProcess> m_sim;

    bool startUnit(const QStringList& options = {})
    {
        // Every unit starts with "--no-noise", followed by whatever options the test adds.
        m_sim = std::make_unique<SimProcess>(unitAddress, QStringList{QStringLiteral("--no-noise")} + options);
        return m_sim->start();
    }

private slots:
    // Drops the simulator after each test, so the next startUnit creates a fresh one at the same
    // address.
    void cleanup() { m_sim.reset(); }

    // What a script does most: open, read, set, measure once, close with everything off.
    void callsWaitForTheirOutcomeAndCloseSwitchesOff()
    {
        QVERIFY(startUnit());
        BlockingSession session;
        const models::SmuProperties properties = session.open(unitAddress);
        QCOMPARE(properties.board_type, QStringLiteral("full"));
        // Cleared after opening, so lastCommands below sees only the exchanges this test makes.
        m_sim->clearCommandLog();
        session.apply({QStringLiteral("smu1.voltage"), [&session] { session.unit()->smu1().setVoltage(1.5); }});
        QVERIFY(switchSmu1On(session));
        const models::SmuChannelData reading =
            session.query<models::SmuChannelData>([](models::KelvraSMU& unit) { return unit.smu1().measure(); });
        QVERIFY(reading.voltage > 1.4);
        const models::SwitchOffOutcome outcome = session.close();
        QVERIFY(outcome.succeeded());
        // The last switch-off can reach the simulator after close has returned, so the test waits
        // for it before it compares the last three commands.
        QVERIFY(m_sim->waitForCommand(QStringLiteral("vsense2 set enabled False")));
        QCOMPARE(m_sim->lastCommands(3),
                 (QStringList{"smu1 set enabled False", "vsense1 set enabled False", "vsense2 set enabled False"}));
        // Closed: refused with a clear message, nothing sent.
        QVERIFY_THROWS_EXCEPTION(util::BusyError, session.query<bool>([](models::KelvraSMU&) { return true; }));
    }

    // A stream's loop owns the unit: exchanges wait their turn as refusals, changes go to it.
    void theLoopReportsInOrderAndEndsForEveryReader()
    {
        QVERIFY(startUnit());
        BlockingSession session;
        session.open(unitAddress);
        QVERIFY(switchSmu1On(session));
        session.startMeasuring();
        // While the loop runs, a query is refused with BusyError, but apply is still accepted;
        // waitForCommand below shows the change reached the unit.
        QVERIFY_THROWS_EXCEPTION(util::BusyError, session.query<bool>([](models::KelvraSMU&) { return true; }));
        session.apply({QStringLiteral("smu1.voltage"), [&session] { session.unit()->smu1().setVoltage(0.7); }});
        int samples = 0;
        while (samples < 3) {
            const std::optional<LoopEvent> event = session.nextLoopEvent(std::chrono::seconds(5));
            QVERIFY(event);
            QCOMPARE(event->kind, LoopEvent::Kind::Sample);
            ++samples;
        }
        QVERIFY(m_sim->waitForCommand(QStringLiteral("smu1 set voltage 0.7")));
        // Two readers: each sample to one of them, the end to both.
        std::atomic<int> ends{0};
        // Each reader takes events until none comes within 10 s or it sees Ended. Samples may go
        // to either reader, but the count of two below requires the end to reach both.
        const auto reader = [&session, &ends] {
            while (true) {
                const std::optional<LoopEvent> event = session.nextLoopEvent(std::chrono::seconds(10));
                if (!event) {
                    return;
                }
                if (event->kind == LoopEvent::Kind::Ended) {
                    ++ends;
                    return;
                }
            }
        };
        std::thread first(reader);
        std::thread second(reader);
        // Both readers are already waiting, so the Ended event this stop produces must wake each
        // of them before the joins return.
        session.stopMeasuring(true);
        first.join();
        second.join();
        QCOMPARE(ends.load(), 2);
        QCOMPARE(session.state(), models::UnitSession::State::Idle);
        QCOMPARE(m_sim->lastCommands(3),
                 (QStringList{"smu1 set enabled False", "vsense1 set enabled False", "vsense2 set enabled False"}));
    }

    // Whatever ends a sweep, the points measured until then stay in the job.
    void aSweepKeepsItsPointsWhateverEndsIt_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("runs to its end") << "end";
        QTest::newRow("an interrupt") << "interrupt";
        QTest::newRow("requestStop from another thread") << "stop";
        QTest::newRow("the unit lost") << "lost";
        QTest::newRow("the progress callable throws") << "throw";
    }
    void aSweepKeepsItsPointsWhateverEndsIt()
    {
        QFETCH(QString, ending);
        QVERIFY(startUnit());
        BlockingSession session;
        session.open(unitAddress);
        // Only the "end" row gets a short 20-point sweep without settling, so it can finish. The
        // others get 200 points with a settle time, so stopping at the fifth point leaves
        // pointsMeasured() well under 200.
        const bool whole = ending == QLatin1String("end");
        models::SweepJob job(whole ? sweepOf(20) : sweepOf(200, 0.02));
        int seen = 0;
        // Records how many points the update holds. At the fifth it brings about the row's ending:
        // it stops the simulator, throws, or asks the session to stop.
        const auto progress = [&](const models::IVCurveUpdate& update) {
            seen = static_cast<int>(update.data.size());
            if (seen == 5 && ending == QLatin1String("lost")) {
                m_sim->stop();
            }
            if (seen == 5 && ending == QLatin1String("throw")) {
                throw std::runtime_error("the script's own failure");
            }
            if (seen == 5 && ending == QLatin1String("stop")) {
                // The thread is joined at once, so requestStop has been called from another thread
                // before progress returns.
                std::thread([&session] { session.requestStop(); }).join();
            }
        };
        // In the interrupt row, this predicate turns true once five points have been seen.
        const auto interrupted = [&] { return ending == QLatin1String("interrupt") && seen >= 5; };
        // The call must end in one of three ways: it returns the measured family (end, interrupt,
        // stop), it throws CommunicationError (lost), or it passes on the progress callable's
        // runtime_error (throw). Every row then checks the job itself.
        try {
            const models::IVCurveFamily family = session.sweep(job, progress, interrupted);
            QVERIFY(ending == QLatin1String("end") || ending == QLatin1String("interrupt") ||
                    ending == QLatin1String("stop"));
            QCOMPARE(family, job.measured());
        } catch (const util::CommunicationError&) {
            QCOMPARE(ending, QStringLiteral("lost"));
        } catch (const std::runtime_error&) {
            QCOMPARE(ending, QStringLiteral("throw"));
        }
        if (ending == QLatin1String("end")) {
            QVERIFY(job.complete());
            QCOMPARE(job.pointsMeasured(), 20);
        } else {
            QVERIFY(!job.complete());
            // At least five points, because every ending is triggered once the fifth point's
            // progress has been seen.
            QVERIFY2(job.pointsMeasured() >= 5, qPrintable(QString::number(job.pointsMeasured())));
            QVERIFY(job.pointsMeasured() < 200);
        }
        // A lost unit must leave the session Closed; every other ending leaves it Idle, after the
        // engine has sent smu1's switch-off.
        if (ending != QLatin1String("lost")) {
            // The engine's own switch-off, and the unit free again.
            QVERIFY(m_sim->commandLog().contains(QStringLiteral("smu1 set enabled False")));
            QCOMPARE(session.state(), models::UnitSession::State::Idle);
        } else {
            QCOMPARE(session.state(), models::UnitSession::State::Closed);
        }
    }
};

QTEST_GUILESS_MAIN(TestBlockingSession)
#include "test_blocking_session.moc"
