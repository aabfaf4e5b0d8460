"""Fixtures of the quillon module's tests: a simulated unit of the test's own on a
loopback address, with its command log, and a Python child process for the tests that
send it signals."""

import os
import pathlib
import select
import signal
import subprocess
import sys
import time

import pytest

SIMULATOR = os.environ.get("QUILLON_SIM", "quillon-sim")


class SimulatedUnit:
    """quillon-sim on its own loopback address; the commands it received are read from
    its command log (one line each, flushed as they arrive)."""

    def __init__(self, address, log_path, extra):
        self.address = address
        self.log_path = log_path
        self._skipped = 0
        arguments = [SIMULATOR, "--address", address, "--log-commands", str(log_path), "--no-noise", *extra]
        self.process = subprocess.Popen(arguments, stdout=subprocess.PIPE, text=True)
        ready = f"quillon-sim ready {address}"
        deadline = time.monotonic() + 10
        line = ""
        while time.monotonic() < deadline:
            readable, _, _ = select.select([self.process.stdout], [], [], max(0.0, deadline - time.monotonic()))
            if not readable:
                break
            line = self.process.stdout.readline()
            if ready in line or not line:
                break
        if ready not in line:
            self.stop()
            raise RuntimeError(f"quillon-sim did not come up on {address}: {line!r}")

    def _all(self):
        try:
            return self.log_path.read_text().splitlines()
        except FileNotFoundError:
            return []

    def commands(self):
        """The commands received since the last clear()."""
        return self._all()[self._skipped :]

    def clear(self, after=None):
        """Forgets the commands received so far; with `after`, first waits for that command.
        Settings get no reply, so the last one sent may still be on its way to the unit."""
        if after is not None:
            self.wait_for(lambda commands: after in commands)
        self._skipped = len(self._all())

    def received(self, expected):
        """The commands once at least as many as `expected` arrived, for comparing with it."""
        return self.wait_for(lambda commands: len(commands) >= len(expected))

    def wait_for(self, predicate, timeout=10.0):
        """Waits until predicate(commands()) holds; the commands then."""
        deadline = time.monotonic() + timeout
        while True:
            commands = self.commands()
            if predicate(commands):
                return commands
            if time.monotonic() > deadline:
                raise AssertionError(f"the unit never received what was awaited; it received {commands}")
            time.sleep(0.02)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.process.stdout:
            self.process.stdout.close()


@pytest.fixture
def start_unit(tmp_path):
    """start_unit(address, *extra_arguments) -> a running SimulatedUnit, stopped after the test."""
    started = []

    def start(address, *extra):
        unit = SimulatedUnit(address, tmp_path / f"commands-{len(started)}.log", extra)
        started.append(unit)
        return unit

    yield start
    for unit in started:
        unit.stop()


@pytest.fixture
def python_child():
    """python_child(code) -> a Popen of this interpreter running `code`, with the same
    import path; killed after the test if still running."""
    children = []

    def run(code):
        child = subprocess.Popen(
            [sys.executable, "-c", code],
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            text=True,
            env=dict(os.environ),
        )
        children.append(child)
        return child

    yield run
    for child in children:
        if child.poll() is None:
            child.kill()
            child.wait()


def wait_for_line(stream, text, timeout=20.0):
    """Reads a child's output until a line holding `text`; fails after `timeout` s."""
    deadline = time.monotonic() + timeout
    seen = []
    while time.monotonic() < deadline:
        readable, _, _ = select.select([stream], [], [], max(0.0, deadline - time.monotonic()))
        if not readable:
            break
        line = stream.readline()
        if not line:
            break
        seen.append(line)
        if text in line:
            return
    raise AssertionError(f"no line with {text!r}; the child wrote {seen}")


ROOT = pathlib.Path(__file__).resolve().parents[2]
