"""Operate the Kelvra two-channel source-measure unit from Python.

The same unit model, sweep engine, measurement loop, unit search and data file
writers as the Quillon window and quillon-cli, so a script and the window behave
alike:

    import quillon

    with quillon.open("127.0.0.42") as unit:
        unit.smu1.voltage = 1.5
        unit.smu1.enabled = True
        print(unit.smu1.measure())
    # every channel is off again here

Quantities are given as the window shows them: a current range by its full scale
in A (smu.current_range = 0.02 for 20 mA), a sampling rate in samples per reading
(smu.sampling_rate = 4096). Values the window would refuse raise ValueError before
anything is sent; a lost unit raises quillon.CommunicationError, a ConnectionError.
SIGTERM and SIGHUP raise quillon.Terminated while a unit is open, so that its
outputs go off as on Ctrl+C. Records go to logging.getLogger("quillon"); the
module prints nothing itself. File names may be str or os.PathLike.
"""

import atexit as _atexit
import datetime as _datetime
import functools as _functools
import logging as _logging

from . import _core, _signals
from ._core import (
    CommunicationError,
    Curve,
    Family,
    FoundUnit,
    Reading,
    Sample,
    SmuChannel,
    Stream,
    Unit,
    UnitInfo,
    VsenseChannel,
    __version__,
    find,
)
from ._signals import Terminated

# A script that ends while a sweep or stream still runs in a daemon thread: every unit that
# is still open is stopped and switched off before the interpreter goes.
_atexit.register(_core._close_every_unit)


def stream(units, *, interval=0.0, duration=None):
    """Streams several units on one time base: one dict per pass with every unit's readings.

    Each unit runs its own measurement loop (they measure in parallel, so a pass takes as
    long as the slowest unit); a row is the newest sample of every unit once each has
    measured since the last row. Each dict holds "timestamp" (when the row's earliest sample
    was measured), "elapsed" (seconds from the stream's start to that moment) and, for every
    unit, its Sample's fields prefixed by the unit's serial number, e.g.
    "R4417-1234 smu1_voltage". `pandas.DataFrame(quillon.stream(...))` makes a table.

    Ctrl+C, a termination signal or an exception in the loop switches every unit off; the
    stream's end (its duration, break) leaves the channels as they are, as Unit.stream().
    """
    units = list(units)
    names = [unit.info.serial for unit in units]
    if len(set(names)) != len(names):
        names = [f"{name} ({unit.address})" for name, unit in zip(names, units)]
    streams = []
    # One time base: every sample carries the moment it was measured (to the millisecond),
    # none before this.
    began = _datetime.datetime.now().astimezone()
    began = began.replace(microsecond=began.microsecond // 1000 * 1000)
    try:
        for unit in units:
            streams.append(unit.stream(interval=interval, duration=duration))
        while True:
            samples = []
            for each in streams:
                try:
                    samples.append(next(each))
                except StopIteration:
                    return
            # Every unit has measured since the last row; a faster unit's older samples give
            # way to its newest, so a row's readings lie within one pass of the slowest unit,
            # as quillon-cli measure pairs them.
            newer = [each._newest() for each in streams]
            samples = [sample if later is None else later for sample, later in zip(samples, newer)]
            measured = min(sample.timestamp for sample in samples)
            row = {"timestamp": measured, "elapsed": (measured - began).total_seconds()}
            for name, sample in zip(names, samples):
                for field, value in sample._asdict().items():
                    if field != "timestamp":
                        row[f"{name} {field}"] = value
            yield row
    except GeneratorExit:
        # The script stopped taking rows (break): an end like the duration's.
        raise
    except BaseException as stopped:
        # One unit's failure or Ctrl+C ends every unit's loop with its channels off.
        for each in streams:
            each.__exit__(KeyboardInterrupt, stopped, None)
        raise
    finally:
        for each in streams:
            each.close()


__all__ = [
    "CommunicationError",
    "Curve",
    "Family",
    "FoundUnit",
    "Reading",
    "Sample",
    "SmuChannel",
    "Stream",
    "Terminated",
    "Unit",
    "UnitInfo",
    "VsenseChannel",
    "find",
    "stream",
]
# quillon.open is not in __all__: `from quillon import *` must not hide the built-in open.

# A library leaves the output of its records to the application: without a handler of the
# script's own, nothing is printed.
_logging.getLogger("quillon").addHandler(_logging.NullHandler())

Terminated.__module__ = "quillon"


def open(address):
    """Opens the unit at `address` and returns a quillon.Unit.

    `address` is an IPv4 address or host name (TCP port 8888) or a serial port
    ('/dev/ttyACM0', 'COM3'), as a str or an os.PathLike. Use the unit in a `with` block so
    that every channel is switched off at its end. Raises quillon.CommunicationError when
    the unit cannot be reached or does not answer as a source-measure unit.

    While a unit is open, SIGTERM and SIGHUP raise quillon.Terminated in the main thread
    (unless the script ignores or handles them itself), so that leaving the `with` block
    switches every channel off as Ctrl+C does; the previous handlers come back when the
    last unit is closed.
    """
    unit = _core.open(address)
    _signals.hold(unit)
    return unit


def _wrap_closing(method):
    """Unit.close and Unit.__exit__, followed by letting the signals go and handing on what
    the close logged."""

    @_functools.wraps(method)
    def closing(self, *arguments):
        try:
            return method(self, *arguments)
        finally:
            _signals.release(self)
            _core._flush_log()

    return closing


Unit.close = _wrap_closing(Unit.close)
Unit.__exit__ = _wrap_closing(Unit.__exit__)
