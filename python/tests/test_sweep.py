"""Sweeps from Python: the engine's command sequence and arrays, progress, the saved
layout, refusals, Ctrl+C in a child process, a lost unit."""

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
            channel=1, start=0.0, end=1.0, step=0.5, current_range=2, osr=3,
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
    curve.save(str(path))
    lines = path.read_text().splitlines()
    assert lines[0] == '"Cell, A Voltage (V)","Cell, A Current (A)"'
    assert len(lines) == 7
    first = lines[1].split(",")
    assert float(first[0]) == curve.voltage[0] and float(first[1]) == curve.current[0]
    curve.save(str(tmp_path / "cell.txt"))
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
        (dict(start=0, end=1, step=0.5, current_range=6),
         "current_range takes 'auto' or a whole number from 1 to 5, not '6'"),
        (dict(start=0, end=1, step=0.5, current_range="fixed"),
         "current_range takes 'auto' or a whole number from 1 to 5, not 'fixed'"),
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
        unit.sweep(start=0.0, end=1.0, step=0.01, settle=30.0, current_range=1,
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
        unit.sweep(start=0.0, end=1.0, step=0.5, current_range=1)
    assert "Error measuring smu1" in str(failure.value) or "8888" in str(failure.value)
    # The unit is free again: the next request meets the lost unit too.
    with pytest.raises(quillon.CommunicationError):
        unit.smu1.measure()
