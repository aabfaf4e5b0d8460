#include "TransistorModel.h"

#include <cmath>

namespace {
constexpr double thresholdVoltage = 1.0;  // V
constexpr double slopeFactor = 1.5;
constexpr double thermalVoltage = 0.02585;  // V
constexpr double transconductance = 2e-3;   // A/V^2
constexpr double channelModulation = 0.02;  // 1/V: the saturated current's slope
constexpr double gateResistance = 50e6;     // ohms of the leaking gate
constexpr double gateTunnelling = 0.1;      // 1/V^2: leakage growing faster than linear

// ln(1 + e^x) squared, without overflow for large x.
double inversion(double x)
{
    const double softPlus = x > 30.0 ? x : std::log1p(std::exp(x));
    return softPlus * softPlus;
}
}  // namespace

double TransistorModel::drainCurrent(double drain_volts, double gate_volts) const
{
    // The charge-based model: forward minus reverse inversion, pinch-off at (Vg - Vth) / n.
    const double pinchOff = (gate_volts - thresholdVoltage) / slopeFactor;
    const double scale = 2.0 * slopeFactor * transconductance * thermalVoltage * thermalVoltage;
    const double twoUt = 2.0 * thermalVoltage;
    const double forward = inversion(pinchOff / twoUt);
    const double reverse = inversion((pinchOff - drain_volts) / twoUt);
    return scale * (forward - reverse) * (1.0 + channelModulation * std::fabs(drain_volts));
}

double TransistorModel::gateCurrent(double gate_volts) const
{
    return gate_volts / gateResistance * (1.0 + gateTunnelling * gate_volts * gate_volts);
}
