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

double ChannelPhysics::gateVoltage(const UnitState& unit) const
{
    const SmuChannelState& gate = unit.smu.at(1);
    if (!gate.enabled) {
        return 0.0;
    }
    // The gate draws so little that its output never leaves the set voltage.
    const double limitV = std::abs(gate.limitV);
    return std::clamp(gate.voltage, -limitV, limitV);
}

double ChannelPhysics::loadCurrent(int index, double volts, const UnitState& unit) const
{
    if (m_transistor) {
        return index == 0 ? m_transistor->drainCurrent(volts, gateVoltage(unit)) : m_transistor->gateCurrent(volts);
    }
    return m_loads.at(static_cast<std::size_t>(index)).current(volts);
}

double ChannelPhysics::loadVoltage(int index, double amperes, const UnitState& unit) const
{
    if (!m_transistor) {
        return m_loads.at(static_cast<std::size_t>(index)).voltage(amperes);
    }
    // Both of the transistor's currents rise with their own terminal's voltage: bisection
    // over the outputs' span finds where the limited current flows.
    double low = -20.0;
    double high = 20.0;
    for (int step = 0; step < 80; ++step) {
        const double middle = 0.5 * (low + high);
        (loadCurrent(index, middle, unit) < amperes ? low : high) = middle;
    }
    return 0.5 * (low + high);
}

SmuReading ChannelPhysics::operatingPoint(int index, const UnitState& unit) const
{
    const SmuChannelState& channel = unit.smu.at(static_cast<std::size_t>(index));
    if (!channel.enabled) {
        return {};
    }
    const double limitV = std::abs(channel.limitV);
    SmuReading point;
    point.volts = std::clamp(channel.voltage, -limitV, limitV);
    point.amperes = loadCurrent(index, point.volts, unit);
    const double limitI = std::min(std::abs(channel.limitI), fullScale(channel.range));
    if (std::abs(point.amperes) > limitI) {
        point.amperes = std::copysign(limitI, point.amperes);
        point.volts = loadVoltage(index, point.amperes, unit);
        point.overCurrent = true;
    }
    return point;
}

SmuReading ChannelPhysics::measureSmu(int index, const UnitState& unit)
{
    const SmuChannelState& channel = unit.smu.at(static_cast<std::size_t>(index));
    const double factor = noiseFactor(channel.osr);
    const double scale = fullScale(channel.range);
    SmuReading reading = operatingPoint(index, unit);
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
    return operatingPoint(index, unit).volts + m_noise.gaussian(vsenseNoise * factor);
}
