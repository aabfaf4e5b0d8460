// A family of IV curves against the same sweeps started one by one: five secondary voltages,
// 51 points a curve, over loopback TCP to quillon-sim with a transistor across its channels
// (or --address, a unit of one's own with a device of one's own). Both runs go through the
// one sweep engine, the family as one task, the single sweeps each with its own set-up and
// switch-off, as a user starting them in turn would (without the user's pauses). Rounds
// alternate, so that a machine busy with other work slows both alike; the medians and their
// ratio are printed.
#include "LoadAverage.h"
#include "UnitOptions.h"
#include "models/IVCurveModel.h"
#include "models/KelvraSMU.h"
#include "support/SimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr int ROUNDS = 5;

models::IVCurveSettings familySettings()
{
    models::IVCurveSettings settings;
    settings.voltage_source = 1;
    settings.current_range = 1;
    settings.osr = 1;
    settings.start_voltage = 0.0;
    settings.end_voltage = 5.0;
    settings.step_voltage = 0.1;
    settings.step_secondary = true;
    settings.secondary_start = 1.0;
    settings.secondary_end = 3.0;
    settings.secondary_step = 0.5;
    return settings;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    printLoadAverage("before");
    QLoggingCategory::setFilterRules(QStringLiteral("models.*.info=false\nmodels.*.debug=false"));
    const UnitOptions options = unitOptions(app);

    std::optional<SimProcess> unit;
    QString address = options.address;
    if (address.isEmpty()) {
        unit.emplace(QStringLiteral("127.0.0.232"),
                     QStringList{QStringLiteral("--load"), QStringLiteral("transistor")});
        if (!unit->start()) {
            std::fprintf(stderr, "bench_iv_family: quillon-sim did not start\n");
            return 1;
        }
        address = unit->address();
    }
    const auto smu = std::make_shared<models::KelvraSMU>(address);
    models::IVCurveModel model;
    const models::IVCurveSettings family = familySettings();
    const QList<double> secondaries = models::IVSweepPlan::secondaryVoltages(family);

    QList<double> familySeconds;
    QList<double> oneByOneSeconds;
    qsizetype points = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        QElapsedTimer clock;
        clock.start();
        const models::IVCurveFamily measured = model.measureFamily(smu, family, models::IVCurveModel::FamilyCallback());
        familySeconds << static_cast<double>(clock.nsecsElapsed()) / 1e9;
        points = 0;
        for (const models::IVCurveMap& curve : measured.curves) {
            points += curve.size();
        }

        clock.restart();
        for (const double secondary : secondaries) {
            models::IVCurveSettings single = family;
            single.step_secondary = false;
            single.secondary_voltage = secondary;
            model.measureIV(smu, single, models::IVCurveModel::DataCallback());
        }
        oneByOneSeconds << static_cast<double>(clock.nsecsElapsed()) / 1e9;
    }

    const double familyMedian = median(familySeconds);
    const double oneByOneMedian = median(oneByOneSeconds);
    std::printf("IV family of %lld curves, %lld points in all, median of %d rounds\n",
                static_cast<long long>(secondaries.size()), static_cast<long long>(points), ROUNDS);
    std::printf("family=%.3f s one-by-one=%.3f s ratio=%.4f (%.2f ms a point in the family)\n", familyMedian,
                oneByOneMedian, familyMedian / oneByOneMedian, familyMedian * 1000.0 / static_cast<double>(points));
    printLoadAverage("after");
    return 0;
}
