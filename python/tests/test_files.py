"""The files a script and quillon-cli write, read back as a scientist reads them: pandas'
read_csv with its defaults for the data, json for the context beside them, against the
simulated unit's command log."""

import datetime
import json
import math
import os
import subprocess

import pandas as pd
import pytest

import quillon

ADDRESS = "127.0.0.191"
CLI = os.environ.get("QUILLON_CLI", "quillon-cli")
READINGS = [
    "SMU 1 Voltage (V)",
    "SMU 1 Current (A)",
    "SMU 2 Voltage (V)",
    "SMU 2 Current (A)",
    "Vsense 1 Voltage (V)",
    "Vsense 2 Voltage (V)",
]


@pytest.fixture
def sim(start_unit):
    return start_unit(ADDRESS, "--board-number", "2718")


def epoch_ms(moment):
    """Milliseconds since the epoch of a pandas or datetime time, naive ones being local."""
    return round(pd.Timestamp(moment).timestamp() * 1000) if getattr(moment, "tzinfo", None) else round(
        moment.timestamp() * 1000
    )


def context_of(path):
    return json.loads(path.with_name(path.name + ".json").read_text())


def check_measurement_file(path, context):
    """What every measurement file must give pandas' defaults: the times as the right dates
    to the millisecond, every reading a float, an empty cell NaN."""
    frame = pd.read_csv(path)
    for column in ["Elapsed (s)", *READINGS]:
        assert frame[column].dtype == "float64", column
    dated = pd.read_csv(path, parse_dates=["Timestamp"])
    start = pd.Timestamp(context["start"])
    end = pd.Timestamp(context["end"])
    for text, moment, elapsed in zip(frame["Timestamp"], dated["Timestamp"], frame["Elapsed (s)"]):
        assert start <= moment <= end
        # To the millisecond: the text's, pandas' and the elapsed seconds' moment agree.
        assert epoch_ms(moment) == epoch_ms(datetime.datetime.fromisoformat(text))
        assert epoch_ms(moment) - epoch_ms(start) == round(elapsed * 1000)
    return frame, dated


def test_a_cli_measure_file_reads_with_pandas_defaults(sim, tmp_path):
    path = tmp_path / "run.csv"
    before = datetime.datetime.now(datetime.timezone.utc)
    result = subprocess.run(
        [CLI, "measure", ADDRESS, "--channels", "smu1,vsense1", "--count", "5", "--smu1-voltage", "1.5",
         "--output", str(path)],
        capture_output=True, text=True, timeout=60, env=dict(os.environ, TZ="Europe/Berlin", TMPDIR=str(tmp_path)),
    )
    after = datetime.datetime.now(datetime.timezone.utc)
    assert result.returncode == 0, result.stderr
    context = context_of(path)
    frame, dated = check_measurement_file(path, context)
    assert len(frame) == 5
    for moment in dated["Timestamp"]:
        # The right date, not one read from a two-digit year, and Berlin's offset.
        assert before <= moment <= after
        assert moment.utcoffset() in (datetime.timedelta(hours=1), datetime.timedelta(hours=2))
    assert frame["SMU 1 Voltage (V)"].tolist() == pytest.approx([1.5] * 5)
    assert frame[["SMU 2 Voltage (V)", "SMU 2 Current (A)", "Vsense 2 Voltage (V)"]].isna().all().all()
    assert frame["Status"].isna().all()
    assert context["unit"]["serial_number"] == "R4417-2718"
    assert "smu1 set voltage 1.5" in sim.commands()
    assert context["channels"]["smu1"]["voltage"] == 1.5
    assert context["channels"]["vsense1"]["enabled"] is True


def test_a_stream_file_holds_the_samples_it_handed_out(sim, tmp_path):
    path = tmp_path / "stream.csv"
    with quillon.open(ADDRESS) as unit:
        unit.smu1.voltage = 0.5
        unit.smu1.enabled = True
        samples = []
        with unit.stream(path=path) as stream:
            for sample in stream:
                samples.append(sample)
                if len(samples) == 3:
                    unit.smu1.voltage = 0.8
                if len(samples) == 8:
                    break
    sim.wait_for(lambda commands: "smu1 set voltage 0.8" in commands)
    context = context_of(path)
    frame, dated = check_measurement_file(path, context)
    assert len(frame) == len(samples)
    for sample, moment, row in zip(samples, dated["Timestamp"], frame.itertuples(index=False)):
        # The sample and its row are one moment, to the millisecond.
        assert epoch_ms(sample.timestamp) == epoch_ms(moment)
        assert row[2] == pytest.approx(sample.smu1_voltage)
        assert math.isnan(sample.smu2_voltage) and math.isnan(row[4])
    assert context["complete"] is True
    assert context["program"]["front_end"] == "Python Unit.stream"
    assert context["channels"]["smu1"]["voltage"] == 0.5
    changes = [c for c in context["changes"] if c["setting"] == "smu1.voltage"]
    assert [c["value"] for c in changes] == [0.8]
    assert pd.Timestamp(context["start"]) <= pd.Timestamp(changes[0]["time"]) <= pd.Timestamp(context["end"])


def test_a_stream_without_context_writes_none(sim, tmp_path):
    path = tmp_path / "bare.txt"
    with quillon.open(ADDRESS) as unit:
        unit.vsense1.enabled = True
        with unit.stream(path=str(path), context=False) as stream:
            next(stream)
    assert pd.read_csv(path, sep="\t")["Vsense 1 Voltage (V)"].dtype == "float64"
    assert not path.with_name("bare.txt.json").exists()


@pytest.mark.parametrize("layout", ["iv", "long"])
def test_a_curve_and_its_sweeps_context(sim, tmp_path, layout):
    path = tmp_path / f"curve-{layout}.csv"
    with quillon.open(ADDRESS) as unit:
        curve = unit.sweep(start=0.0, end=0.5, step=0.25, settle=0.01, hysteresis=True, current_range=0.02,
                           secondary_voltage=0.5, label="Cell")
    curve.save(path, layout=layout)
    frame = pd.read_csv(path)
    if layout == "long":
        assert list(frame.columns) == ["Curve", "Label", "Secondary Voltage (V)", "Voltage (V)", "Current (A)"]
        assert (frame["Curve"] == 1).all() and (frame["Label"] == "Cell").all()
        assert (frame["Secondary Voltage (V)"] == 0.5).all()
        assert frame["Voltage (V)"].tolist() == pytest.approx(list(curve.voltage))
    else:
        assert list(frame.columns) == ["Cell Voltage (V)", "Cell Current (A)"]
    commands = sim.commands()
    context = context_of(path)
    sweep = context["sweeps"][0]
    assert (sweep["start_voltage"], sweep["end_voltage"], sweep["step_voltage"]) == (0.0, 0.5, 0.25)
    assert sweep["settle_time"] == 0.01 and sweep["hysteresis"] is True
    assert sweep["current_range"] == 2 and "smu1 set range 2" in commands
    assert sweep["secondary_voltage"] == 0.5 and "smu2 set voltage 0.5" in commands
    assert sweep["channels"]["smu1"]["full_scale_current"] == 0.02
    assert sweep["unit"]["serial_number"] == "R4417-2718"
    assert context["curves"] == [
        {
            "number": 1,
            "label": "Cell",
            "columns": [0, 1] if layout == "iv" else None,
            "secondary_voltage": 0.5,
            "points": len(curve),
            "secondary_recorded": False,
            "sweep": 0,
        }
    ]


def test_a_context_file_that_cannot_be_written_warns_and_keeps_the_curve(sim, tmp_path):
    path = tmp_path / "kept.csv"
    (tmp_path / "kept.csv.json").mkdir()
    with quillon.open(ADDRESS) as unit:
        curve = unit.sweep(start=0.0, end=0.5, step=0.5)
    with pytest.warns(RuntimeWarning, match="its context file could not be written"):
        curve.save(path)
    assert len(pd.read_csv(path)) == 2
    curve.save(tmp_path / "quiet.csv", context=False)
    assert not (tmp_path / "quiet.csv.json").exists()


def test_info_and_find_spell_the_serial_number_alike(sim):
    with quillon.open(ADDRESS) as unit:
        assert unit.info.serial == "R4417-2718"
        assert unit.info.board_number == 2718
    found = quillon.find(discovery_address=ADDRESS, network_only=True)
    assert [unit.serial for unit in found] == ["R4417-2718"]
