#pragma once

#include "models/IVSweepPlan.h"
#include "models/KelvraSMU.h"
#include "models/SmuChannel.h"
#include "models/data_models/IVCurveFamily.h"
#include "models/data_models/IVCurveMap.h"
#include "models/data_models/IVCurveSettings.h"
#include "models/data_models/SmuChannelData.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace util {
class WorkerSignals;
}

namespace models {

// The sweep engine: one IV sweep, or a family of them. Configures the sweeping SMU channel
// (and, when asked, the other), steps its voltage through the set points, waits the settle
// time at each, measures, and reports the growing curve; optionally sweeps back. A family
// repeats that sweep once for each of the other channel's voltages, setting the next one
// between sweeps. With the secondary current recorded the other channel is measured at
// every point too. Ends with both SMU channels off at 0 V, also when it fails part way.
//
// Threads: the measurements and the steps they are made of run on a pool thread (in a
// util::Worker), which is then the only user of the unit; stopMeasurement() is called on
// the GUI thread. The stop request is the only shared state: an atomic, read before each
// point, every 10 ms of a settle wait and before each emission. It stays set until
// clearStop(), which the owner calls before it hands the next run to the pool: so a stop
// that comes after that, even before the pool thread has begun, is never lost, and one
// request is always enough. Each emission is a copy of the curve.
class IVCurveModel : public QObject {
    Q_OBJECT

public:
    using DataCallback = std::function<void(const IVCurveMap&)>;
    using FamilyCallback = std::function<void(const IVCurveUpdate&)>;

    static constexpr qsizetype MAX_POINTS = IVSweepPlan::MAX_POINTS;
    static constexpr std::chrono::milliseconds STOP_POLL{10};

    explicit IVCurveModel(QObject* parent = nullptr);

    // Refuses settings that cannot be measured (util::BadArgument), before anything is
    // sent: IVSweepPlan::validate.
    static void validateSettings(const IVCurveSettings& settings) { IVSweepPlan::validate(settings); }

    // A single sweep; emits the curve so far on the worker's `data` (as a QVariant holding
    // an IVCurveMap) and returns the curve. A stop returns what was measured until then.
    // Settings that step the secondary voltage are refused (util::BadArgument): they make
    // a family.
    IVCurveMap measureIV(std::shared_ptr<KelvraSMU> smu, const IVCurveSettings& settings,
                         util::WorkerSignals& workerSignals);
    IVCurveMap measureIV(std::shared_ptr<KelvraSMU> smu, const IVCurveSettings& settings, const DataCallback& data);

    // A single sweep or a family, as the settings say; emits every point as an
    // IVCurveUpdate (on the worker's `data`, in a QVariant) and returns the curves. A stop
    // ends it after the current point and returns the curves begun.
    IVCurveFamily measureFamily(std::shared_ptr<KelvraSMU> smu, const IVCurveSettings& settings,
                                util::WorkerSignals& workerSignals);
    IVCurveFamily measureFamily(std::shared_ptr<KelvraSMU> smu, const IVCurveSettings& settings,
                                const FamilyCallback& data);

    static QList<double> generateVoltageList(const IVCurveSettings& settings)
    {
        return IVSweepPlan::voltages(settings);
    }
    // One point: the reading, or nothing when a stop came during the settle wait.
    std::optional<SmuChannelData> setVoltageMeasureCurrent(SmuChannel& channel, double v, double settle_time);
    // Both SMU channels off, then to 0 V.
    void turnOff();

    bool autoRange() const { return m_autoRange; }
    bool stopRequested() const { return m_stop.load(std::memory_order_acquire); }

    // Forgets an earlier stop request. On the thread that stops sweeps, before the sweep is
    // started, never while one runs.
    void clearStop();

public slots:
    void stopMeasurement();

private:
    // Configures the channels; returns the sweeping one.
    SmuChannel& initialiseSmu(const IVCurveSettings& settings, double secondary_voltage);
    // Both legs of one curve; false when a stop ended it.
    bool sweepVoltage(SmuChannel& channel, const IVCurveSettings& settings, const QList<double>& points,
                      IVCurveMap& map, const DataCallback& data);
    // The other channel's reading at one point; ranged first when its current left the range.
    SmuChannelData measureSecondary(double secondary_voltage);
    // After a failure: every step of turnOff tried on its own, failures only logged, so
    // the failure that ended the sweep is the one reported.
    void turnOffAfterFailure() noexcept;
    // Takes one leg's points; false when a stop ended the leg.
    bool sweepLeg(SmuChannel& channel, const QList<double>& points, double settle_time, IVCurveMap& map,
                  const DataCallback& data);

    // Of the run under way: the other channel when it is measured at every point, and its
    // voltage now.
    SmuChannel* m_secondary = nullptr;
    double m_secondaryVoltage = 0.0;

    std::atomic<bool> m_stop{false};
    bool m_autoRange = false;
    std::shared_ptr<KelvraSMU> m_smu;
};

}  // namespace models
