#pragma once

#include "LoadModel.h"
#include "Noise.h"
#include "TransistorModel.h"
#include "UnitState.h"

#include <array>
#include <optional>

struct SmuReading {
    double volts = 0.0;
    double amperes = 0.0;
    bool overCurrent = false;
};

// Turns channel settings and the loads into readings. The output is a voltage source that
// goes into compliance when the load would draw more than the current limit or the range's
// full scale: the current then sits at that bound and the voltage drops to match. With a
// transistor across both channels, SMU 1's current also depends on SMU 2's voltage.
class ChannelPhysics {
public:
    ChannelPhysics(std::array<LoadModel, 2> loads, bool largeTopRange, Noise& noise,
                   std::optional<TransistorModel> transistor = std::nullopt)
        : m_loads(loads), m_largeTopRange(largeTopRange), m_noise(noise), m_transistor(transistor)
    {
    }

    // Full scale of a current range in A, 12.5 % above its nominal value.
    double fullScale(int range) const;

    // The noise-free operating point of SMU channel `index` (0 or 1).
    SmuReading operatingPoint(int index, const UnitState& unit) const;
    SmuReading measureSmu(int index, const UnitState& unit);
    double measureVsense(int index, const UnitState& unit);

private:
    double noiseFactor(int osr) const;
    // The load's current at `volts` on channel `index`, and the voltage at which it carries
    // `amperes`.
    double loadCurrent(int index, double volts, const UnitState& unit) const;
    double loadVoltage(int index, double amperes, const UnitState& unit) const;
    // The gate's voltage: SMU 2's output, 0 when that is off.
    double gateVoltage(const UnitState& unit) const;

    std::array<LoadModel, 2> m_loads;
    bool m_largeTopRange = true;
    Noise& m_noise;
    std::optional<TransistorModel> m_transistor;
};
