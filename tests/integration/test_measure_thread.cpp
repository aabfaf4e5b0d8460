/*
 * Integration tests for MeasureThread, the measuring loop that runs on a QThreadPool against a
 * model connected to a simulator. Each test starts the unit, switches channels on, clears the log,
 * and creates the task with a SignalRecorder subscribed to its seven signals. Many tests hook the
 * "data" event so that a request (setPause, disconnectSmu, resetSmu, stopThread, or stopping the
 * simulator) lands after a given pass. runToEnd then waits for "finished", and the test compares
 * the recorded events with the simulator's command log. cleanup drains the pool and releases
 * recorder and task before stopping the unit.
 */
#include "models/KelvraSMU.h"
#include "models/MeasureThread.h"
#include "support/SignalRecorder.h"
#include "support/SimProcess.h"
#include "support/SimulatedUnit.h"

#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <functional>
#include <memory>

using models::AllSmuData;
using models::MeasureThread;
using models::PendingCall;

namespace {

const QString unitAddress = QStringLiteral("127.0.0.51");

// The loop's signals as the front panel receives them: on this thread, by queued connection.
std::unique_ptr<SignalRecorder> recordLoop(const models::MeasureSignals* loopSignals)
{
    using models::MeasureSignals;
    auto recorder = std::make_unique<SignalRecorder>();
    recorder->record(loopSignals, &MeasureSignals::data_signal, QStringLiteral("data"));
    recorder->record(loopSignals, &MeasureSignals::com_error, QStringLiteral("com_error"));
    recorder->record(loopSignals, &MeasureSignals::error, QStringLiteral("error"));
    recorder->record(loopSignals, &MeasureSignals::limit_error, QStringLiteral("limit_error"));
    recorder->record(loopSignals, &MeasureSignals::disconnected, QStringLiteral("disconnected"));
    recorder->record(loopSignals, &MeasureSignals::reset, QStringLiteral("reset"));
    recorder->record(loopSignals, &MeasureSignals::finished, QStringLiteral("finished"));
    return recorder;
}

// Builds a PendingCall with its third field set to true, used for every request here that switches
// a channel off.
PendingCall switchOff(const QString& key, std::function<void()> operation)
{
    return PendingCall{key, std::move(operation), true};
}

}  // namespace

class TestMeasureThread : public QObject {
    Q_OBJECT

private:
    // A pool of the test's own, so waitForDone waits only for this task.
    QThreadPool m_pool;
    SimulatedUnit m_unit;
    std::shared_ptr<MeasureThread> m_task;
    std::unique_ptr<SignalRecorder> m_recorder;

    // Returns false if the simulator does not start; the model's reset wait is only set once a
    // model exists.
    bool startUnit(const QStringList& extra = {})
    {
        const QStringList arguments{QStringLiteral("--no-noise"), QStringLiteral("--reset-time"),
                                    QStringLiteral("100")};
        if (!m_unit.start(unitAddress, arguments + extra)) {
            return false;
        }
        m_unit.smu->setResetWait(std::chrono::milliseconds(150));
        return true;
    }

    QList<AllSmuData> samples() const { return m_recorder->values<AllSmuData>(QStringLiteral("data")); }
    // Communication failures and other failures, each kind in the order they came.
    QList<util::ErrorInfo> errors() const
    {
        return m_recorder->values<util::ErrorInfo>(QStringLiteral("com_error")) +
               m_recorder->values<util::ErrorInfo>(QStringLiteral("error"));
    }

    // Switches channels on before the loop, as the front panel does, then forgets those
    // commands, once the last has arrived, so that the log holds only what the loop sent.
    [[nodiscard]] bool switchOn(const QStringList& channels)
    {
        for (const QString& channel : channels) {
            const int n = channel.back().digitValue();
            if (channel.startsWith(QLatin1String("smu"))) {
                m_unit.smu->getSmuChannel(n)->setEnabled(true);
            } else {
                m_unit.smu->getVsenseChannel(n)->setEnabled(true);
            }
        }
        return m_unit.sim->clearCommandLogAfter(channels.constLast() + QStringLiteral(" set enabled True"));
    }

    void createTask()
    {
        // The recorder subscribes before the task starts, so the first signal is never missed.
        m_task = std::make_shared<MeasureThread>(m_unit.smu);
        m_recorder = recordLoop(m_task->signalsObject());
    }

    // Returns false if "finished" does not arrive within 15 s. processEvents delivers queued
    // signals still pending after the pool drains, so the recorder's lists are complete.
    bool runToEnd()
    {
        MeasureThread::start(m_pool, m_task);
        const bool ended = QTest::qWaitFor([this] { return m_recorder->finished(); }, 15000);
        m_pool.waitForDone();
        QCoreApplication::processEvents();
        return ended;
    }

private slots:
    void cleanup()
    {
        // The pool is drained first so the task no longer runs when recorder, task and unit are
        // released, in that order.
        m_pool.waitForDone();
        m_recorder.reset();
        m_task.reset();
        m_unit.stop();
    }

    // With a 0.001 current limit at 1.0 V, the first pass reads the error, switches smu1 off and
    // never sends "measure". It still emits one sample, with zeros for smu1, and limit_error
    // carries the value 1.
    void limitTripOnTheFirstPassSwitchesTheChannelOff()
    {
        QVERIFY(startUnit({QStringLiteral("--load-smu1"), QStringLiteral("resistor:10")}));
        m_unit.smu->smu1().setCurrentLimit(0.001);
        m_unit.smu->smu1().setVoltage(1.0);
        QVERIFY(switchOn({QStringLiteral("smu1")}));
        createTask();
        QVERIFY(runToEnd());

        QVERIFY(m_unit.sim->waitForCommandCount(2));
        QCOMPARE(m_unit.sim->commandLog(), (QStringList{"smu1 get error", "smu1 set enabled False"}));
        QCOMPARE(m_recorder->events, (QStringList{"limit_error", "data", "finished"}));
        QCOMPARE(m_recorder->values<int>(QStringLiteral("limit_error")), QList<int>{1});
        QCOMPARE(samples().first().smu1, (models::SmuChannelData{0.0, 0.0}));
        QVERIFY(!m_unit.smu->smu1().enabled());
    }

    // At the first sample both channels are queued to switch off. The next pass carries them out
    // in the order asked, still emits its sample with zeros for both, and then the loop finishes,
    // having no channel left on.
    void thePassThatSwitchesTheLastChannelOffStillEmitsItsSample()
    {
        QVERIFY(startUnit());
        QVERIFY(switchOn({QStringLiteral("smu1"), QStringLiteral("vsense1")}));
        createTask();
        m_recorder->onEach(QStringLiteral("data"), [this](qsizetype count) {
            if (count == 1) {
                QVERIFY(m_task->setPause(switchOff("smu1.enabled", [this] { m_unit.smu->smu1().setEnabled(false); })));
                QVERIFY(m_task->setPause(
                    switchOff("vsense1.enabled", [this] { m_unit.smu->vsense1().setEnabled(false); })));
            }
        });
        QVERIFY(runToEnd());

        QCOMPARE(m_recorder->outline(), (QStringList{"data", "finished"}));
        QVERIFY(samples().size() >= 2);
        const AllSmuData last = samples().last();
        QCOMPARE(last.smu1, (models::SmuChannelData{0.0, 0.0}));
        QCOMPARE(last.vs1, 0.0);
        QVERIFY(m_unit.sim->waitForCommand(QStringLiteral("vsense1 set enabled False")));
        const QStringList log = m_unit.sim->commandLog();
        QCOMPARE(log.mid(log.size() - 2), (QStringList{"smu1 set enabled False", "vsense1 set enabled False"}));
    }

    // Requests share a key per setting: a repeated "smu1.voltage" drops the earlier one, and the
    // new one runs after the range. A range change also sends a new "limiti" right after it.
    void settingsChangedWithinOnePassAreAllPerformedInOrder_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("voltage, then range")
            << QStringList{"voltage 0.5", "range 3"}
            << QStringList{"smu1 set voltage 0.5", "smu1 set range 3", "smu1 set limiti 0.00225"};
        QTest::newRow("a later voltage replaces the waiting one")
            << QStringList{"voltage 0.5", "range 3", "voltage 0.7"}
            << QStringList{"smu1 set range 3", "smu1 set limiti 0.00225", "smu1 set voltage 0.7"};
    }

    void settingsChangedWithinOnePassAreAllPerformedInOrder()
    {
        QFETCH(QStringList, changes);
        QFETCH(QStringList, expected);
        QVERIFY(startUnit());
        QVERIFY(switchOn({QStringLiteral("smu1")}));
        createTask();
        // Asked for before the loop runs: all of them wait for the same (first) pass.
        for (const QString& change : changes) {
            const QString setting = change.section(QLatin1Char(' '), 0, 0);
            // section(1) takes everything after the first space, so "voltage 0.7" gives 0.7.
            const double value = change.section(QLatin1Char(' '), 1).toDouble();
            if (setting == QLatin1String("voltage")) {
                QVERIFY(m_task->setPause({"smu1.voltage", [this, value] { m_unit.smu->smu1().setVoltage(value); }}));
            } else {
                const int range = static_cast<int>(value);
                QVERIFY(m_task->setPause({"smu1.i_range", [this, range] { m_unit.smu->smu1().setIRange(range); }}));
            }
        }
        m_recorder->onEach(QStringLiteral("data"), [this](qsizetype count) {
            if (count == 1) {
                // Stopping at the first sample keeps the log to one pass after the settings.
                m_task->stopThread();
            }
        });
        QVERIFY(runToEnd());

        // The pass's own commands follow every queued setting.
        expected << QStringLiteral("smu1 get error") << QStringLiteral("smu1 measure");
        QCOMPARE(m_unit.sim->commandLog().mid(0, expected.size()), expected);
        const double voltage = changes.contains(QStringLiteral("voltage 0.7")) ? 0.7 : 0.5;
        QVERIFY(qAbs(samples().first().smu1.voltage - voltage) < 1e-6);
    }

    // The pass under way finishes with "vsense2 measure"; then all three channels are switched
    // off, vsense1 included although it was never on, before "disconnected" and "finished".
    void disconnectWhileMeasuringFinishesThePassThenSwitchesAllOff()
    {
        QVERIFY(startUnit());
        QVERIFY(switchOn({QStringLiteral("smu1"), QStringLiteral("vsense2")}));
        createTask();
        m_recorder->onEach(QStringLiteral("data"), [this](qsizetype count) {
            if (count == 1) {
                QVERIFY(m_task->disconnectSmu());
            }
        });
        QVERIFY(runToEnd());

        QCOMPARE(m_recorder->outline(), (QStringList{"data", "disconnected", "finished"}));
        QVERIFY(m_unit.sim->waitForCommand(QStringLiteral("vsense2 set enabled False")));
        const QStringList log = m_unit.sim->commandLog();
        const QStringList tail{"vsense2 measure", "smu1 set enabled False", "vsense1 set enabled False",
                               "vsense2 set enabled False"};
        QCOMPARE(log.mid(log.size() - tail.size()), tail);
        QVERIFY(!m_unit.smu->smu1().enabled() && !m_unit.smu->vsense2().enabled());
    }

    // Reset switches all three channels off before sending "reset".
    void resetWhileMeasuringSwitchesOffThenResets()
    {
        QVERIFY(startUnit());
        QVERIFY(switchOn({QStringLiteral("smu1")}));
        createTask();
        m_recorder->onEach(QStringLiteral("data"), [this](qsizetype count) {
            if (count == 1) {
                QVERIFY(m_task->resetSmu());
            }
        });
        QVERIFY(runToEnd());

        QCOMPARE(m_recorder->outline(), (QStringList{"data", "reset", "finished"}));
        QVERIFY(m_unit.sim->waitForCommand(QStringLiteral("reset")));
        const QStringList log = m_unit.sim->commandLog();
        const QStringList tail{"smu1 measure", "smu1 set enabled False", "vsense1 set enabled False",
                               "vsense2 set enabled False", "reset"};
        QCOMPARE(log.mid(log.size() - tail.size()), tail);
    }

    // With requests queued before the loop starts, no pass runs and no sample is emitted. With
    // both requests, vsense1 and vsense2 get two switch-offs each and smu1 only one.
    void oneOffTasksMakeNoPass_data()
    {
        QTest::addColumn<bool>("disconnect");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("commands");

        QTest::newRow("reset alone") << false << QStringList{"reset", "finished"}
                                     << QStringList{"smu1 set enabled False", "vsense1 set enabled False",
                                                    "vsense2 set enabled False", "reset"};
        // Disconnect first; the reset's own switch-off then finds the SMU channel off.
        QTest::newRow("disconnect and reset")
            << true << QStringList{"disconnected", "reset", "finished"}
            << QStringList{"smu1 set enabled False",    "vsense1 set enabled False", "vsense2 set enabled False",
                           "vsense1 set enabled False", "vsense2 set enabled False", "reset"};
    }

    void oneOffTasksMakeNoPass()
    {
        QFETCH(bool, disconnect);
        QFETCH(QStringList, events);
        QFETCH(QStringList, commands);
        QVERIFY(startUnit());
        QVERIFY(switchOn({QStringLiteral("smu1")}));
        createTask();
        if (disconnect) {
            QVERIFY(m_task->disconnectSmu());
        }
        QVERIFY(m_task->resetSmu());
        QVERIFY(runToEnd());

        QCOMPARE(m_recorder->events, events);
        QVERIFY(m_unit.sim->waitForCommandCount(commands.size()));
        QCOMPARE(m_unit.sim->commandLog(), commands);
    }

    // 10 + 3 = 13 answered commands: ten for setup, then "smu1 get error", "smu1 measure" and
    // "smu2 get error".
    void aFailureInMidPassEndsTheLoopWithoutASample()
    {
        // Ten commands open the unit and switch on four channels; the pass's fourth, "smu2
        // measure", is the first the unit leaves unanswered.
        QVERIFY(startUnit({QStringLiteral("--drop-after"), QStringLiteral("13")}));
        QVERIFY(switchOn(
            {QStringLiteral("smu1"), QStringLiteral("smu2"), QStringLiteral("vsense1"), QStringLiteral("vsense2")}));
        createTask();
        QVERIFY(runToEnd());

        // No sample is emitted for the broken pass; only the failure and "finished" are.
        QCOMPARE(m_recorder->events, (QStringList{"com_error", "finished"}));
        QCOMPARE(errors().first().title, QStringLiteral("ConnectionError"));
        QCOMPARE(errors().first().message, QStringLiteral("Error measuring smu2: measure returned no values."));
        // Then one switch-off attempt, which stops at the first command that finds the unit gone.
        QVERIFY(m_unit.sim->waitForCommandCount(5));
        QCOMPARE(m_unit.sim->commandLog().mid(0, 5), (QStringList{"smu1 get error", "smu1 measure", "smu2 get error",
                                                                  "smu2 measure", "smu1 set enabled False"}));
    }

    void aUnitThatDisappearsEndsTheLoop()
    {
        QVERIFY(startUnit());
        QVERIFY(switchOn(
            {QStringLiteral("smu1"), QStringLiteral("smu2"), QStringLiteral("vsense1"), QStringLiteral("vsense2")}));
        createTask();
        m_recorder->onEach(QStringLiteral("data"), [this](qsizetype count) {
            if (count == 2) {
                m_unit.sim->stop();
            }
        });
        QVERIFY(runToEnd());

        QCOMPARE(m_recorder->outline(), (QStringList{"data", "com_error", "finished"}));
        QCOMPARE(errors().first().title, QStringLiteral("ConnectionError"));
    }

    // Assigning a new SimProcess replaces the old simulator at the same address, so the model's
    // later commands reach the junk-replying one.
    void aJunkReplyIsACommunicationFailure()
    {
        QVERIFY(startUnit());
        m_unit.smu->smu1().setEnabled(true);
        // The same unit, now answering bytes that are not text.
        m_unit.sim = std::make_unique<SimProcess>(unitAddress, QStringList{QStringLiteral("--junk")});
        QVERIFY(m_unit.sim->start());
        createTask();
        QVERIFY(runToEnd());

        QCOMPARE(m_recorder->events, (QStringList{"com_error", "finished"}));
        QCOMPARE(errors().first().title, QStringLiteral("ReplyEncodingError"));
        // The unit still takes commands: every output is switched off once.
        QCOMPARE(m_unit.sim->commandLog().constFirst(), QStringLiteral("smu1 get error"));
        QVERIFY(m_unit.sim->waitForCommand(QStringLiteral("smu1 set enabled False")));
    }

    // Range 7 is refused as a BadArgument before anything is sent; the loop reports it and goes on
    // measuring until stopThread at the second sample.
    void aSettingTheUnitCannotTakeIsReportedAndTheLoopGoesOn()
    {
        QVERIFY(startUnit());
        QVERIFY(switchOn({QStringLiteral("smu1")}));
        createTask();
        QVERIFY(m_task->setPause({"smu1.i_range", [this] { m_unit.smu->smu1().setIRange(7); }}));
        m_recorder->onEach(QStringLiteral("data"), [this](qsizetype count) {
            if (count == 2) {
                m_task->stopThread();
            }
        });
        QVERIFY(runToEnd());

        QCOMPARE(m_recorder->outline(), (QStringList{"error", "data", "finished"}));
        QCOMPARE(errors().first().title, QStringLiteral("BadArgument"));
        // Refused before it was sent: the loop's own commands come first.
        QCOMPARE(m_unit.sim->commandLog().mid(0, 2), (QStringList{"smu1 get error", "smu1 measure"}));
    }

    // This test builds its own serial simulator and model at a separate address, replacing the
    // ones startUnit would make.
    void theLoopRunsOverASerialLinkToo()
    {
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        const QString link = directory.filePath(QStringLiteral("unit"));
        m_unit.sim = std::make_unique<SimProcess>(
            QStringLiteral("127.0.0.52"), QStringList{QStringLiteral("--serial"), link, QStringLiteral("--no-noise")});
        QVERIFY(m_unit.sim->start());
        // The model opens the link's target, which is what makes connection().isSerial() hold.
        m_unit.smu = std::make_shared<models::KelvraSMU>(QFileInfo(link).symLinkTarget());
        QVERIFY(m_unit.smu->connection().isSerial());
        m_unit.smu->smu1().setVoltage(0.5);
        m_unit.smu->smu1().setEnabled(true);
        // A write ends before the paced line has carried it to the unit.
        QTRY_VERIFY(m_unit.sim->commandLog().contains(QStringLiteral("smu1 set enabled True")));
        m_unit.sim->clearCommandLog();
        createTask();
        m_recorder->onEach(QStringLiteral("data"), [this](qsizetype count) {
            if (count == 2) {
                m_task->disconnectSmu();
            }
        });
        QVERIFY(runToEnd());

        QCOMPARE(m_recorder->outline(), (QStringList{"data", "disconnected", "finished"}));
        QVERIFY(qAbs(samples().first().smu1.current - 0.0005) < 1e-9);
        QCOMPARE(m_unit.sim->commandLog().mid(0, 2), (QStringList{"smu1 get error", "smu1 measure"}));
        const auto lastThree = [this] {
            const QStringList log = m_unit.sim->commandLog();
            return log.mid(log.size() - 3);
        };
        // The switch-offs may still be on the paced line after "finished", so the tail is polled
        // until they arrive.
        QTRY_COMPARE(lastThree(),
                     (QStringList{"smu1 set enabled False", "vsense1 set enabled False", "vsense2 set enabled False"}));
    }

    // Once the loop has ended, every request returns false and sends nothing; the log holds only
    // the switch-off queued before the run.
    void aLoopThatHasEndedTakesNoMoreRequests()
    {
        QVERIFY(startUnit());
        QVERIFY(switchOn({QStringLiteral("smu1")}));
        createTask();
        QVERIFY(m_task->setPause(switchOff("smu1.enabled", [this] { m_unit.smu->smu1().setEnabled(false); })));
        QVERIFY(runToEnd());
        QCOMPARE(m_recorder->events, (QStringList{"data", "finished"}));

        // The caller learns that it must act itself.
        QVERIFY(!m_task->setPause({"smu1.voltage", [this] { m_unit.smu->smu1().setVoltage(1.0); }}));
        QVERIFY(!m_task->disconnectSmu());
        QVERIFY(!m_task->resetSmu());
        QVERIFY(!m_task->stopThread());
        QVERIFY(m_unit.sim->waitForCommandCount(1));
        QCOMPARE(m_unit.sim->commandLog(), QStringList{"smu1 set enabled False"});
    }
};

QTEST_GUILESS_MAIN(TestMeasureThread)
#include "test_measure_thread.moc"
