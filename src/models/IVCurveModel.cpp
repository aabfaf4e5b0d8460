/*
 * Implements the sweep engine's call path. The WorkerSignals overloads wrap the emitter in a
 * callback, and measureIV narrows measureFamily to one curve. measureFamily checks the settings,
 * holds the unit for the run and configures the channels, then loops over the secondary voltages.
 * For each one, sweepVoltage runs one or two legs of sweepLeg, which takes each point through
 * setVoltageMeasureCurrent and, when recorded, measureSecondary. A stop makes each level return
 * false or break, so the partial result is returned. Any exception switches both channels off
 * through turnOffAfterFailure and is rethrown, while a normal end uses turnOff, whose own failures
 * propagate.
 */
#include "models/IVCurveModel.h"

#include "models/CurrentRanges.h"
#include "util/CommunicationFailure.h"
#include "util/Failures.h"
#include "util/LogTraceback.h"
#include "util/WorkerSignals.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <thread>

namespace models {

namespace {

Q_LOGGING_CATEGORY(lcIVCurveModel, "models.IVCurveModel")

// A wait that no duration type can overflow: longer than any sweep lasts, still a wait.
std::chrono::steady_clock::duration settleDuration(double seconds)
{
    // Negative seconds become 0, and 0.5 s becomes 500 ms. Clamping before the cast keeps the tick
    // count in range: 1e9 s is 1e18 ns, well inside a 64-bit count.
    constexpr double longest = 1e9;  // about 31 years
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::clamp(seconds, 0.0, longest)));
}

}  // namespace

IVCurveModel::IVCurveModel(QObject* parent) : QObject(parent)
{
    // The registration lets these types travel in a QVariant through the worker's queued `data`
    // signal.
    qRegisterMetaType<models::IVCurveMap>();
    qRegisterMetaType<models::IVCurveFamily>();
    qRegisterMetaType<models::IVCurveUpdate>();
}

IVCurveMap IVCurveModel::measureIV(std::shared_ptr<KelvraSMU> smu, const IVCurveSettings& settings,
                                   util::WorkerSignals& workerSignals)
{
    // The lambda holds workerSignals by reference and is used only during this call.
    return measureIV(std::move(smu), settings,
                     [&workerSignals](const IVCurveMap& map) { emit workerSignals.data(QVariant::fromValue(map)); });
}

IVCurveMap IVCurveModel::measureIV(std::shared_ptr<KelvraSMU> smu, const IVCurveSettings& settings,
                                   const DataCallback& data)
{
    if (settings.step_secondary) {
        throw util::BadArgument(QStringLiteral("A stepped secondary voltage makes a family of curves, not one."));
    }
    FamilyCallback each;
    if (data) {
        // The adapter drops the curve index and the secondary voltage. Left empty when `data` is
        // empty, so no callback is made at all.
        each = [&data](const IVCurveUpdate& update) { data(update.data); };
    }
    const IVCurveFamily family = measureFamily(std::move(smu), settings, each);
    // The result is empty when a stop came before the first curve was begun.
    return family.curves.isEmpty() ? IVCurveMap() : family.curves.constFirst();
}

IVCurveFamily IVCurveModel::measureFamily(std::shared_ptr<KelvraSMU> smu, const IVCurveSettings& settings,
                                          util::WorkerSignals& workerSignals)
{
    return measureFamily(std::move(smu), settings, [&workerSignals](const IVCurveUpdate& update) {
        emit workerSignals.data(QVariant::fromValue(update));
    });
}

IVCurveFamily IVCurveModel::measureFamily(std::shared_ptr<KelvraSMU> smu, const IVCurveSettings& settings,
                                          const FamilyCallback& data)
{
    // Bad settings are refused before the unit hears anything.
    validateSettings(settings);
    if (!smu) {
        throw util::BadArgument(QStringLiteral("There is no unit to sweep."));
    }
    // initialiseSmu takes secondaries.constFirst(), so the plan must yield at least one secondary
    // voltage even when no secondary channel is used.
    const QList<double> points = IVSweepPlan::voltages(settings);
    const QList<double> secondaries = IVSweepPlan::secondaryVoltages(settings);
    if (stopRequested()) {
        // Stopped before it began (Cancel during the hand-over): nothing reaches the unit.
        return {};
    }
    m_smu = std::move(smu);
    // The unit is held only while the sweep runs: it belongs to the session.
    const auto letGo = qScopeGuard([this] { m_smu.reset(); });
    // Cleared so that a channel from an earlier run is never measured before initialiseSmu sets
    // this run's.
    m_secondary = nullptr;
    IVCurveFamily family;
    try {
        SmuChannel& channel = initialiseSmu(settings, secondaries.constFirst());
        // Source 1 pairs with channel 2, and any other source with channel 1. initialiseSmu has
        // already thrown if either channel is missing.
        SmuChannel* other = m_smu->getSmuChannel(settings.voltage_source == 1 ? 2 : 1);
        for (qsizetype k = 0; k < secondaries.size(); ++k) {
            if (stopRequested()) {
                break;
            }
            const double secondary = secondaries.at(k);
            // The first secondary voltage is set by initialiseSmu before the channel is enabled;
            // later ones change it while it is on.
            if (k > 0) {
                other->setVoltage(secondary);
            }
            m_secondaryVoltage = secondary;
            family.secondary_voltages.append(secondary);
            // The curve is appended before its sweep, so a stop part way still returns it,
            // possibly empty.
            family.curves.append(IVCurveMap());
            const int curve = static_cast<int>(k);
            DataCallback each;
            if (data) {
                each = [&data, curve, secondary](const IVCurveMap& map) { data({curve, secondary, map}); };
            }
            // False means a stop. The remaining secondary voltages are skipped, but turnOff below
            // still runs.
            if (!sweepVoltage(channel, settings, points, family.curves.last(), each)) {
                break;
            }
        }
    } catch (...) {
        // The device under test must not stay powered because the sweep failed.
        turnOffAfterFailure();
        throw;
    }
    turnOff();
    return family;
}

SmuChannel& IVCurveModel::initialiseSmu(const IVCurveSettings& settings, double secondary_voltage)
{
    SmuChannel* channel = m_smu->getSmuChannel(settings.voltage_source);
    SmuChannel* other = m_smu->getSmuChannel(settings.voltage_source == 1 ? 2 : 1);
    if (channel == nullptr || other == nullptr) {
        throw util::BadArgument(QStringLiteral("There is no SMU channel %1.").arg(settings.voltage_source));
    }
    // Range 0 means automatic ranging, which starts from range 1, the largest.
    m_autoRange = settings.current_range == 0;
    channel->setIRange(m_autoRange ? 1 : settings.current_range);
    channel->setOsr(settings.osr);
    channel->setVoltage(settings.start_voltage);
    const bool secondary = IVSweepPlan::usesSecondary(settings);
    if (secondary) {
        // The held channel starts in the largest range; when recorded, measureSecondary moves it
        // from there.
        other->setIRange(1);
        if (settings.record_secondary) {
            // Its readings are as good as the sweeping channel's.
            other->setOsr(settings.osr);
        }
        other->setVoltage(secondary_voltage);
    }
    // Enabled only after range, oversampling and voltage are set, so the output comes on at the
    // start voltage.
    channel->setEnabled(true);
    if (secondary) {
        other->setEnabled(true);
    }
    // Left null unless recording, and sweepLeg tests it at every point.
    m_secondary = settings.record_secondary ? other : nullptr;
    return *channel;
}

bool IVCurveModel::sweepVoltage(SmuChannel& channel, const IVCurveSettings& settings, const QList<double>& points,
                                IVCurveMap& map, const DataCallback& data)
{
    if (!sweepLeg(channel, points, settings.settle_time, map, data)) {
        return false;
    }
    if (settings.hysteresis) {
        // The back leg repeats the turning point: points 0, 1, 2 give 0, 1, 2, 2, 1, 0, six
        // entries in the map.
        const QList<double> back(points.crbegin(), points.crend());
        return sweepLeg(channel, back, settings.settle_time, map, data);
    }
    return true;
}

bool IVCurveModel::sweepLeg(SmuChannel& channel, const QList<double>& points, double settle_time, IVCurveMap& map,
                            const DataCallback& data)
{
    for (const double v : points) {
        if (stopRequested()) {
            return false;
        }
        const std::optional<SmuChannelData> point = setVoltageMeasureCurrent(channel, v, settle_time);
        if (!point) {
            return false;
        }
        if (m_secondary != nullptr) {
            // Read before the point is kept, so that a curve's lists always have one length.
            const SmuChannelData other = measureSecondary(m_secondaryVoltage);
            map.appendSecondary(other.voltage, other.current);
        }
        map.append(point->voltage, point->current);
        // A point measured just before a stop is kept in the map but not emitted.
        if (!stopRequested() && data) {
            // A copy: the receiver must never see the list this loop goes on extending.
            data(IVCurveMap(map));
        }
    }
    return true;
}

SmuChannelData IVCurveModel::measureSecondary(double secondary_voltage)
{
    // Worked case: at range 3 the band is up 0.0015 and down 0.0001. A reading of 0.004 A is above
    // up with 3 > 1, and 5e-05 A is below down with 3 < 5, so both re-range. At range 1 a large
    // current is kept as read. rememberedRange must be 1 to 5, or thresholdsFor throws.
    SmuChannelData reading = m_secondary->measure();
    // The held channel's current may span decades over a sweep (a transistor's drain while
    // its gate sweeps): it ranges itself, at the cost of exchanges only when it must.
    const int range = m_secondary->rememberedRange();
    const ThresholdTuple band = thresholdsFor(range);
    const double size = std::fabs(reading.current);
    if ((size > band.up && range > LARGEST_RANGE) || (size < band.down && range < SMALLEST_RANGE)) {
        // The held voltage is passed again, then the channel is measured anew; only this second
        // reading is returned.
        m_secondary->autoRangeSetVoltage(secondary_voltage);
        reading = m_secondary->measure();
    }
    return reading;
}

std::optional<SmuChannelData> IVCurveModel::setVoltageMeasureCurrent(SmuChannel& channel, double v, double settle_time)
{
    // Without automatic ranging, the fixed range set in initialiseSmu stays for the whole sweep.
    if (m_autoRange) {
        channel.autoRangeSetVoltage(v);
    } else {
        channel.setVoltage(v);
    }
    if (settle_time > 0) {
        using Clock = std::chrono::steady_clock;
        // The steady clock ignores wall-clock changes. A 0.025 s settle sleeps 10, 10 and 5 ms,
        // checking for a stop before each sleep.
        const Clock::time_point deadline = Clock::now() + settleDuration(settle_time);
        for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
            if (stopRequested()) {
                return std::nullopt;
            }
            // Capping at the remaining time keeps the last sleep from overshooting the deadline by
            // up to STOP_POLL.
            std::this_thread::sleep_for(std::min<Clock::duration>(STOP_POLL, deadline - now));
        }
    }
    return channel.measure();
}

void IVCurveModel::turnOff()
{
    // Each channel is disabled before being set to 0 V. The first exception propagates, leaving
    // later steps undone. Channels 1 and 2 must exist, as they are dereferenced unchecked.
    for (const int n : {1, 2}) {
        SmuChannel& channel = *m_smu->getSmuChannel(n);
        channel.setEnabled(false);
        channel.setVoltage(0.0);
    }
}

void IVCurveModel::turnOffAfterFailure() noexcept
{
    // With no unit held there is nothing to switch off.
    if (!m_smu) {
        return;
    }
    // Once one command meets a lost unit, the others would only wait for it again and
    // delay the report: the attempts stop there.
    bool unitGone = false;
    // Every step runs on its own. A non-standard exception is only warned about and does not end
    // the attempts.
    const auto attempt = [&unitGone](const std::function<void()>& step) {
        if (unitGone) {
            return;
        }
        try {
            step();
        } catch (const std::exception& failure) {
            qCWarning(lcIVCurveModel) << "Switching the channels off after a failed sweep failed too";
            util::logTraceback(lcIVCurveModel(), failure);
            unitGone = util::isCommunicationFailure(failure);
        } catch (...) {
            qCWarning(lcIVCurveModel) << "Switching the channels off after a failed sweep failed too";
        }
    };
    // Same order as turnOff: for each channel, disable, then 0 V.
    for (const int n : {1, 2}) {
        SmuChannel& channel = *m_smu->getSmuChannel(n);
        attempt([&channel] { channel.setEnabled(false); });
        attempt([&channel] { channel.setVoltage(0.0); });
    }
}

void IVCurveModel::clearStop()
{
    // The release store pairs with the acquire load in stopRequested.
    m_stop.store(false, std::memory_order_release);
}

void IVCurveModel::stopMeasurement()
{
    // Seen by the pool thread at its next check: before a point, within 10 ms of a settle wait, or
    // before an emission.
    m_stop.store(true, std::memory_order_release);
}

}  // namespace models
