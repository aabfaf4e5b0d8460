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

Values the window would refuse raise ValueError before anything is sent; a lost
unit raises quillon.CommunicationError, a ConnectionError.
"""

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
    open,
)

import atexit as _atexit
import time as _time

from . import _core

# A script that ends while a sweep or stream still runs in a daemon thread: every unit that
# is still open is stopped and switched off before the interpreter goes.
_atexit.register(_core._close_every_unit)



def stream(units, *, interval=0.0, duration=None):
    """Streams several units on one time base: one dict per pass with every unit's readings.

    Each unit runs its own measurement loop (they measure in parallel, so a pass takes as
    long as the slowest unit); a pass is one sample of every unit. Each dict holds
    "timestamp" (the pass's first sample's time), "elapsed" (seconds since the stream began)
    and, for every unit, its Sample's fields prefixed by the unit's serial number, e.g.
    "R4417-1234 smu1_voltage". `pandas.DataFrame(quillon.stream(...))` makes a table.

    Ctrl+C, a termination signal or an exception in the loop switches every unit off; the
    stream's end (its duration, break) leaves the channels as they are, as Unit.stream().
    """
    units = list(units)
    names = [unit.info.serial for unit in units]
    if len(set(names)) != len(names):
        names = [f"{name} ({unit.address})" for name, unit in zip(names, units)]
    streams = []
    try:
        for unit in units:
            streams.append(unit.stream(interval=interval, duration=duration))
        began = _time.monotonic()
        while True:
            samples = []
            for each in streams:
                try:
                    samples.append(next(each))
                except StopIteration:
                    return
            row = {"timestamp": samples[0].timestamp, "elapsed": _time.monotonic() - began}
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
    "Unit",
    "UnitInfo",
    "VsenseChannel",
    "find",
    "open",
    "stream",
]
