"""Sweeps from Python: the engine's command sequence and arrays, progress, the saved
layout, refusals, Ctrl+C in a child process, a lost unit."""

import pathlib
import signal

import numpy as np
import pytest

import quillon
from conftest import wait_for_line

ADDRESS = "127.0.0.232"
OFF_AT_ZERO = ["smu1 set enabled False", "smu1 set voltage 0.0", "smu2 set voltage 0.0"]


@pytest.fixture
def sim(start_unit):
    return start_unit(ADDRESS)


def test_a_sweep_sends_the_engines_commands_and_returns_arrays(sim):
    progress = []
    with quillon.open(ADDRESS) as unit:
        sim.clear()
        curve = unit.sweep(
            channel=1, start=0.0, end=1.0, step=0.5, current_range=0.02, sampling_rate=512,
            progress=lambda *point: progress.append(point),
        )
        expected = [
            # What the curve's context file needs and nobody has read yet, once per unit.
            "eth0 mac", "smu1 get voltage", "smu1 get range", "smu1 get osr", "smu1 get limitv", "smu1 get limiti",
            "smu1 set range 2", "smu1 set limiti 0.0225", "smu1 set osr 3", "smu1 set voltage 0.0",
            "smu1 set enabled True",
            "smu1 set voltage 0.0", "smu1 measure",
            "smu1 set voltage 0.5", "smu1 measure",
            "smu1 set voltage 1.0", "smu1 measure",
            *OFF_AT_ZERO,
        ]
        assert sim.received(expected) == expected
    assert isinstance(curve.voltage, np.ndarray) and curve.voltage.dtype == np.float64
    np.testing.assert_allclose(curve.voltage, [0.0, 0.5, 1.0], atol=1e-3)
    # 1 kOhm: the current follows the voltage.
    np.testing.assert_allclose(curve.current, [0.0, 0.5e-3, 1e-3], atol=1e-5)
    assert not curve.voltage.flags.writeable
    assert [point[:2] for point in progress] == [(1, 3), (2, 3), (3, 3)]
    assert progress[-1][2:] == (curve.voltage[-1], curve.current[-1])
    assert curve.complete and len(curve) == 3 and curve.channel == 1
    assert repr(curve) == "<quillon.Curve 'Measurement 1': 3 points on smu1, 0.0 V to 1.0 V in steps of 0.5 V>"


def test_a_curve_saves_in_the_iv_tabs_layout(sim, tmp_path):
    with quillon.open(ADDRESS) as unit:
        curve = unit.sweep(start=0.0, end=0.2, step=0.1, hysteresis=True, label="Cell, A")
    assert len(curve) == 6
    path = tmp_path / "cell.csv"
    curve.save(path)
    lines = path.read_text().splitlines()
    assert lines[0] == '"Cell, A Voltage (V)","Cell, A Current (A)"'
    assert len(lines) == 7
    first = lines[1].split(",")
    assert float(first[0]) == curve.voltage[0] and float(first[1]) == curve.current[0]
    curve.save(bytes(tmp_path / "cell.txt"))
    assert (tmp_path / "cell.txt").read_text().splitlines()[0] == "Cell, A Voltage (V)\tCell, A Current (A)"
    with pytest.raises(ValueError, match=r"Invalid file type: \.dat\."):
        curve.save(str(tmp_path / "cell.dat"))
    assert not (tmp_path / "cell.dat").exists()


@pytest.mark.parametrize(
    "settings, message",
    [
        (dict(start=0, end=11, step=1), "The end voltage must be from -10.5 V to 10.5 V, not 11.0 V."),
        (dict(start=0, end=1, step=0), "step"),
        (dict(start=0, end=1, step=0.5, settle=-1), "settle"),
        (dict(start=0, end=1, step=0.5, channel=3), "from 1 to 2"),
        (dict(start=0, end=1, step=0.5, current_range=0.03),
         "current_range takes a range's full-scale current in A: 0.2, 0.02, 0.002, 0.0002 or 2e-05, not '0.03'"),
        (dict(start=0, end=1, step=0.5, current_range="fixed"),
         "current_range takes 'auto' or a whole number from 1 to 5, not 'fixed'"),
        (dict(start=0, end=1, step=0.5, sampling_rate=100),
         "sampling_rate takes the samples per reading: 128, 256, 512, 1024, 2048, 4096, 8192, 16384 or 32768, "
         "not '100'"),
        (dict(start=0, end=1, step=0.5, osr=10), "osr takes a whole number from 1 to 9, not '10'"),
        (dict(start=0, end=1, step=0.5, osr=3, sampling_rate=512), "give sampling_rate or osr, not both"),
    ],
)
def test_refused_settings_send_nothing(sim, settings, message):
    with quillon.open(ADDRESS) as unit:
        sim.clear()
        with pytest.raises(ValueError, match=message.replace(".", r"\.").replace("(", r"\(").replace(")", r"\)")):
            unit.sweep(**settings)
        assert sim.commands() == []


def test_an_exception_in_progress_stops_the_sweep_with_the_points_so_far(sim):
    def progress(point, points, voltage, current):
        if point == 2:
            raise RuntimeError("enough")

    with quillon.open(ADDRESS) as unit:
        with pytest.raises(RuntimeError, match="enough") as stopped:
            unit.sweep(start=0.0, end=1.0, step=0.1, settle=0.2, progress=progress)
        sim.wait_for(lambda commands: commands[-3:] == OFF_AT_ZERO)
        assert len(stopped.value.curve) >= 2 and not stopped.value.curve.complete
        # The unit is free for the next sweep.
        assert len(unit.sweep(start=0.0, end=0.1, step=0.1)) == 2


def test_ctrl_c_stops_a_sweep_and_switches_off(sim, python_child):
    child = python_child(f"""
import quillon
with quillon.open("{ADDRESS}") as unit:
    try:
        unit.sweep(start=0.0, end=1.0, step=0.01, settle=30.0, current_range=0.2,
                   progress=lambda *p: print("point", flush=True))
    except KeyboardInterrupt as stop:
        print("interrupted with", len(stop.curve), "points", flush=True)
        raise
""")
    # The first point's settle wait is running once its voltage has gone out.
    sim.wait_for(lambda commands: "smu1 set enabled True" in commands)
    sim.wait_for(lambda commands: commands.count("smu1 set voltage 0.0") >= 2)
    child.send_signal(signal.SIGINT)
    wait_for_line(child.stdout, "interrupted with 0 points", timeout=1.5)
    _, errors = child.communicate(timeout=10)
    assert child.returncode != 0 and "KeyboardInterrupt" in errors
    # The sweep's own switch-off, then the block's.
    switch_off = [*OFF_AT_ZERO, "vsense1 set enabled False", "vsense2 set enabled False"]
    sim.wait_for(lambda commands: commands[-5:] == switch_off)


def test_a_lost_unit_raises_communication_error(start_unit):
    # The opening takes 6 commands, the context's reads 6, the set-up 5 more: the unit goes
    # silent at the first point.
    start_unit(ADDRESS, "--drop-after", "18")
    unit = quillon.open(ADDRESS)
    with pytest.raises(quillon.CommunicationError, match="communication with the unit failed") as failure:
        unit.sweep(start=0.0, end=1.0, step=0.5, current_range=0.2)
    assert "Error measuring smu1" in str(failure.value) or "8888" in str(failure.value)
    # The unit is free again: the next request meets the lost unit too.
    with pytest.raises(quillon.CommunicationError):
        unit.smu1.measure()


TRANSISTOR = "127.0.0.165"


def test_a_family_steps_the_other_channel_and_keeps_each_curves_voltage(start_unit, tmp_path):
    start_unit(TRANSISTOR, "--load", "transistor")
    told = []

    def progress(point, points, voltage, current, *, curve, curves):
        told.append((curve, curves, point, points))

    with quillon.open(TRANSISTOR) as unit:
        family = unit.sweep(start=0.0, end=1.0, step=0.5, secondary_start=1.5, secondary_end=2.5,
                            secondary_step=0.5, secondary_current=True, label="Output", progress=progress)
    assert isinstance(family, quillon.Family) and family.complete and len(family) == 3
    np.testing.assert_allclose(family.secondary_voltages, [1.5, 2.0, 2.5])
    assert [curve.secondary_voltage for curve in family] == [1.5, 2.0, 2.5]
    assert all(len(curve) == 3 and curve.secondary_current is not None for curve in family)
    assert len(family[-1].secondary_current) == 3
    assert told[0] == (1, 3, 1, 3) and told[-1] == (3, 3, 3, 3)
    # A higher gate voltage lets more drain current through.
    assert family[2].current[-1] > family[0].current[-1]
    path = tmp_path / "family.csv"
    family.save(str(path))
    header = path.read_text().splitlines()[0].split(",")
    assert len(header) == 3 * 4 and "Output" in header[0] and "1.500" in header[0]


def test_a_family_refuses_a_partial_step(sim):
    with quillon.open(ADDRESS) as unit:
        sim.clear()
        with pytest.raises(ValueError, match="secondary_start, secondary_end and secondary_step together"):
            unit.sweep(start=0.0, end=1.0, step=0.5, secondary_start=1.0)
        assert sim.commands() == []


def test_a_failed_sweep_keeps_the_points_measured_so_far(start_unit):
    sim = start_unit(ADDRESS)
    unit = quillon.open(ADDRESS)

    def progress(point, points, voltage, current):
        if point == 3:
            sim.stop()

    with pytest.raises(quillon.CommunicationError) as failure:
        unit.sweep(start=0.0, end=1.0, step=0.1, settle=0.05, progress=progress)
    curve = failure.value.curve
    assert 3 <= len(curve) < 11 and not curve.complete
    assert curve.voltage[2] == pytest.approx(0.2, abs=1e-3)


def test_a_script_that_ends_during_a_daemon_sweep_switches_off(sim, python_child):
    child = python_child(f"""
import threading, time
import quillon
unit = quillon.open("{ADDRESS}")
threading.Thread(target=lambda: unit.sweep(start=0.0, end=1.0, step=0.01, settle=30.0, secondary_voltage=1.0,
                                           progress=lambda *p: None), daemon=True).start()
print("sweeping", flush=True)
time.sleep(1)
""")
    sim.wait_for(lambda commands: "smu2 set enabled True" in commands)
    _, errors = child.communicate(timeout=20)
    assert child.returncode == 0, errors
    assert "terminate called" not in errors
    sim.wait_for(lambda commands: commands[-3:] == OFF_AT_ZERO or "smu2 set enabled False" in commands)
    commands = sim.commands()
    last_on = max(i for i, c in enumerate(commands) if c.endswith("set enabled True"))
    after = commands[last_on + 1:]
    assert "smu1 set enabled False" in after and "smu2 set enabled False" in after, commands[-8:]
