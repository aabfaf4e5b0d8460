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

from . import _core

# A script that ends while a sweep or stream still runs in a daemon thread: every unit that
# is still open is stopped and switched off before the interpreter goes.
_atexit.register(_core._close_every_unit)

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
]
