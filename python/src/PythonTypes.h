#pragma once

#include "Pybind.h"
#include "models/data_models/AllSmuData.h"

namespace pyquillon {

// The named tuples the module hands out, made once at import (collections.namedtuple,
// shown as quillon.Reading and so on) and kept for the calls that build them.
struct PythonTypes {
    pybind11::object reading;    // Reading(voltage, current)
    pybind11::object sample;     // Sample(timestamp, smu1_voltage, ..., vsense2_voltage)
    pybind11::object unitInfo;   // UnitInfo(board_type, hardware, firmware, serial, board_number, mac_address)
    pybind11::object foundUnit;  // FoundUnit(board, serial, address)
    pybind11::object datetimeFromTimestamp;  // seconds since the epoch -> an aware local datetime

    static void create(pybind11::module_& module);
    static const PythonTypes& get();

    // A quillon.Sample of a loop's sample: its time as the loop stamped it, NaN for a
    // channel it did not measure.
    pybind11::object sampleOf(const models::AllSmuData& sample) const;
};

}  // namespace pyquillon
