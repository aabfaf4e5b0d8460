# Type stubs of the quillon package, for editors and type checkers.
import datetime
import os
import signal as _signal
from collections.abc import Callable, Iterable, Iterator
from types import TracebackType
from typing import Literal, NamedTuple, overload

import numpy as np
import numpy.typing as npt

__version__: str

# A file or port name: a str or an os.PathLike such as pathlib.Path.
_Path = str | bytes | os.PathLike[str] | os.PathLike[bytes]
# A current range's full scale in A: 0.2 (0.15 before firmware 2.4.0), 0.02, 0.002, 0.0002, 2e-05.
_FullScale = float
# Samples per reading: 128, 256, 512, 1024, 2048, 4096, 8192, 16384 or 32768.
_Samples = int

class CommunicationError(ConnectionError):
    """The unit could not be reached, went away, or answered nothing usable."""

class Terminated(SystemExit):
    """SIGTERM or SIGHUP arrived while a quillon.Unit was open; exit status 128 + its number."""

    signal: _signal.Signals
    def __init__(self, signum: int) -> None: ...

class Reading(NamedTuple):
    """One reading of an SMU channel: voltage in V, current in A."""

    voltage: float
    current: float

class Sample(NamedTuple):
    """One pass of the measurement loop; a channel that was not measured reads NaN."""

    timestamp: datetime.datetime  # aware, in the local time zone
    smu1_voltage: float
    smu1_current: float
    smu2_voltage: float
    smu2_current: float
    vsense1_voltage: float
    vsense2_voltage: float

class UnitInfo(NamedTuple):
    """What the unit reports about itself."""

    board_type: str
    hardware: str
    firmware: str
    serial: str
    board_number: int
    mac_address: str

class FoundUnit(NamedTuple):
    """A unit found by quillon.find()."""

    board: str
    serial: str
    address: str

class SmuChannel:
    """An SMU channel of the unit: unit.smu1 or unit.smu2."""

    @property
    def name(self) -> str: ...
    voltage: float
    current_range: _FullScale
    current_limit: float
    voltage_limit: float
    sampling_rate: _Samples
    osr: int  # the unit's code for sampling_rate, 1 to 9
    enabled: bool
    @property
    def tripped(self) -> bool: ...
    def measure(self) -> Reading: ...

class VsenseChannel:
    """A voltage-sense channel of the unit: unit.vsense1 or unit.vsense2."""

    @property
    def name(self) -> str: ...
    sampling_rate: _Samples
    osr: int  # the unit's code for sampling_rate, 1 to 9
    enabled: bool
    def measure(self) -> float: ...

class Curve:
    """The result of Unit.sweep()."""

    @property
    def voltage(self) -> npt.NDArray[np.float64]: ...
    @property
    def current(self) -> npt.NDArray[np.float64]: ...
    @property
    def label(self) -> str: ...
    @property
    def channel(self) -> int: ...
    @property
    def complete(self) -> bool: ...
    @property
    def secondary_voltage(self) -> float | None: ...
    @property
    def secondary_current(self) -> npt.NDArray[np.float64] | None: ...
    @property
    def secondary_readings(self) -> npt.NDArray[np.float64] | None: ...
    def save(
        self,
        path: _Path,
        *,
        layout: Literal["iv", "long"] = "iv",
        context: bool = True,
    ) -> None: ...
    def __len__(self) -> int: ...

class Family:
    """The result of Unit.sweep() with a stepped secondary voltage: one Curve per voltage."""

    @property
    def secondary_voltages(self) -> npt.NDArray[np.float64]: ...
    @property
    def complete(self) -> bool: ...
    def save(
        self,
        path: _Path,
        *,
        layout: Literal["iv", "long"] = "iv",
        context: bool = True,
    ) -> None: ...
    def __len__(self) -> int: ...
    def __getitem__(self, index: int) -> Curve: ...
    def __iter__(self) -> Iterator[Curve]: ...

class Stream(Iterator[Sample]):
    """The samples of the measurement loop, from Unit.stream()."""

    def __iter__(self) -> Stream: ...
    def __next__(self) -> Sample: ...
    def close(self) -> None: ...
    def __enter__(self) -> Stream: ...
    def __exit__(
        self,
        exc_type: type[BaseException] | None,
        exc: BaseException | None,
        traceback: TracebackType | None,
    ) -> Literal[False]: ...

class Unit:
    """One opened source-measure unit: quillon.open(address)."""

    @property
    def address(self) -> str: ...
    @property
    def board_type(self) -> Literal["full", "half"]: ...
    @property
    def closed(self) -> bool: ...
    @property
    def info(self) -> UnitInfo: ...
    @property
    def smu1(self) -> SmuChannel: ...
    @property
    def smu2(self) -> SmuChannel: ...
    @property
    def vsense1(self) -> VsenseChannel: ...
    @property
    def vsense2(self) -> VsenseChannel: ...
    fan: bool
    led: bool
    shutter: bool
    @overload
    def sweep(
        self,
        *,
        channel: int = 1,
        start: float,
        end: float,
        step: float,
        settle: float = 0.0,
        hysteresis: bool = False,
        current_range: Literal["auto"] | _FullScale = "auto",
        secondary_voltage: float = 0.0,
        secondary_start: None = None,
        secondary_end: None = None,
        secondary_step: None = None,
        secondary_current: bool = False,
        sampling_rate: _Samples | None = None,
        osr: int | None = None,
        label: str | None = None,
        progress: Callable[..., object] | None = None,
    ) -> Curve: ...
    @overload
    def sweep(
        self,
        *,
        channel: int = 1,
        start: float,
        end: float,
        step: float,
        settle: float = 0.0,
        hysteresis: bool = False,
        current_range: Literal["auto"] | _FullScale = "auto",
        secondary_voltage: float = 0.0,
        secondary_start: float,
        secondary_end: float,
        secondary_step: float,
        secondary_current: bool = False,
        sampling_rate: _Samples | None = None,
        osr: int | None = None,
        label: str | None = None,
        progress: Callable[..., object] | None = None,
    ) -> Family: ...
    def stream(
        self,
        *,
        interval: float = 0.0,
        duration: float | None = None,
        path: str | os.PathLike[str] | None = None,
        context: bool = True,
    ) -> Stream: ...
    def close(self) -> None: ...
    def __enter__(self) -> Unit: ...
    def __exit__(
        self,
        exc_type: type[BaseException] | None,
        exc: BaseException | None,
        traceback: TracebackType | None,
    ) -> Literal[False]: ...

def open(address: _Path) -> Unit: ...
def find(discovery_address: str | Iterable[str] | None = None, network_only: bool = False) -> list[FoundUnit]: ...
def stream(
    units: Iterable[Unit], *, interval: float = 0.0, duration: float | None = None
) -> Iterator[dict[str, object]]: ...
