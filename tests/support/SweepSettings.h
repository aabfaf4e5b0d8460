#pragma once

#include "models/data_models/IVCurveSettings.h"

// An IV sweep on SMU 1 from `start` to `end` by `step`, on the fixed current range 2 with
// oversampling code 3, no settle time, no hysteresis and no secondary voltage.
inline models::IVCurveSettings sweepSettings(double start, double end, double step)
{
    models::IVCurveSettings settings;
    settings.voltage_source = 1;
    settings.current_range = 2;
    settings.osr = 3;
    settings.start_voltage = start;
    settings.end_voltage = end;
    settings.step_voltage = step;
    return settings;
}
