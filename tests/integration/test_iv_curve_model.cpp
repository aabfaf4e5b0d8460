/*
 * Integration tests for IVCurveModel's single sweeps and curve families against a SimulatedUnit.
 * Each test runs measureIV or measureFamily inside a util::Worker on a private QThreadPool,
 * records the worker's signals on the test thread through queued connections, and then checks the
 * emitted points, the result, any failure, and the exact commands the simulator received,
 * including the closing switch-off. The model's stop flag stays set until clearStop, so startSweep
 * and startFamily clear it before handing over a worker, while handOver alone leaves it as it is.
 * cleanup stops the model, drains the pool and stops the unit between tests.
 */
#include "models/IVCurveModel.h"
#include "models/KelvraSMU.h"
#include "support/SignalRecorder.h"
#include "support/SimulatedUnit.h"
#include "support/SweepSettings.h"
#include "util/Failures.h"
#include "util/Worker.h"

#include <QStringList>
#include <QTest>
#include <QThreadPool>

#include <functional>
#include <memory>

using models::IVCurveFamily;
using models::IVCurveMap;
using models::IVCurveModel;
using models::IVCurveSettings;
using models::IVCurveUpdate;

namespace {

// One loopback address serves every test, because cleanup stops the unit before the next test
// starts it again.
const QString unitAddress = QStringLiteral("127.0.0.53");

// A sweep worker's signals as the IV presenter receives them: on this thread, by queued
// connection.
std::unique_ptr<SignalRecorder> recordSweep(const util::WorkerSignals* workerSignals)
{
    using util::WorkerSignals;
    // The recorder is created on the test thread, so the worker's signals reach it by queued
    // connection; the names given here are the ones outline, events and values use.
    auto recorder = std::make_unique<SignalRecorder>();
    recorder->record(workerSignals, &WorkerSignals::data, QStringLiteral("data"));
    recorder->record(workerSignals, &WorkerSignals::result, QStringLiteral("result"));
    recorder->record(workerSignals, &WorkerSignals::comm_error, QStringLiteral("comm_error"));
    recorder->record(workerSignals, &WorkerSignals::error, QStringLiteral("error"));
    recorder->record(workerSignals, &WorkerSignals::finished, QStringLiteral("finished"));
    return recorder;
}

// The voltages the sweep set, from the log's "smuN set voltage" commands.
QStringList setVoltages(const QStringList& log, const QString& channel)
{
    // Keeps each voltage as the exact text sent, so the tests compare the float formatting too,
    // e.g. "0.30000000000000004".
    QStringList voltages;
    const QString prefix = channel + QStringLiteral(" set voltage ");
    for (const QString& command : log) {
        if (command.startsWith(prefix)) {
            voltages << command.mid(prefix.size());
        }
    }
    return voltages;
}

// A family of three curves on SMU 1, 0 to 0.5 V in one step, range 2: the other channel steps
// 0.5, 1.0, 1.5 V.
IVCurveSettings familySettings(bool record_secondary)
{
    // The primary sweep is 0 to 0.5 V in one step; the secondary runs from 0.5 to 1.5 V in steps
    // of 0.5, giving three curves at 0.5, 1.0 and 1.5 V.
    IVCurveSettings settings = sweepSettings(0.0, 0.5, 0.5);
    settings.step_secondary = true;
    settings.secondary_start = 0.5;
    settings.secondary_end = 1.5;
    settings.secondary_step = 0.5;
    settings.record_secondary = record_secondary;
    return settings;
}

// The commands of one curve of familySettings: two points, each followed by the other
// channel's reading when that is recorded.
QStringList familyCurve(bool record_secondary)
{
    // With the secondary recorded, every primary measure is followed by an SMU 2 measure, so a
    // curve is six commands instead of four.
    const QStringList extra = record_secondary ? QStringList{"smu2 measure"} : QStringList{};
    return QStringList{"smu1 set voltage 0.0", "smu1 measure"} + extra +
           QStringList{"smu1 set voltage 0.5", "smu1 measure"} + extra;
}

}  // namespace

class TestIVCurveModel : public QObject {
    Q_OBJECT

private:
    QThreadPool m_pool;
    SimulatedUnit m_unit;
    IVCurveModel m_model;
    std::unique_ptr<SignalRecorder> m_recorder;

    bool startUnit(const QStringList& extra = {})
    {
        // --no-noise is always passed, which lets the tests compare measured currents to tight
        // tolerances.
        return m_unit.start(unitAddress, QStringList{QStringLiteral("--no-noise")} + extra);
    }

    // The growing curve of every point, the sweep's result and its failure, as received.
    QList<IVCurveMap> emitted() const { return m_recorder->values<IVCurveMap>(QStringLiteral("data")); }
    // Returns the last result, or an empty map when the sweep sent none.
    IVCurveMap result() const
    {
        const QList<IVCurveMap> results = m_recorder->values<IVCurveMap>(QStringLiteral("result"));
        return results.isEmpty() ? IVCurveMap() : results.last();
    }
    // Communication failures and other errors are joined, so the last entry comes from "error"
    // when both kinds arrived; a default ErrorInfo stands for no failure.
    util::ErrorInfo error() const
    {
        const QList<util::ErrorInfo> errors = m_recorder->values<util::ErrorInfo>(QStringLiteral("comm_error")) +
                                              m_recorder->values<util::ErrorInfo>(QStringLiteral("error"));
        return errors.isEmpty() ? util::ErrorInfo() : errors.last();
    }

    // Starts the sweep as the IV presenter does: the stop cleared, then a pooled worker
    // around measureIV.
    void startSweep(const IVCurveSettings& settings)
    {
        m_model.clearStop();
        handOver(settings);
    }

    // Leaves the stop flag untouched, which lets a test set a stop before the worker runs. The
    // worker copies the SMU handle and the settings and calls back into m_model.
    void handOver(const IVCurveSettings& settings)
    {
        auto* worker = new util::Worker([this, smu = m_unit.smu, settings](util::WorkerSignals& workerSignals) {
            return QVariant::fromValue(m_model.measureIV(smu, settings, workerSignals));
        });
        // The recorder connects before the pool starts the worker; otherwise the first signals
        // could be sent before anyone listens.
        m_recorder = recordSweep(worker->signalsObject());
        m_pool.start(worker);
    }

    // The same for a family, as the IV presenter and the command line start one.
    void startFamily(const IVCurveSettings& settings)
    {
        m_model.clearStop();
        auto* worker = new util::Worker([this, smu = m_unit.smu, settings](util::WorkerSignals& workerSignals) {
            return QVariant::fromValue(m_model.measureFamily(smu, settings, workerSignals));
        });
        m_recorder = recordSweep(worker->signalsObject());
        m_pool.start(worker);
    }
    QList<IVCurveUpdate> updates() const { return m_recorder->values<IVCurveUpdate>(QStringLiteral("data")); }
    IVCurveFamily family() const
    {
        const QList<IVCurveFamily> results = m_recorder->values<IVCurveFamily>(QStringLiteral("result"));
        return results.isEmpty() ? IVCurveFamily() : results.last();
    }

    // Waits up to 20 s for "finished", then for the pool thread to return, then delivers any
    // queued signals still pending, so the recorder is complete before the checks.
    bool waitForEnd()
    {
        const bool ended = QTest::qWaitFor([this] { return m_recorder->finished(); }, 20000);
        m_pool.waitForDone();
        QCoreApplication::processEvents();
        return ended;
    }

    // The switch-off a sweep on SMU 1 ends with; its last command is also the mark the tests wait
    // for before reading the log.
    const QStringList closing{"smu1 set enabled False", "smu1 set voltage 0.0", "smu2 set voltage 0.0"};

private slots:
    // Runs after every test, even a failed one: the stop lets waitForDone return if a sweep is
    // still running.
    void cleanup()
    {
        m_model.stopMeasurement();
        m_pool.waitForDone();
        m_recorder.reset();
        m_unit.stop();
    }

    // 0 to 1 V in steps of 0.1 gives 11 points, each emitted as a copy one point longer than the
    // one before.
    void everyPointIsEmittedAsAGrowingCopy()
    {
        QVERIFY(startUnit());
        startSweep(sweepSettings(0.0, 1.0, 0.1));
        QVERIFY(waitForEnd());

        QCOMPARE(m_recorder->outline(), (QStringList{"data", "result", "finished"}));
        QCOMPARE(emitted().size(), 11);
        for (int i = 0; i < 11; ++i) {
            // Each emission kept the length it had when it was sent.
            QCOMPARE(emitted().at(i).size(), qsizetype{i + 1});
        }
        QCOMPARE(result(), emitted().last());
        QVERIFY(qAbs(result().voltage.last() - 1.0) < 1e-6);
        // 1 V at the last point gives 1 mA, one volt per kilohm.
        QVERIFY(qAbs(result().current.last() - 1.0 / 1000) < 1e-7);
        QVERIFY(m_unit.sim->waitForCommand(closing.constLast()));
        // Thirteen entries: the setup's 0.0, the 11 point voltages and the closing 0.0. The texts
        // match start plus i times step in double precision: 3 × 0.1 gives 0.30000000000000004 and
        // 6 × 0.1 gives 0.6000000000000001, while adding 0.1 six times would give
        // 0.5999999999999999.
        QCOMPARE(setVoltages(m_unit.sim->commandLog(), QStringLiteral("smu1")),
                 (QStringList{"0.0", "0.0", "0.1", "0.2", "0.30000000000000004", "0.4", "0.5", "0.6000000000000001",
                              "0.7000000000000001", "0.8", "0.9", "1.0", "0.0"}));
    }

    // Five setup commands, a set and a measure for each of the two points, then the closing.
    void fixedRangeSweepSendsExactlyTheseCommands()
    {
        QVERIFY(startUnit());
        startSweep(sweepSettings(0.0, 0.5, 0.5));
        QVERIFY(waitForEnd());

        // No secondary voltage: SMU 2 hears nothing before the closing switch-off.
        QVERIFY(m_unit.sim->waitForCommand(closing.constLast()));
        QCOMPARE(m_unit.sim->commandLog(),
                 (QStringList{"smu1 set range 2", "smu1 set limiti 0.0225", "smu1 set osr 3", "smu1 set voltage 0.0",
                              "smu1 set enabled True", "smu1 set voltage 0.0", "smu1 measure", "smu1 set voltage 0.5",
                              "smu1 measure"} +
                  closing));
    }

    // 0, 0.1, 0.2 forward and 0.2, 0.1, 0.0 back make six points; the setup's 0.0 and the closing
    // 0.0 bring the log to eight voltages.
    void hysteresisSweepsBackThroughTheSamePoints()
    {
        QVERIFY(startUnit());
        IVCurveSettings settings = sweepSettings(0.0, 0.2, 0.1);
        settings.hysteresis = true;
        startSweep(settings);
        QVERIFY(waitForEnd());

        QVERIFY(m_unit.sim->waitForCommand(closing.constLast()));
        QCOMPARE(setVoltages(m_unit.sim->commandLog(), QStringLiteral("smu1")),
                 (QStringList{"0.0", "0.0", "0.1", "0.2", "0.2", "0.1", "0.0", "0.0"}));
        QCOMPARE(result().size(), qsizetype{6});
        QCOMPARE(emitted().size(), 6);
        const QList<double> measured = result().voltage;
        // Index 2 lies above index 1 on the forward leg and index 4 below index 3 on the way back.
        QVERIFY(measured.at(2) > measured.at(1) && measured.at(4) < measured.at(3));
    }

    // A 0.3 s settle time gives the stop a window after the fourth voltage is set and before that
    // point is measured.
    void stopDuringTheSettleWaitAbandonsThatPoint()
    {
        QVERIFY(startUnit());
        IVCurveSettings settings = sweepSettings(0.0, 1.0, 0.1);
        settings.settle_time = 0.3;
        settings.hysteresis = true;
        startSweep(settings);
        // The fourth point's voltage is set: its settle wait is on.
        QVERIFY(QTest::qWaitFor(
            [this] {
                return m_unit.sim->commandLog().contains(QStringLiteral("smu1 set voltage 0.30000000000000004"));
            },
            10000));
        m_model.stopMeasurement();
        QVERIFY(waitForEnd());

        QCOMPARE(m_recorder->outline(), (QStringList{"data", "result", "finished"}));
        QCOMPARE(emitted().size(), 3);
        QCOMPARE(result().size(), qsizetype{3});
        QVERIFY(m_unit.sim->waitForCommand(closing.constLast()));
        const QStringList log = m_unit.sim->commandLog();
        const qsizetype fourth = log.indexOf(QStringLiteral("smu1 set voltage 0.30000000000000004"));
        // Nothing but the closing follows that voltage, so the abandoned point was never measured.
        QCOMPARE(log.mid(fourth + 1), closing);
    }

    // Replies come late, so the stop lands while the second measure exchange is still running.
    void stopDuringAMeasureExchangeKeepsThatPointUnemitted()
    {
        QVERIFY(startUnit({QStringLiteral("--late"), QStringLiteral("150")}));
        startSweep(sweepSettings(0.0, 0.4, 0.1));
        QVERIFY(QTest::qWaitFor([this] { return m_unit.sim->commandLog().count(QStringLiteral("smu1 measure")) == 2; },
                                10000));
        m_model.stopMeasurement();
        QVERIFY(waitForEnd());

        // The second point completed its exchange and joined the result, but was never emitted on
        // its own.
        QCOMPARE(result().size(), qsizetype{2});
        QCOMPARE(emitted().size(), 1);
        QVERIFY(m_unit.sim->waitForCommand(closing.constLast()));
        const QStringList log = m_unit.sim->commandLog();
        QCOMPARE(log.mid(log.lastIndexOf(QStringLiteral("smu1 measure")) + 1), closing);
    }

    // SMU 2 is swept here and SMU 1 holds -0.5 V on the same current range; only the swept channel
    // gets the oversampling command, and the swept channel is switched on first.
    void aSecondaryVoltageHoldsTheOtherChannel()
    {
        QVERIFY(startUnit());
        IVCurveSettings settings = sweepSettings(0.0, 0.1, 0.1);
        settings.voltage_source = 2;
        settings.current_range = 1;
        settings.osr = 5;
        settings.secondary_voltage = -0.5;
        startSweep(settings);
        QVERIFY(waitForEnd());

        // SMU 2 is swept here: its "set voltage 0.0" comes more than once, the closing's last.
        QTRY_COMPARE(m_unit.sim->lastCommands(4), (QStringList{"smu1 set enabled False", "smu1 set voltage 0.0",
                                                               "smu2 set enabled False", "smu2 set voltage 0.0"}));
        const QStringList log = m_unit.sim->commandLog();
        QCOMPARE(log.mid(0, 9),
                 (QStringList{"smu2 set range 1", "smu2 set limiti 0.225", "smu2 set osr 5", "smu2 set voltage 0.0",
                              "smu1 set range 1", "smu1 set limiti 0.225", "smu1 set voltage -0.5",
                              "smu2 set enabled True", "smu1 set enabled True"}));
    }

    void autorangeStartsOnRangeOneAndGoesOnFromWhereItStopped()
    {
        QVERIFY(startUnit());
        IVCurveSettings settings = sweepSettings(0.5, 1.0, 0.5);
        // Range 0 selects autoranging, which the final autoRange() check confirms was on.
        settings.current_range = 0;
        settings.osr = 5;
        startSweep(settings);
        QVERIFY(waitForEnd());

        // 1 kOhm: 0.5 mA fits range 3 after two steps down; 1 mA at the next point still does.
        QVERIFY(m_unit.sim->waitForCommand(closing.constLast()));
        QCOMPARE(
            m_unit.sim->commandLog(),
            (QStringList{"smu1 set range 1", "smu1 set limiti 0.225", "smu1 set osr 5", "smu1 set voltage 0.5",
                         "smu1 set enabled True", "smu1 oneshot 0.5", "smu1 get error", "smu1 set range 2",
                         "smu1 set limiti 0.0225", "smu1 oneshot 0.5", "smu1 set range 3", "smu1 set limiti 0.00225",
                         "smu1 oneshot 0.5", "smu1 measure", "smu1 oneshot 1.0", "smu1 get error", "smu1 measure"} +
             closing));
        QVERIFY(m_model.autoRange());
    }

    void aSweepThatFailsStillSwitchesTheChannelsOff()
    {
        // Eleven commands set the sweep up; the second point's measurement gets no reply.
        QVERIFY(startUnit({QStringLiteral("--drop-after"), QStringLiteral("14")}));
        startSweep(sweepSettings(0.0, 1.0, 0.1));
        QVERIFY(waitForEnd());

        // events is the full signal sequence, which holds exactly one "data": only the first point
        // was emitted.
        QCOMPARE(m_recorder->events, (QStringList{"data", "comm_error", "finished"}));
        QCOMPARE(error().message, QStringLiteral("Error measuring smu1: measure returned no values."));
        QVERIFY(m_unit.sim->waitForCommand(closing.constLast()));
        const QStringList log = m_unit.sim->commandLog();
        QCOMPARE(log.mid(log.size() - 4), QStringList{"smu1 measure"} + closing);
    }

    // 0 to 1 V in steps of 0.01 is 101 points, so the unit is stopped long before the sweep could
    // end.
    void aUnitThatDisappearsMidSweepIsACommunicationFailure()
    {
        QVERIFY(startUnit());
        startSweep(sweepSettings(0.0, 1.0, 0.01));
        // The unit is stopped when the second point is received, and the next exchange fails with
        // a connection error.
        m_recorder->onEach(QStringLiteral("data"), [this](qsizetype count) {
            if (count == 2) {
                m_unit.sim->stop();
            }
        });
        QVERIFY(waitForEnd());

        QCOMPARE(m_recorder->outline(), (QStringList{"data", "comm_error", "finished"}));
        QCOMPARE(error().title, QStringLiteral("ConnectionError"));
    }

    void badSettingsAreRefusedBeforeTheUnitHearsAnything_data()
    {
        QTest::addColumn<IVCurveSettings>("settings");

        QTest::newRow("zero step") << sweepSettings(0.0, 1.0, 0.0);
        // -10 to 10 V in steps of 1e-7 would be some 2 × 10^8 points.
        QTest::newRow("absurd step") << sweepSettings(-10.0, 10.0, 1e-7);
        IVCurveSettings negativeSettle = sweepSettings(0.0, 1.0, 0.1);
        negativeSettle.settle_time = -1.0;
        QTest::newRow("negative settle time") << negativeSettle;
        IVCurveSettings secondaryBeyondBounds = familySettings(false);
        secondaryBeyondBounds.secondary_end = 11.0;
        QTest::newRow("secondary end beyond the bounds") << secondaryBeyondBounds;
        IVCurveSettings zeroSecondaryStep = familySettings(true);
        zeroSecondaryStep.secondary_step = 0.0;
        QTest::newRow("zero secondary step") << zeroSecondaryStep;
        IVCurveSettings tooManyCurves = familySettings(false);
        tooManyCurves.secondary_start = -10.0;
        tooManyCurves.secondary_end = 10.0;
        tooManyCurves.secondary_step = 0.1;
        // -10 to 10 V in steps of 0.1 would make 201 curves.
        QTest::newRow("more curves than a legend can tell apart") << tooManyCurves;
    }

    void badSettingsAreRefusedBeforeTheUnitHearsAnything()
    {
        QFETCH(IVCurveSettings, settings);
        QVERIFY(startUnit());
        startFamily(settings);
        QVERIFY(waitForEnd());

        QCOMPARE(m_recorder->events, (QStringList{"error", "finished"}));
        QCOMPARE(error().title, QStringLiteral("BadArgument"));
        // Nothing at all, not even the closing switch-off, since nothing was switched on: a
        // command sent now is the first the unit hears.
        m_unit.smu->getVersions();
        // Waiting for one command makes sure the query has arrived before the log is compared.
        QVERIFY(m_unit.sim->waitForCommandCount(1));
        QCOMPARE(m_unit.sim->commandLog(), QStringList{"version"});
    }

    void aFamilyStepsTheOtherChannelBetweenSweeps_data()
    {
        QTest::addColumn<bool>("recordSecondary");
        QTest::newRow("without the secondary current") << false;
        QTest::newRow("with the secondary current") << true;
    }

    void aFamilyStepsTheOtherChannelBetweenSweeps()
    {
        QFETCH(bool, recordSecondary);
        // 25, 50 and 75 mA on SMU 2: inside range 1's band, so it never ranges.
        QVERIFY(startUnit({QStringLiteral("--load-smu2"), QStringLiteral("resistor:20")}));
        startFamily(familySettings(recordSecondary));
        QVERIFY(waitForEnd());

        // The osr command for SMU 2 appears only when its current is recorded.
        const QStringList setup =
            QStringList{"smu1 set range 2",     "smu1 set limiti 0.0225", "smu1 set osr 3",
                        "smu1 set voltage 0.0", "smu2 set range 1",       "smu2 set limiti 0.225"} +
            (recordSecondary ? QStringList{"smu2 set osr 3"} : QStringList{}) +
            QStringList{"smu2 set voltage 0.5", "smu1 set enabled True", "smu2 set enabled True"};
        const QStringList each = familyCurve(recordSecondary);
        const QStringList expected = setup + each + QStringList{"smu2 set voltage 1.0"} + each +
                                     QStringList{"smu2 set voltage 1.5"} + each +
                                     QStringList{"smu1 set enabled False", "smu1 set voltage 0.0",
                                                 "smu2 set enabled False", "smu2 set voltage 0.0"};
        // Waiting for the full count first, because the closing commands may still be arriving.
        QVERIFY(m_unit.sim->waitForCommandCount(expected.size()));
        QCOMPARE(m_unit.sim->commandLog(), expected);

        QCOMPARE(m_recorder->outline(), (QStringList{"data", "result", "finished"}));
        const IVCurveFamily measured = family();
        QCOMPARE(measured.secondary_voltages, (QList<double>{0.5, 1.0, 1.5}));
        QCOMPARE(measured.size(), qsizetype{3});
        QList<int> curveOfEachUpdate;
        for (const IVCurveUpdate& update : updates()) {
            curveOfEachUpdate << update.curve;
            QCOMPARE(update.secondary_voltage, measured.secondary_voltages.at(update.curve));
        }
        // Each curve sends two updates, one per point.
        QCOMPARE(curveOfEachUpdate, (QList<int>{0, 0, 1, 1, 2, 2}));
        for (qsizetype c = 0; c < 3; ++c) {
            const IVCurveMap& curve = measured.curves.at(c);
            QCOMPARE(curve.size(), qsizetype{2});
            // Entry 2c+1 is the last update of curve c and carries the finished curve.
            QCOMPARE(updates().at(2 * c + 1).data, curve);
            QCOMPARE(curve.hasSecondary(), recordSecondary);
            if (recordSecondary) {
                // The held voltage across 20 ohms, at both points of the curve.
                const double v2 = measured.secondary_voltages.at(c);
                QCOMPARE(curve.secondary_current.size(), qsizetype{2});
                for (const double amperes : curve.secondary_current) {
                    QVERIFY(qAbs(amperes - v2 / 20.0) < 1e-9);
                }
            }
        }
    }

    // A held secondary voltage without stepping gives a family of one curve, recorded at 0.25 V,
    // with no secondary current.
    void aSingleSweepIsAFamilyOfOne()
    {
        QVERIFY(startUnit());
        IVCurveSettings settings = sweepSettings(0.0, 0.5, 0.5);
        settings.secondary_voltage = 0.25;
        startFamily(settings);
        QVERIFY(waitForEnd());
        QCOMPARE(family().secondary_voltages, QList<double>{0.25});
        QCOMPARE(family().curves.at(0).size(), qsizetype{2});
        QVERIFY(!family().curves.at(0).hasSecondary());
        // The single-sweep entry point refuses a family rather than measure part of it.
        QVERIFY_THROWS_EXCEPTION(util::BadArgument,
                                 m_model.measureIV(m_unit.smu, familySettings(false), IVCurveModel::DataCallback()));
    }

    // 0 to 1 V in steps of 0.25 gives five points per curve, so the sixth update is the first
    // point of the second curve.
    void aCancelInTheSecondCurveKeepsTheCurvesMeasured()
    {
        QVERIFY(startUnit({QStringLiteral("--load-smu2"), QStringLiteral("resistor:20")}));
        IVCurveSettings settings = familySettings(true);
        settings.end_voltage = 1.0;
        settings.step_voltage = 0.25;
        startFamily(settings);
        // The first point of the second curve has arrived.
        m_recorder->onEach(QStringLiteral("data"), [this](qsizetype count) {
            if (count == 6) {
                m_model.stopMeasurement();
            }
        });
        QVERIFY(waitForEnd());

        QCOMPARE(m_recorder->outline(), (QStringList{"data", "result", "finished"}));
        const IVCurveFamily measured = family();
        QCOMPARE(measured.size(), qsizetype{2});
        QCOMPARE(measured.curves.at(0).size(), qsizetype{5});
        // The stop came while the second curve went on: it keeps what it had, one or two points.
        QVERIFY(measured.curves.at(1).size() >= 1 && measured.curves.at(1).size() < 5);
        // Each kept point of the second curve still has its secondary current beside it.
        QCOMPARE(measured.curves.at(1).secondary_current.size(), measured.curves.at(1).size());
        QVERIFY(m_unit.sim->waitForCommand(closing.constLast()));
        const QStringList log = m_unit.sim->commandLog();
        // The third curve was never started.
        QVERIFY(!log.contains(QStringLiteral("smu2 set voltage 1.5")));
        QCOMPARE(log.mid(log.size() - 4), (QStringList{"smu1 set enabled False", "smu1 set voltage 0.0",
                                                       "smu2 set enabled False", "smu2 set voltage 0.0"}));
    }

    void aCommunicationFailureInTheSecondCurveEndsTheFamily()
    {
        // Six commands open the unit, nine set the family up, four make the first curve, one
        // steps SMU 2 and one sets the second curve's first voltage; its measurement gets no
        // reply.
        QVERIFY(startUnit({QStringLiteral("--drop-after"), QStringLiteral("21")}));
        startFamily(familySettings(false));
        QVERIFY(waitForEnd());

        // Two "data" events, one for each point of the first curve, come before the failure.
        QCOMPARE(m_recorder->events, (QStringList{"data", "data", "comm_error", "finished"}));
        QCOMPARE(error().message, QStringLiteral("Error measuring smu1: measure returned no values."));
        QVERIFY(m_unit.sim->waitForCommand(closing.constLast()));
        const QStringList log = m_unit.sim->commandLog();
        // The last seven commands are the step of SMU 2, the unanswered measure and the
        // four-command closing.
        QCOMPARE(log.mid(log.size() - 7),
                 (QStringList{"smu2 set voltage 1.0", "smu1 set voltage 0.0", "smu1 measure", "smu1 set enabled False",
                              "smu1 set voltage 0.0", "smu2 set enabled False", "smu2 set voltage 0.0"}));
    }

    // A stop sent before startSweep is erased by its clearStop, so all three points are measured.
    void aStopOfAnEarlierSweepIsForgotten()
    {
        QVERIFY(startUnit());
        m_model.stopMeasurement();
        startSweep(sweepSettings(0.0, 0.2, 0.1));
        QVERIFY(waitForEnd());
        QCOMPARE(result().size(), qsizetype{3});
    }

    // The settle time of an hour would time the test out if the sweep ever reached its first
    // point.
    void aStopBeforeThePoolThreadBeginsTheSweepEndsIt()
    {
        QVERIFY(startUnit());
        IVCurveSettings settings = sweepSettings(0.0, 1.0, 0.1);
        settings.settle_time = 3600.0;
        m_model.clearStop();
        m_model.stopMeasurement();
        handOver(settings);
        QVERIFY(waitForEnd());

        // Only an empty result and "finished" arrive, with no data.
        QCOMPARE(m_recorder->outline(), (QStringList{"result", "finished"}));
        QCOMPARE(result().size(), qsizetype{0});
        // A sweep that never began sends nothing, not even a switch-off: a query that gets a
        // reply shows what reached the unit before it.
        m_unit.sim->clearCommandLog();
        // The reply to the MAC address query shows that this query was the only command the unit
        // received.
        static_cast<void>(m_unit.smu->macAddress());
        QCOMPARE(m_unit.sim->commandLog(), QStringList{"eth0 mac"});
    }
};

// The moc include provides the meta-object code for the Q_OBJECT class declared in this .cpp file.
QTEST_GUILESS_MAIN(TestIVCurveModel)
#include "test_iv_curve_model.moc"
