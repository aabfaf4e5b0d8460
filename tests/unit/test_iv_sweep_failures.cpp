// The sweep runner against a scripted unit: what it sends when the unit goes away, and
// settle times too long for a duration type.
#include "models/IVCurveModel.h"
#include "models/KelvraSMU.h"
#include "support/SweepSettings.h"
#include "util/Failures.h"
#include "vantorix/CommandRecorder.h"

#include <QTest>

#include <memory>

namespace {

std::shared_ptr<vantorix::CommandRecorder> workingUnit()
{
    auto recorder = std::make_shared<vantorix::CommandRecorder>();
    recorder->setReply("version", "1.2.0,2.4.1\n");
    recorder->setReply("serial", "81521404D2\n");
    for (const char* channel : {"smu1", "smu2", "vsense1", "vsense2"}) {
        recorder->setReply(QLatin1String(channel) + QLatin1String(" get enabled"), "0\n");
    }
    recorder->setReply("smu1 measure", "[0.5,0.001]\n");
    return recorder;
}

}  // namespace

class TestIvSweepFailures : public QObject {
    Q_OBJECT

private slots:
    void switchOffStopsAtTheFirstCommandThatFindsTheUnitGone()
    {
        auto recorder = workingUnit();
        auto smu = std::make_shared<models::KelvraSMU>(QStringLiteral("COM3"), recorder->factory());
        const auto gone = [] { throw util::ConnectionError(QStringLiteral("Connection refused")); };
        recorder->failCommand("smu1 measure", gone);
        recorder->failCommand("smu1 set enabled False", gone);
        recorder->clearRecord();

        models::IVCurveModel model;
        QVERIFY_THROWS_EXCEPTION(util::ConnectionError, model.measureIV(smu, sweepSettings(0.0, 1.0, 0.5),
                                                                        models::IVCurveModel::DataCallback()));
        const QStringList sent = recorder->commands();
        const qsizetype failed = sent.indexOf(QStringLiteral("smu1 measure"));
        QVERIFY2(failed >= 0, qPrintable(sent.join(QLatin1Char('|'))));
        // One switch-off met the lost unit; nothing more waited for it.
        QCOMPARE(sent.mid(failed + 1), QStringList{"smu1 set enabled False"});
    }

    void aSettleTimeTooLongForADurationStillWaits()
    {
        auto recorder = workingUnit();
        models::KelvraSMU smu(QStringLiteral("COM3"), recorder->factory());
        models::IVCurveModel model;
        // With the stop already requested, a wait that began ends at its first check; one
        // whose end overflowed to the past would not wait at all and measure.
        model.stopMeasurement();
        QCOMPARE(model.setVoltageMeasureCurrent(smu.smu1(), 0.5, 1e10), std::nullopt);
        QCOMPARE(model.setVoltageMeasureCurrent(smu.smu1(), 0.5, 1e300), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestIvSweepFailures)
#include "test_iv_sweep_failures.moc"
