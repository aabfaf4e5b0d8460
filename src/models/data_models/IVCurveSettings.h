#pragma once

#include <QMetaType>
#include <QString>

namespace models {

// The settings of one IV sweep. The defaults are the one set every front end starts from
// (the IV tab, quillon-cli iv, Python's unit.sweep).
struct IVCurveSettings {
    int voltage_source = 1;          // the SMU channel that sweeps: 1 or 2
    int current_range = 0;           // 0 for automatic ranging, else the fixed range 1 to 5
    int osr = 5;                     // oversampling rate code, 1 to 9
    double start_voltage = 0.0;      // V
    double end_voltage = 1.0;        // V
    double step_voltage = 0.01;      // V; its sign does not matter
    double settle_time = 0.0;        // s between setting a voltage and measuring; 0: no wait
    bool hysteresis = false;         // also sweep back to the start voltage
    double secondary_voltage = 0.0;  // V on the other channel; 0: unused unless stepped or recorded
    QString plot_label;              // the curve's label as typed, possibly empty
    // A family of sweeps: the other channel steps from secondary_start to secondary_end by
    // secondary_step (the sweep's own list rule), one sweep per step; secondary_voltage is
    // then unused.
    bool step_secondary = false;
    double secondary_start = 0.0;   // V
    double secondary_end = 0.0;     // V
    double secondary_step = 0.0;    // V; its sign does not matter
    bool record_secondary = false;  // also measure the other channel at every point

    bool operator==(const IVCurveSettings& other) const = default;
};

}  // namespace models

Q_DECLARE_METATYPE(models::IVCurveSettings)
