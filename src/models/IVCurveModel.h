#pragma once

#include "models/KelvraSMU.h"
#include "models/SmuChannel.h"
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

// One IV sweep: configures the sweeping SMU channel (and, when asked, holds the other at a
// fixed voltage), steps its voltage through the set points, waits the settle time at each,
// measures, and reports the growing curve; optionally sweeps back. Ends with both SMU
// channels off at 0 V, also when the sweep fails part way.
//
// Threads: measureIV and the steps it is made of run on a pool thread (in a util::Worker),
// which is then the only user of the unit; stopMeasurement() is called on the GUI thread.
// The stop request is the only shared state: an atomic, read before each point, every
// 10 ms of a settle wait and before each emission. It stays set until clearStop(), which
// the owner calls before it hands the next sweep to the pool: so a stop that comes after
// that, even before the pool thread has begun the sweep, is never lost, and one request
// is always enough. Each emission is a copy of the curve.
class IVCurveModel : public QObject {
    Q_OBJECT

public:
    using DataCallback = std::function<void(const IVCurveMap&)>;

    // Longer lists are refused: the step is surely a typing error.
    static constexpr qsizetype MAX_POINTS = 100'001;
    static constexpr std::chrono::milliseconds STOP_POLL{10};

    explicit IVCurveModel(QObject* parent = nullptr);

    // Refuses settings that cannot make a sweep (util::BadArgument), before anything is
    // sent: a zero, infinite or absurdly small step, a settle time outside 0 to
    // MAX_SETTLE_TIME, a voltage beyond MAX_VOLTAGE, and values outside the unit's codes.
    static void validateSettings(const IVCurveSettings& settings);

    // The whole sweep; emits the curve so far on the worker's `data` (as a QVariant holding
    // an IVCurveMap) and returns the curve. A stop returns what was measured until then.
    IVCurveMap measureIV(std::shared_ptr<KelvraSMU> smu, const IVCurveSettings& settings,
                         util::WorkerSignals& workerSignals);
    IVCurveMap measureIV(std::shared_ptr<KelvraSMU> smu, const IVCurveSettings& settings, const DataCallback& data);

    // The set points of the forward leg, start to end inclusive, evenly spread. Refuses a
    // zero, infinite or absurdly small step (util::BadArgument).
    static QList<double> generateVoltageList(const IVCurveSettings& settings);
    // Configures the channels; returns the sweeping one.
    SmuChannel& initialiseSmu(const IVCurveSettings& settings);
    // Both legs; the curve measured.
    IVCurveMap sweepVoltage(SmuChannel& channel, const IVCurveSettings& settings, const DataCallback& data);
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
    static void validateVoltageList(const IVCurveSettings& settings);
    // After a failure: every step of turnOff tried on its own, failures only logged, so
    // the failure that ended the sweep is the one reported.
    void turnOffAfterFailure() noexcept;
    // Takes one leg's points; false when a stop ended the leg.
    bool sweepLeg(SmuChannel& channel, const QList<double>& points, double settle_time, IVCurveMap& map,
                  const DataCallback& data);

    std::atomic<bool> m_stop{false};
    bool m_autoRange = false;
    std::shared_ptr<KelvraSMU> m_smu;
};

}  // namespace models
