"""SIGTERM and SIGHUP while a unit is open: quillon.Terminated switches the outputs off as
Ctrl+C does, in child processes that stream or sweep; the handlers come and go with the
units."""

import gc
import signal

import pytest

import quillon
from conftest import wait_for_line

ADDRESS = "127.0.0.187"
OFF = ["vsense1 set enabled False", "vsense2 set enabled False"]


@pytest.fixture
def sim(start_unit):
    return start_unit(ADDRESS)


@pytest.fixture
def default_handlers():
    """SIGTERM and SIGHUP at their default action for the test, and as they were after it."""
    saved = {number: signal.getsignal(number) for number in (signal.SIGTERM, signal.SIGHUP)}
    for number in saved:
        signal.signal(number, signal.SIG_DFL)
    yield
    for number, handler in saved.items():
        signal.signal(number, handler)


STREAM_IN_UNIT_BLOCK = f"""
import quillon
with quillon.open("{ADDRESS}") as unit:
    unit.smu1.voltage = 1.0
    unit.smu1.enabled = True
    unit.vsense1.enabled = True
    for sample in unit.stream(interval=0.05):
        print("sample", flush=True)
"""

# The signal comes while the loop's body runs, not while the stream waits for a sample:
# the stream's own block is what switches off.
STREAM_IN_ITS_OWN_BLOCK = f"""
import time
import quillon
unit = quillon.open("{ADDRESS}")
unit.smu1.voltage = 1.0
unit.smu1.enabled = True
unit.vsense1.enabled = True
with unit.stream(interval=0.05) as stream:
    for sample in stream:
        print("sample", flush=True)
        time.sleep(60)
"""


@pytest.mark.parametrize("number", [signal.SIGTERM, signal.SIGHUP], ids=["SIGTERM", "SIGHUP"])
@pytest.mark.parametrize("script", [STREAM_IN_UNIT_BLOCK, STREAM_IN_ITS_OWN_BLOCK], ids=["unit block", "stream block"])
def test_a_termination_signal_switches_a_streaming_script_off(sim, python_child, number, script):
    child = python_child(script)
    wait_for_line(child.stdout, "sample")
    sim.clear()
    child.send_signal(number)
    _, errors = child.communicate(timeout=10)
    # Ended as the signal would end it, after the switch-off, and quietly: a SystemExit.
    assert child.returncode == 128 + number
    assert errors == ""
    commands = sim.wait_for(lambda commands: commands[-2:] == OFF)
    assert "smu1 set enabled False" in commands


def test_a_termination_signal_stops_a_sweep_with_its_points(sim, python_child):
    child = python_child(f"""
import quillon
with quillon.open("{ADDRESS}") as unit:
    try:
        unit.sweep(start=0.0, end=1.0, step=0.01, settle=30.0, current_range=0.2)
    except quillon.Terminated as stop:
        print("terminated by", stop.signal.name, "with", len(stop.curve), "points", flush=True)
        raise
""")
    sim.wait_for(lambda commands: commands.count("smu1 set voltage 0.0") >= 2)
    child.send_signal(signal.SIGTERM)
    wait_for_line(child.stdout, "terminated by SIGTERM with 0 points")
    child.communicate(timeout=10)
    assert child.returncode == 143
    # The sweep's own switch-off to 0 V, then the block's.
    off_at_zero = ["smu1 set enabled False", "smu1 set voltage 0.0", "smu2 set voltage 0.0", *OFF]
    sim.wait_for(lambda commands: commands[-5:] == off_at_zero)


def test_terminated_is_a_quiet_exit_with_the_shells_status():
    stop = quillon.Terminated(signal.SIGHUP)
    assert isinstance(stop, SystemExit) and stop.code == 129
    assert stop.signal is signal.SIGHUP and str(stop) == "terminated by SIGHUP"
    assert quillon.Terminated.__module__ == "quillon"


def test_the_handlers_are_there_while_a_unit_is_open(sim, default_handlers):
    first = quillon.open(ADDRESS)
    second = quillon.open(ADDRESS)
    taken = signal.getsignal(signal.SIGTERM)
    assert taken not in (signal.SIG_DFL, None) and signal.getsignal(signal.SIGHUP) is taken
    first.close()
    assert signal.getsignal(signal.SIGTERM) is taken
    with second:
        pass
    assert signal.getsignal(signal.SIGTERM) is signal.SIG_DFL
    assert signal.getsignal(signal.SIGHUP) is signal.SIG_DFL


def test_a_unit_let_go_without_closing_gives_the_handlers_back(sim, default_handlers):
    unit = quillon.open(ADDRESS)
    assert signal.getsignal(signal.SIGTERM) is not signal.SIG_DFL
    del unit
    gc.collect()
    assert signal.getsignal(signal.SIGTERM) is signal.SIG_DFL


def test_what_the_script_chose_for_a_signal_stays(sim, default_handlers):
    def own(number, frame):
        pass

    signal.signal(signal.SIGHUP, signal.SIG_IGN)  # as under nohup
    with quillon.open(ADDRESS):
        assert signal.getsignal(signal.SIGHUP) is signal.SIG_IGN
        # Set while the unit is open: the script's, not to be undone at the close.
        signal.signal(signal.SIGTERM, own)
    assert signal.getsignal(signal.SIGTERM) is own
    assert signal.getsignal(signal.SIGHUP) is signal.SIG_IGN
