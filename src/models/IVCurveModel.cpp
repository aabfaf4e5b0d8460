#include "models/IVCurveModel.h"

#include "models/SettingBounds.h"
#include "util/CommunicationFailure.h"
#include "util/Failures.h"
#include "util/LogTraceback.h"
#include "util/NumberText.h"
#include "util/WorkerSignals.h"

#include <QLoggingCategory>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <thread>

namespace models {

namespace {

Q_LOGGING_CATEGORY(lcIVCurveModel, "models.IVCurveModel")

void requireCode(int value, int low, int high, const char* what)
{
    if (value < low || value > high) {
        throw util::BadArgument(QStringLiteral("The %1 must be from %2 to %3, not %4.")
                                    .arg(QLatin1String(what))
                                    .arg(low)
                                    .arg(high)
                                    .arg(value));
    }
}

void requireFinite(double value, const char* what)
{
    if (!std::isfinite(value)) {
        throw util::BadArgument(QStringLiteral("The %1 must be a finite number, not %2.")
                                    .arg(QLatin1String(what), util::numberText(value)));
    }
}

// Bounds read as the fields show them (86400, 10.5); the refused value keeps the text it
// would have been sent with.
QString boundText(double bound)
{
    return QString::number(bound);
}

void requireVoltage(double value, const char* what)
{
    if (std::isfinite(value) && std::fabs(value) > MAX_VOLTAGE) {
        throw util::BadArgument(
            QStringLiteral("The %1 must be from %2 V to %3 V, not %4 V.")
                .arg(QLatin1String(what), boundText(-MAX_VOLTAGE), boundText(MAX_VOLTAGE), util::numberText(value)));
    }
}

// A wait that no duration type can overflow: longer than any sweep lasts, still a wait.
std::chrono::steady_clock::duration settleDuration(double seconds)
{
    constexpr double longest = 1e9;  // about 31 years
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::clamp(seconds, 0.0, longest)));
}

// The number of steps of the forward leg: |(E - S) / D| truncated, the list having one more
// point. Checked by validateSettings before this is used.
double stepCount(const IVCurveSettings& settings)
{
    return std::trunc(std::fabs((settings.end_voltage - settings.start_voltage) / settings.step_voltage));
}

}  // namespace

IVCurveModel::IVCurveModel(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<models::IVCurveMap>();
}

void IVCurveModel::validateSettings(const IVCurveSettings& settings)
{
    requireCode(settings.voltage_source, 1, 2, "voltage source");
    requireCode(settings.current_range, 0, 5, "current range");
    requireCode(settings.osr, 1, 9, "oversampling rate");
    requireFinite(settings.secondary_voltage, "secondary voltage");
    requireFinite(settings.settle_time, "settle time");
    if (settings.settle_time < 0.0 || settings.settle_time > MAX_SETTLE_TIME) {
        throw util::BadArgument(QStringLiteral("The settle time must be from 0 to %1 s, not %2 s.")
                                    .arg(boundText(MAX_SETTLE_TIME), util::numberText(settings.settle_time)));
    }
    requireVoltage(settings.start_voltage, "start voltage");
    requireVoltage(settings.end_voltage, "end voltage");
    requireVoltage(settings.secondary_voltage, "secondary voltage");
    validateVoltageList(settings);
}

void IVCurveModel::validateVoltageList(const IVCurveSettings& settings)
{
    requireFinite(settings.start_voltage, "start voltage");
    requireFinite(settings.end_voltage, "end voltage");
    requireFinite(settings.step_voltage, "voltage step");
    if (settings.step_voltage == 0.0) {
        throw util::BadArgument(QStringLiteral("The voltage step must not be zero."));
    }
    const double steps = stepCount(settings);
    if (!std::isfinite(steps) || steps + 1 > static_cast<double>(MAX_POINTS)) {
        throw util::BadArgument(QStringLiteral("A voltage step of %1 V from %2 V to %3 V gives more than %4 points.")
                                    .arg(util::numberText(settings.step_voltage),
                                         util::numberText(settings.start_voltage),
                                         util::numberText(settings.end_voltage))
                                    .arg(MAX_POINTS));
    }
}

QList<double> IVCurveModel::generateVoltageList(const IVCurveSettings& settings)
{
    validateVoltageList(settings);
    const double start = settings.start_voltage;
    const double end = settings.end_voltage;
    const auto n = static_cast<qsizetype>(stepCount(settings));
    if (n == 0) {
        return {start};
    }
    const double spacing = (end - start) / static_cast<double>(n);
    QList<double> points;
    points.reserve(n + 1);
    for (qsizetype k = 0; k <= n; ++k) {
        points.append(static_cast<double>(k) * spacing + start);
    }
    points.last() = end;
    return points;
}

IVCurveMap IVCurveModel::measureIV(std::shared_ptr<KelvraSMU> smu, const IVCurveSettings& settings,
                                   util::WorkerSignals& workerSignals)
{
    return measureIV(std::move(smu), settings,
                     [&workerSignals](const IVCurveMap& map) { emit workerSignals.data(QVariant::fromValue(map)); });
}

IVCurveMap IVCurveModel::measureIV(std::shared_ptr<KelvraSMU> smu, const IVCurveSettings& settings,
                                   const DataCallback& data)
{
    // Bad settings are refused before the unit hears anything.
    validateSettings(settings);
    if (!smu) {
        throw util::BadArgument(QStringLiteral("There is no unit to sweep."));
    }
    m_smu = std::move(smu);
    IVCurveMap map;
    try {
        SmuChannel& channel = initialiseSmu(settings);
        map = sweepVoltage(channel, settings, data);
    } catch (...) {
        // The device under test must not stay powered because the sweep failed.
        turnOffAfterFailure();
        throw;
    }
    turnOff();
    return map;
}

SmuChannel& IVCurveModel::initialiseSmu(const IVCurveSettings& settings)
{
    SmuChannel* channel = m_smu->getSmuChannel(settings.voltage_source);
    SmuChannel* other = m_smu->getSmuChannel(settings.voltage_source == 1 ? 2 : 1);
    if (channel == nullptr || other == nullptr) {
        throw util::BadArgument(QStringLiteral("There is no SMU channel %1.").arg(settings.voltage_source));
    }
    m_autoRange = settings.current_range == 0;
    channel->setIRange(m_autoRange ? 1 : settings.current_range);
    channel->setOsr(settings.osr);
    channel->setVoltage(settings.start_voltage);
    const bool secondary = settings.secondary_voltage != 0.0;
    if (secondary) {
        other->setIRange(1);
        other->setVoltage(settings.secondary_voltage);
    }
    channel->setEnabled(true);
    if (secondary) {
        other->setEnabled(true);
    }
    return *channel;
}

IVCurveMap IVCurveModel::sweepVoltage(SmuChannel& channel, const IVCurveSettings& settings, const DataCallback& data)
{
    const QList<double> points = generateVoltageList(settings);
    IVCurveMap map;
    const bool completed = sweepLeg(channel, points, settings.settle_time, map, data);
    if (completed && settings.hysteresis) {
        const QList<double> back(points.crbegin(), points.crend());
        sweepLeg(channel, back, settings.settle_time, map, data);
    }
    return map;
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
        map.voltage.append(point->voltage);
        map.current.append(point->current);
        if (!stopRequested() && data) {
            // A copy: the receiver must never see the list this loop goes on extending.
            data(IVCurveMap(map));
        }
    }
    return true;
}

std::optional<SmuChannelData> IVCurveModel::setVoltageMeasureCurrent(SmuChannel& channel, double v, double settle_time)
{
    if (m_autoRange) {
        channel.autoRangeSetVoltage(v);
    } else {
        channel.setVoltage(v);
    }
    if (settle_time > 0) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = Clock::now() + settleDuration(settle_time);
        for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
            if (stopRequested()) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::min<Clock::duration>(STOP_POLL, deadline - now));
        }
    }
    return channel.measure();
}

void IVCurveModel::turnOff()
{
    for (const int n : {1, 2}) {
        SmuChannel& channel = *m_smu->getSmuChannel(n);
        channel.setEnabled(false);
        channel.setVoltage(0.0);
    }
}

void IVCurveModel::turnOffAfterFailure() noexcept
{
    if (!m_smu) {
        return;
    }
    // Once one command meets a lost unit, the others would only wait for it again and
    // delay the report: the attempts stop there.
    bool unitGone = false;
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
    for (const int n : {1, 2}) {
        SmuChannel& channel = *m_smu->getSmuChannel(n);
        attempt([&channel] { channel.setEnabled(false); });
        attempt([&channel] { channel.setVoltage(0.0); });
    }
}

void IVCurveModel::clearStop()
{
    m_stop.store(false, std::memory_order_release);
}

void IVCurveModel::stopMeasurement()
{
    m_stop.store(true, std::memory_order_release);
}

}  // namespace models
