#pragma once

// A field-effect transistor across both SMU channels: its drain on SMU 1, its gate on SMU 2,
// its source on the common terminal. The drain current depends on both voltages (off below
// the threshold, rising exponentially beneath it, linear at small drain voltages and
// saturated above the overdrive); the gate draws a small leakage current. One smooth
// expression covers every region and both signs of the drain voltage, so that curves swept
// through the threshold look as a measured device's do.
class TransistorModel {
public:
    // Amperes into the drain.
    double drainCurrent(double drain_volts, double gate_volts) const;
    // Amperes into the gate.
    double gateCurrent(double gate_volts) const;
};
