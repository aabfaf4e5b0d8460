"""The examples of docs/python.md, run as written, against a simulated unit of the test's
own in place of the demo's (and a stream of two seconds in place of a minute)."""

import csv
import json
import os
import re
import subprocess
import sys

import pytest

from conftest import ROOT

ADDRESS = "127.0.0.234"
SECOND_ADDRESS = "127.0.0.235"
EXAMPLES = re.findall(r"```python\n(.*?)```", (ROOT / "docs" / "python.md").read_text(), re.S)


def run(code, directory):
    code = code.replace('"127.0.0.42"', f'"{ADDRESS}"').replace('"127.0.0.43"', f'"{SECOND_ADDRESS}"')
    code = code.replace("duration=60.0", "duration=2.0")
    return subprocess.run([sys.executable, "-c", code], cwd=directory, capture_output=True, text=True,
                          timeout=60, env=dict(os.environ, MPLBACKEND="Agg"))


def test_there_are_five_examples():
    assert len(EXAMPLES) == 5


@pytest.mark.parametrize("index", range(5))
def test_an_example_runs(start_unit, tmp_path, index):
    # The family example is written for the transistor of `scripts/run --load transistor`.
    sim = start_unit(ADDRESS, *(["--load", "transistor"] if index == 2 else []))
    if index == 4:
        start_unit(SECOND_ADDRESS, "--board-number", "1235")
    result = run(EXAMPLES[index], tmp_path)
    assert result.returncode == 0, result.stderr
    sim.wait_for(lambda commands: commands[-2:] == ["vsense1 set enabled False", "vsense2 set enabled False"])
    if index == 0:
        assert re.search(r"^1\.5\d* V, 1\.5\d* mA$", result.stdout, re.M), result.stdout
    elif index == 1:
        lines = (tmp_path / "resistor.csv").read_text().splitlines()
        assert lines[0] == "Resistor Voltage (V),Resistor Current (A)"
        assert len(lines) == 1 + 2 * 41
    elif index == 2:
        lines = (tmp_path / "output-family.csv").read_text().splitlines()
        header = lines[0].split(",")
        # Four curves, each with its voltage, current and the gate's two columns.
        assert len(header) == 4 * 4, header
        assert header[0].startswith("Output") and "1.500" in header[0], header[0]
        assert len(lines) == 1 + 51
        assert re.search(r"^Output .*: 51 points, drain current at 5 V", result.stdout, re.M), result.stdout
    elif index == 3:
        rows = list(csv.reader((tmp_path / "log.csv").open()))
        assert rows[0][:3] == ["Timestamp", "Elapsed (s)", "SMU 1 Voltage (V)"]
        assert 2 <= len(rows) - 1 <= 3
        context = json.loads((tmp_path / "log.csv.json").read_text())
        assert context["complete"] and context["channels"]["smu1"]["voltage"] == 0.5
    else:
        # Both units' currents, side by side: 1 V over the simulator's 1 kOhm.
        assert "R4417-1234 smu1_current" in result.stdout and "R4417-1235 smu1_current" in result.stdout, result.stdout
