/*
 * Builds the module's named tuple types and a converter to local-time datetimes once, at import,
 * and keeps them in one process-wide PythonTypes that get() hands out. sampleOf turns a measured
 * pass into a Sample tuple, with NaN for the channels that were not measured.
 */
#include "PythonTypes.h"

#include <cmath>
#include <limits>
#include <memory>

namespace py = pybind11;

namespace pyquillon {

namespace {

// Lives as long as the process: the interpreter may be finalised while the module's
// types are still referenced, and nothing here may be released after that.
PythonTypes* types = nullptr;

// Builds a collections.namedtuple from the field names, makes it report quillon as its module,
// attaches the docstring and adds it to the module under the same name.
py::object namedTuple(py::module_& module, const char* name, std::initializer_list<const char*> fields, const char* doc)
{
    py::list names;
    for (const char* field : fields) {
        names.append(field);
    }
    py::object type = py::module_::import("collections").attr("namedtuple")(name, names);
    type.attr("__module__") = "quillon";
    type.attr("__doc__") = doc;
    module.add_object(name, type);
    return type;
}

}  // namespace

void PythonTypes::create(py::module_& module)
{
    // Never deleted, following the lifetime rule above; create must run before any get(), which
    // dereferences this pointer directly.
    types = new PythonTypes;
    types->reading = namedTuple(module, "Reading", {"voltage", "current"},
                                "One reading of an SMU channel: voltage in V, current in A.");
    types->sample = namedTuple(module, "Sample",
                               {"timestamp", "smu1_voltage", "smu1_current", "smu2_voltage", "smu2_current",
                                "vsense1_voltage", "vsense2_voltage"},
                               "One pass of the measurement loop: when it was measured (a datetime in the local "
                               "time zone, with its UTC offset) and the six readings in V and A; a channel that was "
                               "not measured reads NaN.");
    types->unitInfo =
        namedTuple(module, "UnitInfo", {"board_type", "hardware", "firmware", "serial", "board_number", "mac_address"},
                   "What the unit reports about itself: board type ('full' or 'half'), hardware and "
                   "firmware versions, the serial number as the window spells it ('R4417-1234'), its "
                   "board number (1234) and the MAC address.");
    types->foundUnit = namedTuple(module, "FoundUnit", {"board", "serial", "address"},
                                  "A unit found by quillon.find(): its serial number as the window spells it "
                                  "('R4417-1234', also under its older name `board`) and the address to open "
                                  "it by.");
    // Aware of the local zone, with the offset that held at that moment: a log that spans a
    // change to or from summer time still sorts, and compares with UTC times.
    const py::object fromTimestamp = py::module_::import("datetime").attr("datetime").attr("fromtimestamp");
    // fromtimestamp gives a naive local datetime, and astimezone() with no argument attaches the
    // local zone with the offset in force at that moment. The lambda's copy of fromTimestamp keeps
    // that function alive as long as the cpp_function.
    types->datetimeFromTimestamp =
        py::cpp_function([fromTimestamp](double seconds) { return fromTimestamp(seconds).attr("astimezone")(); });
}

const PythonTypes& PythonTypes::get()
{
    return *types;
}

py::object PythonTypes::sampleOf(const models::AllSmuData& s) const
{
    constexpr double missing = std::numeric_limits<double>::quiet_NaN();
    // A channel the pass did not measure reads NaN, whatever its struct holds.
    const auto value = [](bool taken, double number) { return taken ? number : missing; };
    const models::SampleChannels& measured = s.measured;
    // time_ms counts milliseconds since the epoch, so 1500 ms becomes 1.5 s for fromtimestamp.
    return sample(datetimeFromTimestamp(static_cast<double>(s.time_ms) / 1000.0), value(measured.smu1, s.smu1.voltage),
                  value(measured.smu1, s.smu1.current), value(measured.smu2, s.smu2.voltage),
                  value(measured.smu2, s.smu2.current), value(measured.vs1, s.vs1), value(measured.vs2, s.vs2));
}

}  // namespace pyquillon
