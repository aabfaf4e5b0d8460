"""Streams from Python: the loop's samples, interval and duration, settings during a
stream, Ctrl+C in a child process, a lost unit."""

import datetime
import os
import math
import signal
import subprocess
import sys

import pytest

import quillon
from conftest import wait_for_line

ADDRESS = "127.0.0.233"


@pytest.fixture
def sim(start_unit):
    return start_unit(ADDRESS)


def test_a_stream_hands_out_the_loops_samples(sim):
    with quillon.open(ADDRESS) as unit:
        unit.smu1.voltage = 1.0
        unit.smu1.enabled = True
        unit.vsense2.enabled = True
        sim.clear(after="vsense2 set enabled True")
        # Samples carry the time of their pass to the millisecond.
        now = datetime.datetime.now(datetime.timezone.utc)
        before = now.replace(microsecond=now.microsecond // 1000 * 1000)
        samples = []
        for sample in unit.stream():
            samples.append(sample)
            if len(samples) == 5:
                break
        after = datetime.datetime.now(datetime.timezone.utc)
        # Each pass asks the error flag, measures SMU 1 and Vsense 2; nothing else.
        assert set(sim.commands()) == {"smu1 get error", "smu1 measure", "vsense2 measure"}
    for sample in samples:
        assert isinstance(sample, quillon.Sample)
        # Aware, in the local zone: it compares with UTC times and shows the local offset.
        assert before <= sample.timestamp <= after
        assert sample.timestamp.utcoffset() == sample.timestamp.astimezone().utcoffset()
        assert sample.smu1_voltage == pytest.approx(1.0, abs=0.01)
        assert sample.smu1_current == pytest.approx(1e-3, rel=0.01)
        # Channels that were not measured read NaN, not a reading of 0.
        assert all(math.isnan(value) for value in (sample.smu2_voltage, sample.smu2_current, sample.vsense1_voltage))
        assert not math.isnan(sample.vsense2_voltage)
    assert [s.timestamp for s in samples] == sorted(s.timestamp for s in samples)


def test_timestamps_carry_the_local_zone(sim):
    # A zone of the script's own, in the POSIX form that needs no zone database: UTC+05:30.
    script = f"""
import quillon
with quillon.open("{ADDRESS}") as unit:
    unit.smu1.enabled = True
    print(next(iter(unit.stream())).timestamp.isoformat())
"""
    shown = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=30,
                           env=dict(os.environ, TZ="QLN-05:30"))
    assert shown.returncode == 0, shown.stderr
    assert shown.stdout.strip().endswith("+05:30"), shown.stdout


def test_interval_and_duration(sim):
    with quillon.open(ADDRESS) as unit:
        unit.smu1.enabled = True
        start = datetime.datetime.now()
        with unit.stream(interval=0.2, duration=1.0) as stream:
            samples = list(stream)
        elapsed = (datetime.datetime.now() - start).total_seconds()
    assert 1.0 <= elapsed < 2.0
    assert 4 <= len(samples) <= 6
    gaps = [(b.timestamp - a.timestamp).total_seconds() for a, b in zip(samples, samples[1:])]
    assert min(gaps) >= 0.2


def test_settings_during_a_stream_go_to_its_loop_and_reads_are_refused(sim):
    with quillon.open(ADDRESS) as unit:
        unit.smu1.enabled = True
        with unit.stream() as stream:
            next(stream)
            unit.smu1.voltage = 2.5
            sim.wait_for(lambda commands: "smu1 set voltage 2.5" in commands)
            with pytest.raises(RuntimeError, match="while a stream runs"):
                unit.smu1.voltage
            with pytest.raises(RuntimeError, match="while a stream runs"):
                unit.sweep(start=0, end=1, step=0.5)
            with pytest.raises(ValueError, match="smu1.voltage takes"):
                unit.smu1.voltage = 20
            sample = next(stream)
            while sample.smu1_voltage < 2.4:
                sample = next(stream)
        # Ending the stream leaves the channel on.
        assert unit.smu1.enabled
        assert unit.smu1.measure().voltage == pytest.approx(2.5, abs=0.01)


def test_a_stream_needs_a_channel_that_is_on(sim):
    with quillon.open(ADDRESS) as unit:
        sim.clear()
        with pytest.raises(ValueError, match="no channel of the unit at 127.0.0.233 is on"):
            unit.stream()
        assert sim.commands() == []


def test_ctrl_c_stops_a_stream_and_switches_off(sim, python_child):
    child = python_child(f"""
import quillon
unit = quillon.open("{ADDRESS}")
unit.smu1.enabled = True
unit.vsense1.enabled = True
with unit.stream(interval=0.05) as stream:
    for sample in stream:
        print("sample", flush=True)
""")
    wait_for_line(child.stdout, "sample")
    sim.clear()
    child.send_signal(signal.SIGINT)
    _, errors = child.communicate(timeout=1.5)
    assert child.returncode != 0 and "KeyboardInterrupt" in errors
    # The stream's own switch-off: the unit was not opened in a block that would do it.
    switch_off = ["smu1 set enabled False", "vsense1 set enabled False", "vsense2 set enabled False"]
    sim.wait_for(lambda commands: commands[-3:] == switch_off)


def test_a_lost_unit_ends_the_stream_with_communication_error(start_unit):
    sim = start_unit(ADDRESS)
    unit = quillon.open(ADDRESS)
    unit.smu1.enabled = True
    stream = unit.stream()
    next(stream)
    sim.stop()
    with pytest.raises(quillon.CommunicationError, match="communication with the unit failed"):
        for _ in stream:
            pass
    with pytest.raises(quillon.CommunicationError):
        unit.close()


def test_two_threads_iterating_one_stream_both_end(sim):
    import threading

    with quillon.open(ADDRESS) as unit:
        unit.smu1.enabled = True
        stream = unit.stream(duration=1.0)
        counts = []

        def read():
            counts.append(sum(1 for _ in stream))

        readers = [threading.Thread(target=read, daemon=True) for _ in range(2)]
        for reader in readers:
            reader.start()
        for reader in readers:
            reader.join(timeout=10)
        assert not any(reader.is_alive() for reader in readers)
        assert len(counts) == 2 and sum(counts) >= 2


def test_several_units_stream_side_by_side_and_an_exception_switches_every_unit_off(start_unit):
    one = start_unit("127.0.0.225")
    other = start_unit("127.0.0.226", "--board-number", "1235")
    rows = []
    with pytest.raises(RuntimeError, match="enough"):
        with quillon.open(one.address) as first, quillon.open(other.address) as second:
            for unit in (first, second):
                unit.smu1.voltage = 1.0
                unit.smu1.enabled = True
            for row in quillon.stream([first, second]):
                rows.append(row)
                if len(rows) == 3:
                    raise RuntimeError("enough")
    for row in rows:
        assert row["R4417-1234 smu1_voltage"] == pytest.approx(1.0, abs=0.01)
        assert row["R4417-1235 smu1_current"] == pytest.approx(1e-3, rel=0.01)
    assert 0 <= rows[0]["elapsed"] <= rows[1]["elapsed"] <= rows[2]["elapsed"]
    def switched_off_last(commands):
        switches = [c for c in commands if c.startswith("smu1 set enabled")]
        return switches[-1:] == ["smu1 set enabled False"]

    for sim in (one, other):
        sim.wait_for(switched_off_last)
