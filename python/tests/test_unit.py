"""A unit opened from Python: search, information, every property against the
simulator's command log, refusals before anything is sent, closing."""

import os
import pathlib
import signal
import subprocess
import sys
import time

import pytest

import quillon
from conftest import wait_for_line

ADDRESS = "127.0.0.230"
HALF_ADDRESS = "127.0.0.231"
OLDER_FIRMWARE_ADDRESS = "127.0.0.188"


@pytest.fixture
def sim(start_unit):
    return start_unit(ADDRESS)


def test_find_lists_the_unit_as_the_tool_bar_does(start_unit):
    start_unit(ADDRESS, "--board-number", "4321")
    found = quillon.find(discovery_address=ADDRESS, network_only=True)
    # The serial number spelt as everywhere else; `board` is its older name.
    assert found == [quillon.FoundUnit("R4417-4321", "R4417-4321", ADDRESS)]
    assert found[0].serial == "R4417-4321"
    assert quillon.find(discovery_address=[ADDRESS], network_only=True) == found


def test_find_refuses_an_address_that_is_not_ipv4():
    with pytest.raises(ValueError, match="discovery_address takes IPv4 addresses, not 'not an address'"):
        quillon.find(discovery_address="not an address", network_only=True)


def test_open_reads_the_unit_and_info_reports_it(sim):
    with quillon.open(ADDRESS) as unit:
        assert sim.commands()[:2] == ["version", "serial"]
        sim.clear()
        info = unit.info
        assert info.board_type == "full"
        assert (info.hardware, info.firmware) == ("1.2.0", "2.4.1")
        assert info.board_number == 1234
        assert info.serial == "R4417-1234"
        assert info.mac_address == "02:4B:00:00:04:D2"
        assert sim.commands() == ["version", "eth0 mac", "serial"]
        assert repr(unit) == f"<quillon.Unit at {ADDRESS}: full board, hardware 1.2.0, firmware 2.4.1>"
    assert repr(unit) == f"<quillon.Unit at {ADDRESS}, closed>"


@pytest.mark.parametrize(
    "channel, prop, value, write, read",
    [
        ("smu1", "voltage", 1.5, ["smu1 set voltage 1.5"], "smu1 get voltage"),
        ("smu2", "voltage", -0.25, ["smu2 set voltage -0.25"], "smu2 get voltage"),
        ("smu1", "current_range", 0.02, ["smu1 set range 2", "smu1 set limiti 0.0225"], "smu1 get range"),
        ("smu2", "current_range", 0.2, ["smu2 set range 1", "smu2 set limiti 0.225"], "smu2 get range"),
        ("smu1", "current_range", 2e-5, ["smu1 set range 5", "smu1 set limiti 2.25e-05"], "smu1 get range"),
        ("smu1", "current_limit", 0.01, ["smu1 set limiti 0.01"], "smu1 get limiti"),
        ("smu2", "voltage_limit", 5.0, ["smu2 set limitv 5.0"], "smu2 get limitv"),
        ("smu1", "sampling_rate", 4096, ["smu1 set osr 6"], "smu1 get osr"),
        ("vsense1", "sampling_rate", 32768, ["vsense1 set osr 9"], "vsense1 get osr"),
        ("smu1", "osr", 7, ["smu1 set osr 7"], "smu1 get osr"),
        ("vsense2", "osr", 4, ["vsense2 set osr 4"], "vsense2 get osr"),
    ],
)
def test_a_property_writes_and_reads_the_unit(sim, channel, prop, value, write, read):
    with quillon.open(ADDRESS) as unit:
        target = getattr(unit, channel)
        sim.clear()
        setattr(target, prop, value)
        assert sim.received(write) == write
        sim.clear()
        assert getattr(target, prop) == pytest.approx(value)
        assert sim.commands() == [read]


@pytest.mark.parametrize(
    "prop, value, write, read",
    [
        ("fan", False, "set fan mode False", "get fan mode"),
        ("fan", True, "set fan mode 2", "get fan mode"),
        ("led", False, "set dark mode True", "get dark mode"),
        ("led", True, "set dark mode False", "get dark mode"),
        ("shutter", True, "set shutter True", "get shutter"),
    ],
)
def test_a_unit_setting_writes_and_reads_the_unit(sim, prop, value, write, read):
    with quillon.open(ADDRESS) as unit:
        sim.clear()
        setattr(unit, prop, value)
        assert sim.received([write]) == [write]
        sim.clear()
        assert getattr(unit, prop) is value
        assert sim.commands() == [read]


def test_switching_on_and_measuring(sim):
    with quillon.open(ADDRESS) as unit:
        unit.smu1.voltage = 2.0
        sim.clear()
        unit.smu1.enabled = True
        unit.vsense1.enabled = True
        switch_on = ["smu1 set enabled True", "vsense1 set enabled True"]
        assert sim.received(switch_on) == switch_on
        assert unit.smu1.enabled and unit.vsense1.enabled
        sim.clear()
        reading = unit.smu1.measure()
        # The simulator's default load is 1 kOhm.
        assert reading == quillon.Reading(pytest.approx(2.0, abs=0.01), pytest.approx(2e-3, rel=0.01))
        assert unit.vsense1.measure() == pytest.approx(2.0, abs=0.01)
        assert unit.smu1.tripped is False
        assert sim.commands() == ["smu1 measure", "vsense1 measure", "smu1 get error"]


@pytest.mark.parametrize(
    "channel, prop, value, message",
    [
        ("smu1", "voltage", 10.6, "smu1.voltage takes -10.5 to 10.5 V, not '10.6'"),
        ("smu2", "voltage", float("nan"), "smu2.voltage takes -10.5 to 10.5 V, not 'nan'"),
        ("smu1", "voltage_limit", 0.0, "smu1.voltage_limit takes a limit above 0, not '0.0'"),
        ("smu1", "voltage_limit", 11.0, "smu1.voltage_limit takes 0 to 10.5 V, not '11.0'"),
        ("smu1", "current_limit", 0.5, "smu1.current_limit takes 1e-08 to 0.225 A, not '0.5'"),
        ("smu1", "current_range", 0.03,
         "smu1.current_range takes a range's full-scale current in A: 0.2, 0.02, 0.002, 0.0002 or 2e-05, "
         "not '0.03'"),
        ("smu1", "current_range", 0.15,
         "smu1.current_range takes a range's full-scale current in A: 0.2, 0.02, 0.002, 0.0002 or 2e-05, "
         "not '0.15'"),
        # A script written for the range codes learns what its code stands for.
        ("smu2", "current_range", 2,
         "smu2.current_range takes a range's full-scale current in A: 0.2, 0.02, 0.002, 0.0002 or 2e-05, "
         "not '2' (range code 2 is 0.02)"),
        ("smu1", "current_range", float("inf"),
         "smu1.current_range takes a range's full-scale current in A: 0.2, 0.02, 0.002, 0.0002 or 2e-05, "
         "not 'inf'"),
        ("smu1", "sampling_rate", 1000,
         "smu1.sampling_rate takes the samples per reading: 128, 256, 512, 1024, 2048, 4096, 8192, 16384 or "
         "32768, not '1000'"),
        ("vsense2", "sampling_rate", 6,
         "vsense2.sampling_rate takes the samples per reading: 128, 256, 512, 1024, 2048, 4096, 8192, 16384 or "
         "32768, not '6' (oversampling code 6 is 4096 samples; osr takes the codes)"),
        ("smu1", "osr", 0, "smu1.osr takes a whole number from 1 to 9, not '0'"),
        ("vsense1", "osr", 10, "vsense1.osr takes a whole number from 1 to 9, not '10'"),
    ],
)
def test_a_value_out_of_bounds_is_refused_before_anything_is_sent(sim, channel, prop, value, message):
    with quillon.open(ADDRESS) as unit:
        target = getattr(unit, channel)
        sim.clear()
        with pytest.raises(ValueError) as refusal:
            setattr(target, prop, value)
        assert str(refusal.value) == message
        assert sim.commands() == []


@pytest.mark.parametrize("prop", ["current_range", "sampling_rate"])
@pytest.mark.parametrize("value", ["20mA", True, None, 1j])
def test_a_quantity_of_another_type_is_a_type_error(sim, prop, value):
    with quillon.open(ADDRESS) as unit:
        sim.clear()
        with pytest.raises(TypeError, match=rf"smu1.{prop} takes a number \(.*\), not {type(value).__name__}$"):
            setattr(unit.smu1, prop, value)
        assert sim.commands() == []


def test_the_largest_range_is_150_milliamperes_on_older_firmware(start_unit):
    sim = start_unit(OLDER_FIRMWARE_ADDRESS, "--firmware", "2.3.0")
    with quillon.open(OLDER_FIRMWARE_ADDRESS) as unit:
        sim.clear()
        unit.smu1.current_range = 0.15
        assert sim.received(["smu1 set range 1"])[0] == "smu1 set range 1"
        assert unit.smu1.current_range == 0.15
        with pytest.raises(ValueError, match=r"in A: 0\.15, 0\.02, 0\.002, 0\.0002 or 2e-05, not '0\.2'$"):
            unit.smu1.current_range = 0.2


def test_the_current_limit_follows_the_range_this_object_set(sim):
    with quillon.open(ADDRESS) as unit:
        unit.smu1.current_range = 200e-6
        sim.clear(after="smu1 set limiti 0.000225")
        with pytest.raises(ValueError, match=r"smu1.current_limit takes 1e-07 to 0.000225 A, not '0.001'"):
            unit.smu1.current_limit = 1e-3
        assert sim.commands() == []


def test_leaving_the_block_switches_every_channel_off(sim):
    with quillon.open(ADDRESS) as unit:
        unit.smu1.enabled = True
        unit.smu2.enabled = True
        sim.clear(after="smu2 set enabled True")
    switch_off = [
        "smu1 set enabled False",
        "smu2 set enabled False",
        "vsense1 set enabled False",
        "vsense2 set enabled False",
    ]
    assert sim.received(switch_off) == switch_off
    assert unit.closed
    with pytest.raises(ValueError, match=f"the unit at {ADDRESS} is closed"):
        unit.smu1.voltage = 1.0
    # A second close does nothing.
    sim.clear()
    unit.close()
    assert sim.commands() == []


def test_leaving_the_block_by_an_exception_switches_off_and_keeps_the_exception(sim):
    with pytest.raises(ZeroDivisionError):
        with quillon.open(ADDRESS) as unit:
            unit.smu1.enabled = True
            sim.clear(after="smu1 set enabled True")
            1 / 0
    assert sim.received(["smu1 set enabled False"])[0] == "smu1 set enabled False"


def test_a_unit_that_cannot_be_reached_raises_communication_error():
    # Nothing listens on this address in the test's network.
    with pytest.raises(quillon.CommunicationError, match="cannot reach the unit at 127.0.0.239") as failure:
        quillon.open("127.0.0.239")
    assert isinstance(failure.value, ConnectionError)


def test_a_lost_unit_raises_communication_error(start_unit):
    sim = start_unit(ADDRESS)
    unit = quillon.open(ADDRESS)
    sim.stop()
    with pytest.raises(quillon.CommunicationError, match="communication with the unit failed"):
        unit.smu1.measure()
    # The SMU channels are known to be off and need no command; the Vsense ones do.
    with pytest.raises(quillon.CommunicationError, match="could not switch vsense1, vsense2 off"):
        unit.close()


def test_a_half_board_has_no_second_channels(start_unit):
    start_unit(HALF_ADDRESS, "--board", "half")
    with quillon.open(HALF_ADDRESS) as unit:
        assert unit.board_type == "half"
        with pytest.raises(ValueError, match=f"smu2 is not fitted on the half board at {HALF_ADDRESS}"):
            unit.smu2
        with pytest.raises(ValueError, match="vsense2 is not fitted"):
            unit.vsense2
        with pytest.raises(ValueError, match="smu2 is not fitted"):
            unit.sweep(channel=1, start=0, end=1, step=0.5, secondary_voltage=1.0)


def test_the_libraries_log_records_go_to_python_logging(sim, caplog):
    caplog.set_level("INFO", logger="quillon")
    with quillon.open(ADDRESS) as unit:
        unit.smu1.osr
    assert any(
        record.name == "quillon" and record.getMessage().startswith(f"models.KelvraSMU: Unit at {ADDRESS}")
        for record in caplog.records
    ), caplog.records


def test_an_address_may_be_a_path(sim):
    with quillon.open(pathlib.PurePosixPath(ADDRESS)) as unit:
        assert unit.address == ADDRESS
    with pytest.raises(TypeError, match="address takes a str or an os.PathLike, not int$"):
        quillon.open(42)


def test_open_is_not_exported_by_a_star_import():
    assert "open" not in quillon.__all__
    names = {}
    exec("from quillon import *", names)
    assert "open" not in names and "Terminated" in names
    assert quillon.open.__module__ == "quillon" and "SIGTERM" in quillon.open.__doc__


@pytest.mark.parametrize("configured", [False, True], ids=["no logging set up", "logging set up"])
def test_the_module_prints_nothing_itself_and_logs_through_logging(configured):
    # A port that is not there: the unit model logs that it found no versions, then fails.
    script = """
import logging, quillon
if CONFIGURED:
    logging.basicConfig(format="%(name)s %(levelname)s %(message)s")
try:
    quillon.open("/dev/ttyQuillonNowhere")
except quillon.CommunicationError as failure:
    print("refused")
""".replace("CONFIGURED", str(configured))
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=30,
                            env=dict(os.environ))
    assert result.stdout == "refused\n"
    if configured:
        assert "quillon WARNING models.KelvraSMU: No versions from /dev/ttyQuillonNowhere" in result.stderr
    else:
        assert result.stderr == ""


# NaN is true in Python: taken as "on" it would switch an output on that nobody asked for.
@pytest.mark.parametrize("value", [float("nan"), 0.0, 2, "True", None])
def test_a_switch_takes_only_true_false_one_or_zero(sim, value):
    with quillon.open(ADDRESS) as unit:
        sim.clear()
        with pytest.raises(TypeError, match=r"^enabled takes True or False \(or 1 and 0\), not "):
            unit.smu1.enabled = value
        assert sim.commands() == []


def test_a_serial_link_opens_as_a_port_and_its_failures_give_no_command_line_advice(start_unit, tmp_path):
    link = tmp_path / "ttyP2"
    start_unit("127.0.0.216", "--serial", str(link), "--serial-baud", "0")
    with quillon.open(link) as unit:
        assert unit.info.serial == "R4417-1234"
    junk = tmp_path / "ttyP3"
    start_unit("127.0.0.217", "--serial", str(junk), "--serial-baud", "0", "--junk")
    with pytest.raises(quillon.CommunicationError) as failure:
        quillon.open(str(junk))
    assert "--serial" not in str(failure.value)


def test_ctrl_c_ends_a_search_of_units_that_do_not_answer(start_unit, python_child):
    # Each of these answers the discovery datagram but never a command: every probe lasts
    # its whole time-out.
    addresses = [f"127.0.0.{n}" for n in range(218, 224)]
    silent = [start_unit(address, "--silent") for address in addresses]
    child = python_child(f"""
import quillon
print("searching", flush=True)
try:
    quillon.find(discovery_address={addresses!r}, network_only=True)
    print("ended")
except KeyboardInterrupt:
    print("interrupted")
""")
    wait_for_line(child.stdout, "searching")
    # Once the first probe has begun, Ctrl+C.
    deadline = time.monotonic() + 20
    while not any(unit.commands() for unit in silent) and time.monotonic() < deadline:
        time.sleep(0.02)
    child.send_signal(signal.SIGINT)
    output, errors = child.communicate(timeout=20)
    assert output.strip() == "interrupted", errors
    # The search went no further than the probe under way (and one that began meanwhile).
    assert sum(1 for unit in silent if unit.commands()) <= 2

