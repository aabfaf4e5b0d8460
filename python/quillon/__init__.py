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

__all__ = [
    "CommunicationError",
    "Curve",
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
