#pragma once

#include "Pybind.h"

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
};

}  // namespace pyquillon
