"""SIGTERM and SIGHUP while a unit is open: raised as quillon.Terminated in the main thread,
so that `with` blocks, streams and sweeps switch the unit's outputs off on their way out,
as they do on Ctrl+C. Without this, the signals' default action ends the process at once
and leaves every output as it was.

The handlers go in when the first unit opens and the previous ones come back when the last
one closes (or is collected). Only a signal at its default action is taken over: one that
the script ignores (nohup) or handles itself stays as the script has it.
"""

import os
import signal
import threading
import weakref

__all__ = ["Terminated", "hold", "release"]

_SIGNALS = tuple(getattr(signal, name) for name in ("SIGTERM", "SIGHUP") if hasattr(signal, name))


class Terminated(SystemExit):
    """SIGTERM or SIGHUP arrived while a quillon.Unit was open.

    Raised in the main thread where the script is, so `with quillon.open(...)` blocks,
    streams and sweeps switch the outputs off as they do on Ctrl+C. A SystemExit: left
    uncaught, it ends the script without a traceback and with the exit status a shell
    gives a process the signal ended, 128 + the signal's number (143 for SIGTERM, 129 for
    SIGHUP), as quillon-cli does. `signal` is the signal, a signal.Signals.
    """

    def __init__(self, signum):
        super().__init__(128 + int(signum))
        self.signal = signal.Signals(signum)

    def __str__(self):
        return f"terminated by {self.signal.name}"


# Re-entrant: a unit collected while this module holds the lock releases itself from within.
_lock = threading.RLock()
_held = {}  # id(unit) -> the weakref.finalize that releases it
_replaced = {}  # signal -> the handler it had before


def _raise_terminated(signum, frame):
    with _lock:
        held = bool(_held)
    if not held:
        # Every unit was let go on another thread, which could not give the handler back:
        # this signal gets its default action after all.
        _give_back()
        os.kill(os.getpid(), signum)
        return
    raise Terminated(signum)


def _in_main_thread():
    return threading.current_thread() is threading.main_thread()


def _take_over():
    for number in _SIGNALS:
        if signal.getsignal(number) is signal.SIG_DFL:
            signal.signal(number, _raise_terminated)
            _replaced[number] = signal.SIG_DFL


def _give_back():
    for number, previous in list(_replaced.items()):
        # A handler the script set meanwhile is the script's choice: it stays.
        if signal.getsignal(number) is _raise_terminated:
            signal.signal(number, previous)
        del _replaced[number]


def _release(key):
    with _lock:
        _held.pop(key, None)
        # Handlers can be changed from the main thread only; a unit collected on another
        # thread leaves them to the next release there, or to the handler itself.
        if not _held and _replaced and _in_main_thread():
            _give_back()


def hold(unit):
    """Takes the signals over while `unit` is open (from the main thread only: Python lets
    no other thread set handlers)."""
    if not _SIGNALS or not _in_main_thread():
        return
    with _lock:
        key = id(unit)
        if key in _held:
            return
        _held[key] = weakref.finalize(unit, _release, key)
        if len(_held) == 1:
            _take_over()


def release(unit):
    """`unit` was closed: once no unit is held, the previous handlers come back."""
    with _lock:
        finalizer = _held.get(id(unit))
    if finalizer is not None:
        finalizer()
