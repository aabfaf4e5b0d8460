/*
 * Registers the Unit class and the module-level functions open, find and _close_every_unit with
 * pybind11, each bound onto UnitHandle methods or free functions. The Unit class exposes the
 * handle's read-only facts and channel objects, routes its yes/no properties through switchValue,
 * and makes the unit a context manager that closes it on leaving a with block. The sweep binding
 * settles the current range and the per-reading sampling code itself before handing one argument
 * bundle to UnitHandle::sweep. The open and find calls run inside loggingAfter, so records logged
 * during them reach Python's logging whether the call returns or throws.
 */
#include "Bindings.h"
#include "LogRelay.h"
#include "Pybind.h"
#include "QStringCaster.h"
#include "Quantities.h"
#include "SwitchValue.h"
#include "UnitHandle.h"
#include "models/data_models/IVCurveSettings.h"

namespace py = pybind11;

namespace pyquillon {

namespace {

// Docstring of Unit.sweep; the defaults it names (channel 1, 'auto' range, 2048 samples per
// reading, None for the stepping keywords) are set by the py::arg list where sweep is bound, so
// the two have to be changed together.
const char* const sweepDoc =
    "Runs one IV sweep, or a family of them, as the IV tab does, and returns a quillon.Curve (a quillon.Family "
    "for a family).\n\n"
    "The SMU channel `channel` (1 or 2) steps from `start` to `end` V in steps of `step` V, waits `settle` s at "
    "each point and measures; with `hysteresis` it sweeps back to `start` as well. `current_range` is 'auto' "
    "(automatic ranging) or a fixed range by its full scale in A, as SmuChannel.current_range takes it. "
    "`sampling_rate` is the samples per reading (128 to 32768, 2048 when neither it nor `osr` is given); `osr` "
    "gives the same as the unit's code 1 to 9 instead. A `secondary_voltage` other than 0 holds the other SMU "
    "channel at that voltage. `label` names the curve in saved files.\n\n"
    "A family: `secondary_start`, `secondary_end` and `secondary_step` (V) step the other channel, one sweep per "
    "voltage (a transistor's output curves: sweep the drain, step the gate). `secondary_current` also measures "
    "the other channel at every point (each curve's `secondary_current`).\n\n"
    "`progress`, if given, is called after every point as progress(point, points, voltage, current); a callable "
    "that also takes the keywords `curve` and `curves` is told the curve (from 1) too.\n\n"
    "Settings the window would refuse raise ValueError before anything is sent. The sweep ends with both SMU "
    "channels off at 0 V, whatever ends it. Ctrl+C (or an exception raised by `progress`) stops it within a "
    "second, as does quillon.Terminated (SIGTERM or SIGHUP while a unit is open). Whatever exception ends a "
    "sweep (Ctrl+C, SIGTERM, a lost unit) carries what was measured so far: its `curve` attribute (a single "
    "sweep) or `family` attribute (a family).";

// Docstring of Unit.stream; the keywords it describes (interval 0, duration None, path None,
// context True) and their defaults are declared where stream is bound below.
const char* const streamDoc =
    "Runs the window's measurement loop and returns a quillon.Stream of quillon.Sample tuples.\n\n"
    "The loop measures the channels that are on, pass after pass. A sample is handed out when `interval` s have "
    "passed since the previous one (every pass with 0), and the stream ends after `duration` s (never with None). "
    "At least one channel must be on. Settings written while it runs are performed by the loop between passes. "
    "A channel that trips its limit is switched off with a RuntimeWarning. Ending the stream (its end, break, "
    "close()) leaves the channels as they are. Ctrl+C (or quillon.Terminated) while the stream waits for a sample, "
    "or one that leaves the stream's own `with` block, switches every channel off, then raises KeyboardInterrupt "
    "(or Terminated); a `with quillon.open()` block switches them off however it is left.\n\n"
    "With a `path` (.csv or .txt) every sample handed out is also written there as it comes: Timestamp (ISO 8601 "
    "local time with milliseconds and UTC offset), Elapsed (s) since the stream began, the six readings (an empty "
    "cell for a channel not measured) and Status (a channel whose limit tripped). With `context` (the default) the "
    "run's context goes beside it as PATH.json: the program, the unit's serial number, versions and address, start "
    "and end, every channel's settings and the settings changed while it ran, with their times.";

// The IV tab's default: 2048 samples per reading.
const int defaultSweepOsr = models::IVCurveSettings{}.osr;

// What a module-level call has the libraries log goes to Python's logging when the call
// ends, however it ends: a failed open logs before it throws, and nothing else would
// hand those records on.
template <typename Call> auto loggingAfter(Call&& call) -> decltype(call())
{
    // The call runs inside the try so that any exception it throws reaches the catch-all, which
    // flushes and rethrows; on success the result is held in a local so the flush happens before
    // it goes back to Python.
    try {
        auto result = call();
        LogRelay::flush();
        return result;
    } catch (...) {
        // Flushing may call Python log handlers; a Python error from them here is dropped so that
        // it cannot replace the exception that ended the call.
        try {
            LogRelay::flush();
        } catch (const py::error_already_set&) {
            // A failing log handler does not hide why the call failed.
        }
        // A bare throw rethrows the call's own exception with its original type, so pybind11's
        // exception translation sees the same failure it would without this wrapper.
        throw;
    }
}

}  // namespace

void bindUnit(py::module_& module)
{
    // The channel properties return references under reference_internal, so a channel object kept
    // by a script keeps its Unit alive; the fan, led and shutter setters take any object and pass
    // it to switchValue rather than relying on a bool conversion, and every argument after
    // py::kw_only in sweep and stream must be given by keyword.
    py::class_<UnitHandle>(module, "Unit",
                           "One opened source-measure unit: quillon.open(address).\n\n"
                           "Use it as a context manager: leaving the `with` block, normally, by an exception or by "
                           "Ctrl+C, switches every channel off. Every exchange with the unit releases the GIL.")
        .def_property_readonly("address", &UnitHandle::address, "The address the unit was opened at.")
        .def_property_readonly("board_type", &UnitHandle::boardType,
                               "'full' (two SMU and two Vsense channels) or 'half' (one of each).")
        .def_property_readonly("closed", &UnitHandle::closed, "Whether close() has been called.")
        .def_property_readonly("info", &UnitHandle::info,
                               "What the unit reports about itself, a quillon.UnitInfo: board type, hardware and "
                               "firmware versions, serial number ('R4417-1234'), board number and MAC address.")
        .def_property_readonly(
            "smu1", [](UnitHandle& unit) -> SmuChannelHandle& { return unit.smu(1); },
            py::return_value_policy::reference_internal, "SMU channel 1, a quillon.SmuChannel.")
        .def_property_readonly(
            "smu2", [](UnitHandle& unit) -> SmuChannelHandle& { return unit.smu(2); },
            py::return_value_policy::reference_internal,
            "SMU channel 2, a quillon.SmuChannel; ValueError on a half board, which has none.")
        .def_property_readonly(
            "vsense1", [](UnitHandle& unit) -> VsenseChannelHandle& { return unit.vsense(1); },
            py::return_value_policy::reference_internal, "Vsense channel 1, a quillon.VsenseChannel.")
        .def_property_readonly(
            "vsense2", [](UnitHandle& unit) -> VsenseChannelHandle& { return unit.vsense(2); },
            py::return_value_policy::reference_internal,
            "Vsense channel 2, a quillon.VsenseChannel; ValueError on a half board, which has none.")
        .def_property(
            "fan", &UnitHandle::fan,
            [](UnitHandle& unit, const py::object& value) { unit.setFan(switchValue(value, "fan")); },
            "Whether the fan runs (automatically, on firmware that has the fan modes).")
        .def_property(
            "led", &UnitHandle::led,
            [](UnitHandle& unit, const py::object& value) { unit.setLed(switchValue(value, "led")); },
            "Whether the unit's LEDs are lit.")
        .def_property(
            "shutter", &UnitHandle::shutter,
            [](UnitHandle& unit, const py::object& value) { unit.setShutter(switchValue(value, "shutter")); },
            "Whether the shutter is open.")
        .def(
            "sweep",
            [](UnitHandle& unit, int channel, double start, double end, double step, double settle, bool hysteresis,
               const py::object& currentRange, double secondaryVoltage, std::optional<double> secondaryStart,
               std::optional<double> secondaryEnd, std::optional<double> secondaryStep, bool secondaryCurrent,
               const py::object& samplingRate, const py::object& osr, const std::optional<QString>& label,
               const py::object& progress) {
                // A string range is passed on untouched, for sweepRange to accept 'auto' or refuse
                // it; any other value is taken as a full scale in A, turned into the unit's range
                // code by channel 1's rangeCode and rewrapped as a Python int, so the settings
                // only ever see 'auto' or a code.
                py::object range = currentRange;
                if (!py::isinstance<py::str>(range)) {
                    // Channel 1 is there on every board and knows the unit's ranges.
                    range = py::int_(unit.smu(1).rangeCode(range, QStringLiteral("current_range")));
                }
                // The code starts at the IV tab's default and is replaced only by whichever of
                // sampling_rate and osr was given; giving both is refused before either is
                // converted.
                int code = defaultSweepOsr;
                if (!samplingRate.is_none() && !osr.is_none()) {
                    throw py::value_error("give sampling_rate or osr, not both");
                }
                // sampling_rate is a samples-per-reading count converted by osrCode, while osr is
                // already a code that checkedOsrCode validates; each reports errors under its own
                // keyword name.
                if (!samplingRate.is_none()) {
                    code = osrCode(samplingRate, QStringLiteral("sampling_rate"));
                } else if (!osr.is_none()) {
                    code = checkedOsrCode(osr, QStringLiteral("osr"));
                }
                // The braces fill the argument bundle in its declaration order, so this list must
                // follow that order field for field; several neighbouring fields share a type
                // (doubles, optional doubles), and a swap would compile and silently misassign
                // them.
                return unit.sweep({channel, start, end, step, settle, hysteresis, range, secondaryVoltage,
                                   secondaryStart, secondaryEnd, secondaryStep, secondaryCurrent, code, label,
                                   progress});
            },
            py::kw_only(), py::arg("channel") = 1, py::arg("start"), py::arg("end"), py::arg("step"),
            py::arg("settle") = 0.0, py::arg("hysteresis") = false, py::arg("current_range") = "auto",
            py::arg("secondary_voltage") = 0.0, py::arg("secondary_start") = py::none(),
            py::arg("secondary_end") = py::none(), py::arg("secondary_step") = py::none(),
            py::arg("secondary_current") = false, py::arg("sampling_rate") = py::none(), py::arg("osr") = py::none(),
            py::arg("label") = py::none(), py::arg("progress") = py::none(), sweepDoc)
        .def("stream", &UnitHandle::stream, py::kw_only(), py::arg("interval") = 0.0, py::arg("duration") = py::none(),
             py::arg("path") = py::none(), py::arg("context") = true, streamDoc)
        .def(
            "close", [](UnitHandle& unit) { unit.close(false); },
            "Switches every channel off and closes the unit (later use raises ValueError). Raises "
            "quillon.CommunicationError when a channel could not be switched off. A second call does nothing.")
        .def("__enter__", [](py::object self) { return self; })
        .def(
            "__exit__",
            [](UnitHandle& unit, const py::object& type, const py::object&, const py::object&) {
                // Leaving by an exception: that exception is the one the script sees; a failed
                // switch-off is only logged then.
                unit.close(!type.is_none());
                // Returning False tells Python not to suppress the exception, so whatever ended
                // the with block still propagates after the unit has been closed.
                return false;
            },
            "Switches every channel off and closes the unit.")
        .def("__repr__", &UnitHandle::repr);

    module.def(
        "open",
        [](const py::object& address) {
            // The address goes through pathText so a path object is read as its text as well as a
            // plain string, which is how a serial port can be given as a pathlib.Path.
            const QString text = pathText(address, QStringLiteral("address"));
            // The handle is created inside loggingAfter so records logged during a failed open
            // reach Python's logging before the exception is raised to the script.
            return loggingAfter([&text] { return UnitHandle::open(text); });
        },
        py::arg("address"),
        "Opens the unit at `address`: an IPv4 address or host name (TCP port 8888), or a serial port "
        "('/dev/ttyACM0', 'COM3', also as a pathlib.Path). Returns a quillon.Unit; use it in a `with` block so "
        "that every channel is switched off at its end. Raises quillon.CommunicationError when the unit cannot be "
        "reached or does not answer as a source-measure unit.");
    // The leading underscore keeps it out of the public API by Python convention; as its docstring
    // says it is meant for interpreter exit, where closeEveryUnit stops every unit still open.
    module.def("_close_every_unit", &closeEveryUnit,
               "Stops and switches off every unit still open; run at interpreter exit (atexit).");
    module.def(
        "find",
        [](const py::object& discoveryAddress, bool networkOnly) {
            // discovery_address stays a py::object so findUnits can accept None, one string or an
            // iterable of strings; the whole search, including its waiting, runs under
            // loggingAfter like open.
            return loggingAfter([&] { return findUnits(discoveryAddress, networkOnly); });
        },
        py::arg("discovery_address") = py::none(), py::arg("network_only") = false,
        "Searches for units as the tool bar does and returns a list of quillon.FoundUnit(board, serial, "
        "address).\n\n"
        "The network search sends the discovery datagram to `discovery_address` (one IPv4 address, several "
        "separated by commas, or a list of them); by default to the addresses in QUILLON_DISCOVERY_ADDRESS, "
        "else those the window's settings hold, else the local network's broadcast. Serial ports are "
        "searched too unless `network_only`.");
}

}  // namespace pyquillon
