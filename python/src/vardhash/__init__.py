"""Vardhash: a slow, memory-hard password hash.

An iterated scrypt (RFC 7914, N = 512, r = 256, p = 1, 32-byte output):
each run is salted with the previous run's output, and every run's output
is XOR-ed into the key. A run works through a 16 MiB table and takes some
tens of milliseconds; the cost is chosen as a run count or a duration.

    >>> import vardhash
    >>> result = vardhash.derive("hunter2", iterations=2)
    >>> result.key.hex()
    '91620b1c3ddb5025c26d8a067bbdf94bd2e83b126f7bbec26c3770c1ad5607f2'
    >>> result  # doctest: +ELLIPSIS
    Derivation(iterations=2, elapsed_ms=...)

The key is the vardhash program's "Output Key" for the same inputs
(``vardhash hunter2 2i``); the repr leaves it out.
"""
from __future__ import annotations

import asyncio
import hmac
import math
import numbers
import operator
import threading
from dataclasses import dataclass, field
from typing import Callable, Optional, SupportsIndex, Union

from . import _vardhash
from ._vardhash import SelfTestError, __version__

__all__ = [
    "Derivation",
    "Progress",
    "SelfTestError",
    "__version__",
    "derive",
    "derive_async",
    "library_version",
    "self_test",
]

#: A password or a salt: bytes, or anything else that exposes its bytes
#: (bytearray, memoryview, ...).
BytesLike = Union[bytes, bytearray, memoryview]

#: ``progress(runs, elapsed_ms)``: called after every run; returning
#: ``False`` stops the derivation with the key of the runs made.
Progress = Callable[[int, int], Optional[bool]]

KEY_BYTES: int = _vardhash.KEY_BYTES
SALT_BYTES: int = _vardhash.SALT_BYTES
#: The duration of a derivation given neither a run count nor a duration,
#: as the vardhash program's.
DEFAULT_SECONDS = 5
_MAX_ITERATIONS = 2**32 - 1
_MAX_MILLISECONDS = 2**64 - 1


@dataclass(frozen=True, eq=False)
class Derivation:
    """The outcome of a derivation: the 32-byte key, the runs made and the
    milliseconds from the start of the first run to the end of the last.

    The key is left out of the repr, so that logging a result does not log
    a secret. Two results are equal when their keys and run counts are:
    the keys are compared in constant time, and the time taken is no part
    of the result's identity. The hash is the run count's alone, so that
    the key stays out of it too."""

    key: bytes = field(repr=False)
    iterations: int
    elapsed_ms: int

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Derivation):
            return NotImplemented
        same_key = hmac.compare_digest(self.key, other.key)
        return same_key and self.iterations == other.iterations

    def __hash__(self) -> int:
        return hash(self.iterations)


def derive(
    password: Union[str, BytesLike],
    salt: Optional[BytesLike] = None,
    *,
    iterations: Optional[SupportsIndex] = None,
    seconds: Optional[float] = None,
    progress: Optional[Progress] = None,
) -> Derivation:
    """Derives the Vardhash key of ``password``.

    password    a str (taken as UTF-8) or a bytes-like object, any bytes.
    salt        32 bytes, or None for no salt (which is not 32 zero bytes).
    iterations  the run count, 1 to 2**32 - 1: an int, or any integer
                (``operator.index`` takes it); or
    seconds     a duration, above 0: runs are made until it has passed,
                the run under way then completed and counted; no run
                starts once it has passed. Neither: 5 seconds.
    progress    called as ``progress(runs, elapsed_ms)`` once after every
                run made, on the deriving thread. Returning ``False`` stops the
                derivation and returns the key of the runs made (the key of
                that run count); raising an exception abandons it, and the
                exception propagates. Anything else goes on.

    Python's other threads run while a run is made. Ctrl-C raises
    KeyboardInterrupt within one run. Raises TypeError or ValueError for
    wrong arguments, MemoryError, or SelfTestError when the library's
    self-test failed.
    """
    bound, timed = _bound(iterations, seconds)
    key, runs, elapsed_ms = _vardhash.derive(password, salt, bound, timed, progress)
    return Derivation(key=key, iterations=runs, elapsed_ms=elapsed_ms)


async def derive_async(
    password: Union[str, BytesLike],
    salt: Optional[BytesLike] = None,
    *,
    iterations: Optional[SupportsIndex] = None,
    seconds: Optional[float] = None,
    progress: Optional[Progress] = None,
) -> Derivation:
    """derive() in a thread of its own, awaited without holding the event
    loop. Cancelling the task stops the derivation before its next run;
    the CancelledError is raised once the derivation has ended and the
    library has wiped what it held. ``progress`` is called on the deriving
    thread, not the event loop's (use ``loop.call_soon_threadsafe`` to
    reach the loop from it)."""
    bound, timed = _bound(iterations, seconds)
    cancelled = threading.Event()

    def progress_or_stop(runs: int, elapsed_ms: int) -> Optional[bool]:
        if cancelled.is_set():
            return False
        return progress(runs, elapsed_ms) if progress is not None else None

    work = asyncio.ensure_future(
        asyncio.to_thread(_vardhash.derive, password, salt, bound, timed, progress_or_stop))
    try:
        key, runs, elapsed_ms = await asyncio.shield(work)
    except asyncio.CancelledError:
        cancelled.set()
        # The derivation stops after the run under way; its result is
        # dropped, and the cancellation goes on once it has ended.
        await asyncio.wait([work])
        if not work.cancelled():
            work.exception()
        raise
    return Derivation(key=key, iterations=runs, elapsed_ms=elapsed_ms)


def self_test() -> None:
    """Runs the library's self-test now (once a process; every derivation
    runs it on first use otherwise). Raises SelfTestError when it failed."""
    _vardhash.self_test()


def library_version() -> str:
    """The linked library's version, A.B.C.D (``__version__`` is the
    package's, A.B.(1000 C + D))."""
    return str(_vardhash.library_version())


def _bound(iterations: Optional[SupportsIndex], seconds: Optional[float]) -> tuple[int, bool]:
    """The library's bound: (run count, False) or (milliseconds, True)."""
    if iterations is not None and seconds is not None:
        raise ValueError("give iterations or seconds, not both")
    if iterations is not None:
        return _run_count(iterations), False
    return _milliseconds(DEFAULT_SECONDS if seconds is None else seconds), True


def _run_count(iterations: SupportsIndex) -> int:
    """iterations as an int from 1 to 2**32 - 1. Any integer type is taken
    through __index__ (numpy's among them); a bool is refused, as a flag
    given where a count belongs."""
    if isinstance(iterations, bool) or not hasattr(type(iterations), "__index__"):
        raise TypeError(f"iterations must be an integer, not {type(iterations).__name__}")
    count = operator.index(iterations)
    if not 1 <= count <= _MAX_ITERATIONS:
        raise ValueError(f"iterations must be from 1 to {_MAX_ITERATIONS}, not {count}")
    return count


def _milliseconds(seconds: float) -> int:
    """seconds, any real number above 0, in whole milliseconds (rounded:
    a duration that rounds to 0 reaches the library, which names it)."""
    if isinstance(seconds, bool) or not isinstance(seconds, numbers.Real):
        raise TypeError(f"seconds must be a number, not {type(seconds).__name__}")
    if isinstance(seconds, numbers.Integral):
        milliseconds = int(seconds) * 1000
        finite = True
    else:
        value = float(seconds)
        finite = math.isfinite(value)
        milliseconds = round(value * 1000) if finite else 0
    if not finite or seconds <= 0:
        raise ValueError(f"seconds must be a finite number above 0, not {seconds}")
    if milliseconds > _MAX_MILLISECONDS:
        raise ValueError(f"seconds must be at most {_MAX_MILLISECONDS // 1000}, not {seconds}")
    return milliseconds
