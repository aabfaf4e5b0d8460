#include "models/KelvraSMU.h"
#include "models/MeasureThread.h"
#include "support/SimProcess.h"
#include "support/TestHelpers.h"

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

// Receives a loop's signals on this thread, as the front panel does: by queued connection.
class LoopRecorder : public QObject {
public:
    explicit LoopRecorder(const models::MeasureSignals* loopSignals)
    {
        using models::MeasureSignals;
        connect(loopSignals, &MeasureSignals::data_signal, this, [this](const AllSmuData& sample) {
            events << QStringLiteral("data");
            samples << sample;
            if (onData) {
                onData(samples.size());
            }
        });
        connect(loopSignals, &MeasureSignals::com_error, this, [this](const util::ErrorInfo& info) {
            events << QStringLiteral("com_error");
            errors << info;
        });
        connect(loopSignals, &MeasureSignals::error, this, [this](const util::ErrorInfo& info) {
            events << QStringLiteral("error");
            errors << info;
        });
        connect(loopSignals, &MeasureSignals::limit_error, this,
                [this](int channel) { events << QStringLiteral("limit_error %1").arg(channel); });
        connect(loopSignals, &MeasureSignals::disconnected, this, [this] { events << QStringLiteral("disconnected"); });
        connect(loopSignals, &MeasureSignals::reset, this, [this] { events << QStringLiteral("reset"); });
        connect(loopSignals, &MeasureSignals::finished, this, [this] { events << QStringLiteral("finished"); });
    }

    bool finished() const { return events.contains(QStringLiteral("finished")); }
    // The events without the run of samples in the middle: "data" once for any number.
    QStringList outline() const { return testhelpers::outline(events); }

    QStringList events;
    QList<AllSmuData> samples;
    QList<util::ErrorInfo> errors;
    std::function<void(qsizetype)> onData;
};

PendingCall switchOff(const QString& key, std::function<void()> operation)
{
    return PendingCall{key, std::move(operation), true};
}

}  // namespace

class TestMeasureThread : public QObject {
    Q_OBJECT

private:
    QThreadPool m_pool;
    std::unique_ptr<SimProcess> m_sim;
    std::shared_ptr<models::KelvraSMU> m_smu;
    std::shared_ptr<MeasureThread> m_task;
    std::unique_ptr<LoopRecorder> m_recorder;

    bool startUnit(const QStringList& extra = {})
    {
        m_sim = std::make_unique<SimProcess>(
            unitAddress,
            QStringList{QStringLiteral("--no-noise"), QStringLiteral("--reset-time"), QStringLiteral("100")} + extra);
        if (!m_sim->start()) {
            return false;
        }
        m_smu = std::make_shared<models::KelvraSMU>(unitAddress);
        m_smu->setResetWait(std::chrono::milliseconds(150));
        return true;
    }

    // Switches channels on before the loop, as the front panel does, then forgets those
    // commands so that the log holds only what the loop sent.
    void switchOn(const QStringList& channels)
    {
        for (const QString& channel : channels) {
            const int n = channel.back().digitValue();
            if (channel.startsWith(QLatin1String("smu"))) {
                m_smu->getSmuChannel(n)->setEnabled(true);
            } else {
                m_smu->getVsenseChannel(n)->setEnabled(true);
            }
        }
        m_sim->clearCommandLog();
    }

    void createTask()
    {
        m_task = std::make_shared<MeasureThread>(m_smu);
        m_recorder = std::make_unique<LoopRecorder>(m_task->signalsObject());
    }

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
        m_pool.waitForDone();
        m_recorder.reset();
        m_task.reset();
        m_smu.reset();
        m_sim.reset();
    }

    void limitTripOnTheFirstPassSwitchesTheChannelOff()
    {
        QVERIFY(startUnit({QStringLiteral("--load-smu1"), QStringLiteral("resistor:10")}));
        m_smu->smu1().setCurrentLimit(0.001);
        m_smu->smu1().setVoltage(1.0);
        switchOn({QStringLiteral("smu1")});
        createTask();
        QVERIFY(runToEnd());

        QCOMPARE(m_sim->commandLog(), (QStringList{"smu1 get error", "smu1 set enabled False"}));
        QCOMPARE(m_recorder->events, (QStringList{"limit_error 1", "data", "finished"}));
        QCOMPARE(m_recorder->samples.first().smu1, (models::SmuChannelData{0.0, 0.0}));
        QVERIFY(!m_smu->smu1().enabled());
    }

    void thePassThatSwitchesTheLastChannelOffStillEmitsItsSample()
    {
        QVERIFY(startUnit());
        switchOn({QStringLiteral("smu1"), QStringLiteral("vsense1")});
        createTask();
        m_recorder->onData = [this](qsizetype count) {
            if (count == 1) {
                QVERIFY(m_task->setPause(switchOff("smu1.enabled", [this] { m_smu->smu1().setEnabled(false); })));
                QVERIFY(m_task->setPause(switchOff("vsense1.enabled", [this] { m_smu->vsense1().setEnabled(false); })));
            }
        };
        QVERIFY(runToEnd());

        QCOMPARE(m_recorder->outline(), (QStringList{"data", "finished"}));
        QVERIFY(m_recorder->samples.size() >= 2);
        const AllSmuData last = m_recorder->samples.last();
        QCOMPARE(last.smu1, (models::SmuChannelData{0.0, 0.0}));
        QCOMPARE(last.vs1, 0.0);
        const QStringList log = m_sim->commandLog();
        QCOMPARE(log.mid(log.size() - 2), (QStringList{"smu1 set enabled False", "vsense1 set enabled False"}));
    }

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
        switchOn({QStringLiteral("smu1")});
        createTask();
        // Asked for before the loop runs: all of them wait for the same (first) pass.
        for (const QString& change : changes) {
            const QString setting = change.section(QLatin1Char(' '), 0, 0);
            const double value = change.section(QLatin1Char(' '), 1).toDouble();
            if (setting == QLatin1String("voltage")) {
                QVERIFY(m_task->setPause({"smu1.voltage", [this, value] { m_smu->smu1().setVoltage(value); }}));
            } else {
                const int range = static_cast<int>(value);
                QVERIFY(m_task->setPause({"smu1.i_range", [this, range] { m_smu->smu1().setIRange(range); }}));
            }
        }
        m_recorder->onData = [this](qsizetype count) {
            if (count == 1) {
                m_task->stopThread();
            }
        };
        QVERIFY(runToEnd());

        expected << QStringLiteral("smu1 get error") << QStringLiteral("smu1 measure");
        QCOMPARE(m_sim->commandLog().mid(0, expected.size()), expected);
        const double voltage = changes.contains(QStringLiteral("voltage 0.7")) ? 0.7 : 0.5;
        QVERIFY(qAbs(m_recorder->samples.first().smu1.voltage - voltage) < 1e-6);
    }

    void disconnectWhileMeasuringFinishesThePassThenSwitchesAllOff()
    {
        QVERIFY(startUnit());
        switchOn({QStringLiteral("smu1"), QStringLiteral("vsense2")});
        createTask();
        m_recorder->onData = [this](qsizetype count) {
            if (count == 1) {
                QVERIFY(m_task->disconnectSmu());
            }
        };
        QVERIFY(runToEnd());

        QCOMPARE(m_recorder->outline(), (QStringList{"data", "disconnected", "finished"}));
        const QStringList log = m_sim->commandLog();
        const QStringList tail{"vsense2 measure", "smu1 set enabled False", "vsense1 set enabled False",
                               "vsense2 set enabled False"};
        QCOMPARE(log.mid(log.size() - tail.size()), tail);
        QVERIFY(!m_smu->smu1().enabled() && !m_smu->vsense2().enabled());
    }

    void resetWhileMeasuringSwitchesOffThenResets()
    {
        QVERIFY(startUnit());
        switchOn({QStringLiteral("smu1")});
        createTask();
        m_recorder->onData = [this](qsizetype count) {
            if (count == 1) {
                QVERIFY(m_task->resetSmu());
            }
        };
        QVERIFY(runToEnd());

        QCOMPARE(m_recorder->outline(), (QStringList{"data", "reset", "finished"}));
        const QStringList log = m_sim->commandLog();
        const QStringList tail{"smu1 measure", "smu1 set enabled False", "vsense1 set enabled False",
                               "vsense2 set enabled False", "reset"};
        QCOMPARE(log.mid(log.size() - tail.size()), tail);
    }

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
        switchOn({QStringLiteral("smu1")});
        createTask();
        if (disconnect) {
            QVERIFY(m_task->disconnectSmu());
        }
        QVERIFY(m_task->resetSmu());
        QVERIFY(runToEnd());

        QCOMPARE(m_recorder->events, events);
        QCOMPARE(m_sim->commandLog(), commands);
    }

    void aFailureInMidPassEndsTheLoopWithoutASample()
    {
        // Ten commands open the unit and switch on four channels; the pass's fourth, "smu2
        // measure", is the first the unit leaves unanswered.
        QVERIFY(startUnit({QStringLiteral("--drop-after"), QStringLiteral("13")}));
        switchOn(
            {QStringLiteral("smu1"), QStringLiteral("smu2"), QStringLiteral("vsense1"), QStringLiteral("vsense2")});
        createTask();
        QVERIFY(runToEnd());

        QCOMPARE(m_recorder->events, (QStringList{"com_error", "finished"}));
        QCOMPARE(m_recorder->errors.first().title, QStringLiteral("ConnectionError"));
        QCOMPARE(m_recorder->errors.first().message,
                 QStringLiteral("Error measuring smu2: measure returned no values."));
        QCOMPARE(m_sim->commandLog(),
                 (QStringList{"smu1 get error", "smu1 measure", "smu2 get error", "smu2 measure"}));
    }

    void aUnitThatDisappearsEndsTheLoop()
    {
        QVERIFY(startUnit());
        switchOn(
            {QStringLiteral("smu1"), QStringLiteral("smu2"), QStringLiteral("vsense1"), QStringLiteral("vsense2")});
        createTask();
        m_recorder->onData = [this](qsizetype count) {
            if (count == 2) {
                m_sim->stop();
            }
        };
        QVERIFY(runToEnd());

        QCOMPARE(m_recorder->outline(), (QStringList{"data", "com_error", "finished"}));
        QCOMPARE(m_recorder->errors.first().title, QStringLiteral("ConnectionError"));
    }

    void aJunkReplyIsACommunicationFailure()
    {
        QVERIFY(startUnit());
        m_smu->smu1().setEnabled(true);
        // The same unit, now answering bytes that are not text.
        m_sim = std::make_unique<SimProcess>(unitAddress, QStringList{QStringLiteral("--junk")});
        QVERIFY(m_sim->start());
        createTask();
        QVERIFY(runToEnd());

        QCOMPARE(m_recorder->events, (QStringList{"com_error", "finished"}));
        QCOMPARE(m_recorder->errors.first().title, QStringLiteral("EncodingError"));
        QCOMPARE(m_sim->commandLog(), QStringList{"smu1 get error"});
    }

    void aSettingTheUnitCannotTakeIsReportedAndTheLoopGoesOn()
    {
        QVERIFY(startUnit());
        switchOn({QStringLiteral("smu1")});
        createTask();
        QVERIFY(m_task->setPause({"smu1.i_range", [this] { m_smu->smu1().setIRange(7); }}));
        m_recorder->onData = [this](qsizetype count) {
            if (count == 2) {
                m_task->stopThread();
            }
        };
        QVERIFY(runToEnd());

        QCOMPARE(m_recorder->outline(), (QStringList{"error", "data", "finished"}));
        QCOMPARE(m_recorder->errors.first().title, QStringLiteral("BadArgument"));
        QCOMPARE(m_sim->commandLog().mid(0, 3), (QStringList{"smu1 set range 7", "smu1 get error", "smu1 measure"}));
    }

    void theLoopRunsOverASerialLinkToo()
    {
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        const QString link = directory.filePath(QStringLiteral("unit"));
        m_sim = std::make_unique<SimProcess>(
            QStringLiteral("127.0.0.52"), QStringList{QStringLiteral("--serial"), link, QStringLiteral("--no-noise")});
        QVERIFY(m_sim->start());
        m_smu = std::make_shared<models::KelvraSMU>(QFileInfo(link).symLinkTarget());
        QVERIFY(m_smu->connection().isSerial());
        m_smu->smu1().setVoltage(0.5);
        switchOn({QStringLiteral("smu1")});
        createTask();
        m_recorder->onData = [this](qsizetype count) {
            if (count == 2) {
                m_task->disconnectSmu();
            }
        };
        QVERIFY(runToEnd());

        QCOMPARE(m_recorder->outline(), (QStringList{"data", "disconnected", "finished"}));
        QVERIFY(qAbs(m_recorder->samples.first().smu1.current - 0.0005) < 1e-9);
        const QStringList log = m_sim->commandLog();
        QCOMPARE(log.mid(0, 2), (QStringList{"smu1 get error", "smu1 measure"}));
        QCOMPARE(log.mid(log.size() - 3),
                 (QStringList{"smu1 set enabled False", "vsense1 set enabled False", "vsense2 set enabled False"}));
    }

    void aLoopThatHasEndedTakesNoMoreRequests()
    {
        QVERIFY(startUnit());
        switchOn({QStringLiteral("smu1")});
        createTask();
        QVERIFY(m_task->setPause(switchOff("smu1.enabled", [this] { m_smu->smu1().setEnabled(false); })));
        QVERIFY(runToEnd());
        QCOMPARE(m_recorder->events, (QStringList{"data", "finished"}));

        // The caller learns that it must act itself.
        QVERIFY(!m_task->setPause({"smu1.voltage", [this] { m_smu->smu1().setVoltage(1.0); }}));
        QVERIFY(!m_task->disconnectSmu());
        QVERIFY(!m_task->resetSmu());
        QVERIFY(!m_task->stopThread());
        QCOMPARE(m_sim->commandLog(), QStringList{"smu1 set enabled False"});
    }
};

QTEST_GUILESS_MAIN(TestMeasureThread)
#include "test_measure_thread.moc"
