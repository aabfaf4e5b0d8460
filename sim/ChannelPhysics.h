#pragma once

#include "LoadModel.h"
#include "Noise.h"
#include "UnitState.h"

#include <array>

struct SmuReading {
    double volts = 0.0;
    double amperes = 0.0;
    bool overCurrent = false;
};

// Turns channel settings and the loads into readings. The output is a voltage source that
// goes into compliance when the load would draw more than the current limit or the range's
// full scale: the current then sits at that bound and the voltage drops to match.
class ChannelPhysics {
public:
    ChannelPhysics(std::array<LoadModel, 2> loads, bool largeTopRange, Noise& noise)
        : m_loads(loads), m_largeTopRange(largeTopRange), m_noise(noise)
    {
    }

    // Full scale of a current range in A, 12.5 % above its nominal value.
    double fullScale(int range) const;

    // The noise-free operating point of SMU channel `index` (0 or 1).
    SmuReading operatingPoint(int index, const SmuChannelState& channel) const;
    SmuReading measureSmu(int index, const SmuChannelState& channel);
    double measureVsense(int index, const UnitState& unit);

private:
    double noiseFactor(int osr) const;

    std::array<LoadModel, 2> m_loads;
    bool m_largeTopRange = true;
    Noise& m_noise;
};
