/*
 * Registers the Python classes for the unit's channels and for the results of sweeps and of the
 * measurement loop with pybind11, each one wrapping a C++ type whose methods do the work. The
 * docstrings given here are what help() shows. bindChannels adds SmuChannel and VsenseChannel over
 * SmuChannelHandle and VsenseChannelHandle. bindCurveAndStream adds Curve, Family and Stream over
 * SweepCurve, SweepFamily and LoopStream. Both functions only add classes to the module they are
 * handed, so the module must exist before either is called.
 */
#include "Bindings.h"
#include "LoopStream.h"
#include "Pybind.h"
#include "QStringCaster.h"
#include "Quantities.h"
#include "SmuChannelHandle.h"
#include "SweepCurve.h"
#include "SwitchValue.h"
#include "VsenseChannelHandle.h"

namespace py = pybind11;

namespace pyquillon {

// Each property pairs a getter and a setter of the handle. No value is checked here: the Python
// argument goes straight to the handle's setter, once pybind11 has converted it to that setter's
// parameter type.
void bindChannels(py::module_& module)
{
    // The Python name SmuChannel differs from the C++ type SmuChannelHandle. Scripts see only the
    // name given here, so renaming the C++ type leaves them working.
    py::class_<SmuChannelHandle>(module, "SmuChannel",
                                 "An SMU channel of the unit: unit.smu1 or unit.smu2.\n\n"
                                 "Every property reads or writes the unit in one exchange. A value outside what the "
                                 "window's fields accept raises ValueError before anything is sent; a lost unit "
                                 "raises quillon.CommunicationError. While a stream runs, writes go to its loop, "
                                 "which performs them before its next pass; reads are refused then.")
        .def_property_readonly("name", &SmuChannelHandle::name, "'smu1' or 'smu2'.")
        .def_property("voltage", &SmuChannelHandle::voltage, &SmuChannelHandle::setVoltage,
                      "The output voltage set, in V: -10.5 to 10.5.")
        .def_property("current_range", &SmuChannelHandle::currentRange, &SmuChannelHandle::setCurrentRange,
                      "The current range by its full scale, in A, as the window's Current Range list names "
                      "it: 0.2 (200 mA; 0.15 on firmware before 2.4.0), 0.02, 0.002, 0.0002 or 2e-05 (20 uA). "
                      "Any other value raises ValueError naming these. Setting it also sets the range's own "
                      "current limit.")
        .def_property("current_limit", &SmuChannelHandle::currentLimit, &SmuChannelHandle::setCurrentLimit,
                      "The current limit, in A, within what the current range allows (once this object has read "
                      "or set the range; any range's bounds before that).")
        .def_property("voltage_limit", &SmuChannelHandle::voltageLimit, &SmuChannelHandle::setVoltageLimit,
                      "The voltage limit, in V: above 0 up to 10.5.")
        .def_property("sampling_rate", &SmuChannelHandle::samplingRate, &SmuChannelHandle::setSamplingRate,
                      "The samples averaged into each reading, as the window's Sampling Rate list shows "
                      "them: 128, 256, 512, 1024, 2048, 4096, 8192, 16384 or 32768. More is slower and "
                      "quieter.")
        .def_property("osr", &SmuChannelHandle::osr, &SmuChannelHandle::setOsr,
                      "The unit's oversampling code for sampling_rate: 1 (128 samples) to 9 (32768), each one "
                      "doubling the samples.")
        .def_property(
            "enabled", &SmuChannelHandle::enabled,
            [](SmuChannelHandle& channel, const py::object& value) {
                // The setter takes a py::object rather than a bool, so pybind11 neither converts
                // nor rejects the value itself. switchValue receives it unconverted, together with
                // the property's name.
                channel.setEnabled(switchValue(value, "enabled"));
            },
            "Whether the output is on: read from the unit when it was opened, then as set here "
            "(reading it sends nothing).")
        .def_property_readonly("tripped", &SmuChannelHandle::tripped,
                               "Whether the channel is at its current or voltage limit now.")
        .def("measure", &SmuChannelHandle::measure,
             "Measures the channel once: a quillon.Reading(voltage, current) in V and A.")
        .def("__repr__", &SmuChannelHandle::repr);

    // The voltage-sense channel has only sampling, osr, enabled and measure. It has no voltage,
    // range, limits or tripped state, so those names do not exist on a VsenseChannel object.
    py::class_<VsenseChannelHandle>(module, "VsenseChannel",
                                    "A voltage-sense channel of the unit: unit.vsense1 or unit.vsense2.")
        .def_property_readonly("name", &VsenseChannelHandle::name, "'vsense1' or 'vsense2'.")
        .def_property("sampling_rate", &VsenseChannelHandle::samplingRate, &VsenseChannelHandle::setSamplingRate,
                      "The samples averaged into each reading: 128, 256, 512, 1024, 2048, 4096, 8192, 16384 or "
                      "32768.")
        .def_property("osr", &VsenseChannelHandle::osr, &VsenseChannelHandle::setOsr,
                      "The unit's oversampling code for sampling_rate: 1 (128 samples) to 9 (32768).")
        .def_property(
            "enabled", &VsenseChannelHandle::enabled,
            [](VsenseChannelHandle& channel, const py::object& value) {
                // The same pass-through as the SMU channel's enabled setter, so both channel kinds
                // accept the same values for enabled.
                channel.setEnabled(switchValue(value, "enabled"));
            },
            "Whether the channel is on (as read when the unit was opened, then as set here).")
        .def("measure", &VsenseChannelHandle::measure, "Measures the voltage once, in V.")
        .def("__repr__", &VsenseChannelHandle::repr);
}

// Results are bound apart from the channels. These classes are returned by Unit.sweep() and
// Unit.stream(), whose bindings are not in this function.
void bindCurveAndStream(py::module_& module)
{
    // channel is not a method of SweepCurve: the lambda reads voltage_source from the curve's
    // settings(). In save, py::kw_only makes layout and context keyword-only, so save('a.csv',
    // 'long') fails and save('a.csv', layout='long') works.
    py::class_<SweepCurve>(module, "Curve",
                           "The result of Unit.sweep(): the set voltages' readings and the settings that made "
                           "them.")
        .def_property_readonly("voltage", &SweepCurve::voltage, "The measured voltages in V, a read-only numpy array.")
        .def_property_readonly("current", &SweepCurve::current, "The measured currents in A, a read-only numpy array.")
        .def_property_readonly("label", &SweepCurve::label,
                               "The curve's label in saved files: the sweep's label, or 'Measurement 1'.")
        .def_property_readonly(
            "channel", [](const SweepCurve& curve) { return curve.settings().voltage_source; },
            "The SMU channel that swept: 1 or 2.")
        .def_property_readonly("complete", &SweepCurve::complete,
                               "False when a stop ended the sweep before its last point.")
        .def("save", &SweepCurve::save, py::arg("path"), py::kw_only(), py::arg("layout") = "iv",
             py::arg("context") = true,
             "Writes the curve to `path` (a str or an os.PathLike such as pathlib.Path), comma-separated for a "
             "name ending in .csv, tab-separated for .txt (ValueError for any other). layout='iv' (the default) is the "
             "IV tab's layout, which the window loads: two columns "
             "headed 'LABEL Voltage (V)' and 'LABEL Current (A)'; layout='long' writes one row per point: Curve, "
             "Label, Secondary Voltage (V), Voltage (V), Current (A). The file is replaced whole or left as it was; "
             "OSError when it cannot be written. With context=True (the default) the sweep's context goes beside "
             "it as PATH.json: the program, the unit's serial number, versions and address, start and end, the "
             "sweep's plan and the channels' settings; one that cannot be written is a RuntimeWarning.")
        .def_property_readonly(
            "secondary_voltage",
            [](const SweepCurve& curve) -> py::object {
                // The optional is unwrapped here because the return type is py::object. For
                // example, a held 0.5 becomes a Python float 0.5, while an empty optional falls
                // through to the line that returns None.
                if (const std::optional<double> held = curve.secondaryVoltage()) {
                    // py::float_ is built explicitly because both branches must yield the same C++
                    // type, py::object.
                    return py::float_(*held);
                }
                // An empty optional, as in a single sweep, yields None rather than a number.
                return py::none();
            },
            "The voltage the other SMU channel was held at for this curve of a family, in V; None for a single "
            "sweep.")
        .def_property_readonly("secondary_current", &SweepCurve::secondaryCurrent,
                               "The other SMU channel's current at every point in A (a read-only numpy array) when "
                               "the sweep recorded it (secondary_current=True), else None.")
        .def_property_readonly("secondary_readings", &SweepCurve::secondaryReadings,
                               "The other SMU channel's measured voltage at every point in V when recorded, else "
                               "None.")
        .def("__len__", &SweepCurve::size)
        .def("__repr__", &SweepCurve::repr);

    // reference_internal makes the Curve returned by family[i] refer to the curve inside the
    // Family and keeps the Family alive while that Curve is held. keep_alive<0, 1> on __iter__
    // likewise keeps the Family alive for as long as its iterator exists.
    py::class_<SweepFamily>(module, "Family",
                            "The result of Unit.sweep() with a stepped secondary voltage: its curves (quillon.Curve) "
                            "in the order measured, one per secondary voltage.")
        .def("__len__", &SweepFamily::size)
        .def("__getitem__", &SweepFamily::at, py::arg("index"), py::return_value_policy::reference_internal)
        .def(
            "__iter__",
            [](const SweepFamily& family) { return py::make_iterator(family.curves().begin(), family.curves().end()); },
            py::keep_alive<0, 1>())
        .def_property_readonly("secondary_voltages", &SweepFamily::secondaryVoltages,
                               "The other channel's voltage of each curve, in V, a read-only numpy array.")
        .def_property_readonly("complete", &SweepFamily::complete,
                               "False when a stop or a failure ended the family before its last point.")
        .def("save", &SweepFamily::save, py::arg("path"), py::kw_only(), py::arg("layout") = "iv",
             py::arg("context") = true,
             "Writes every curve: layout='iv' (the default) in the IV tab's layout, two columns per curve (four "
             "with the secondary current), which the IV tab's Load Curves reads back; layout='long' one row per "
             "point with the curve's number, label and secondary voltage on each. .csv or .txt as Curve.save; with "
             "context=True the family's context goes beside it as PATH.json.")
        .def("__repr__", &SweepFamily::repr);

    // __iter__ and __enter__ both take and return the Python object itself. The stream is
    // therefore its own iterator, and `with unit.stream() as s` binds the same object rather than
    // a new wrapper.
    py::class_<LoopStream>(module, "Stream",
                           "The samples of the measurement loop, from Unit.stream(): an iterator, and a context "
                           "manager that ends the loop when its block is left.")
        .def("__iter__", [](py::object self) { return self; })
        .def("__next__", &LoopStream::next)
        .def("_newest", &LoopStream::newest,
             "The newest sample that has already arrived, older ones passed over; None when none has.")
        .def("close", &LoopStream::close, "Ends the loop, leaving the channels as they are.")
        .def("__enter__", [](py::object self) { return self; })
        .def(
            "__exit__",
            [](LoopStream& stream, const py::object& type, const py::object&, const py::object&) {
                // Only the exception type is passed on, and the value and traceback are ignored.
                // When the block ends normally, that type is None.
                stream.exit(type);
                // Returning false tells Python not to suppress the exception. Anything raised
                // inside the with-block, Ctrl+C included, propagates once the loop has ended.
                return false;
            },
            "Ends the loop: by Ctrl+C, quillon.Terminated or another exit (a BaseException that is no "
            "Exception) with every channel switched off, else leaving them as they are.")
        .def("__repr__", &LoopStream::repr);
}

}  // namespace pyquillon
