#include "ChannelPhysics.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double headroom = 1.125;
constexpr double voltageNoise = 100e-6;     // V at the fewest samples
constexpr double offsetNoise = 20e-6;       // V of an output that is off
constexpr double currentFloorNoise = 5e-5;  // share of the range's full scale
constexpr double currentGainNoise = 1e-4;   // share of the reading
constexpr double vsenseNoise = 50e-6;
}  // namespace

double ChannelPhysics::fullScale(int range) const
{
    const double top = m_largeTopRange ? 0.2 : 0.15;
    const int steps = std::clamp(range, 1, 5) - 1;
    return top * headroom / std::pow(10.0, steps);
}

double ChannelPhysics::noiseFactor(int osr) const
{
    // Averaging 2^(osr-1) times as many samples as the fastest setting.
    return 1.0 / std::sqrt(std::pow(2.0, std::clamp(osr, 1, 9) - 1));
}

SmuReading ChannelPhysics::operatingPoint(int index, const SmuChannelState& channel) const
{
    if (!channel.enabled) {
        return {};
    }
    const LoadModel& load = m_loads.at(static_cast<std::size_t>(index));
    const double limitV = std::abs(channel.limitV);
    SmuReading point;
    point.volts = std::clamp(channel.voltage, -limitV, limitV);
    point.amperes = load.current(point.volts);
    const double limitI = std::min(std::abs(channel.limitI), fullScale(channel.range));
    if (std::abs(point.amperes) > limitI) {
        point.amperes = std::copysign(limitI, point.amperes);
        point.volts = load.voltage(point.amperes);
        point.overCurrent = true;
    }
    return point;
}

SmuReading ChannelPhysics::measureSmu(int index, const SmuChannelState& channel)
{
    const double factor = noiseFactor(channel.osr);
    const double scale = fullScale(channel.range);
    SmuReading reading = operatingPoint(index, channel);
    if (!channel.enabled) {
        reading.volts = m_noise.gaussian(offsetNoise * factor);
        reading.amperes = std::clamp(m_noise.gaussian(scale * currentFloorNoise * factor), -scale, scale);
        return reading;
    }
    const double limitI = std::min(std::abs(channel.limitI), scale);
    reading.volts += m_noise.gaussian(voltageNoise * factor);
    reading.amperes +=
        m_noise.gaussian((scale * currentFloorNoise + std::abs(reading.amperes) * currentGainNoise) * factor);
    reading.amperes = std::clamp(reading.amperes, -limitI, limitI);
    return reading;
}

double ChannelPhysics::measureVsense(int index, const UnitState& unit)
{
    const auto slot = static_cast<std::size_t>(index);
    const VsenseChannelState& channel = unit.vsense.at(slot);
    const double factor = noiseFactor(channel.osr);
    if (!channel.enabled) {
        return m_noise.gaussian(offsetNoise * factor);
    }
    // Each sense input sits across the load of the SMU channel with the same number.
    return operatingPoint(index, unit.smu.at(slot)).volts + m_noise.gaussian(vsenseNoise * factor);
}
