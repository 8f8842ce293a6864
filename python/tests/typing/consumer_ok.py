"""A user's code of the package, as mypy --strict must accept it."""
import asyncio
from typing import Optional

import vardhash


def on_progress(runs: int, elapsed_ms: int) -> Optional[bool]:
    return runs < 3


def hash_password(password: str, salt: bytes) -> bytes:
    result: vardhash.Derivation = vardhash.derive(password, salt, iterations=2,
                                                  progress=on_progress)
    runs: int = result.iterations
    elapsed: int = result.elapsed_ms
    return result.key if runs and elapsed >= 0 else b""


async def hash_later(password: bytearray) -> bytes:
    result = await vardhash.derive_async(password, None, seconds=0.5)
    return result.key


class RunCount:
    """An integer of the user's own type, as numpy's are."""

    def __index__(self) -> int:
        return 2


def everything_else() -> str:
    vardhash.self_test()
    vardhash.derive(b"x", iterations=RunCount())
    vardhash.derive(memoryview(b"x"), bytearray(32), iterations=1)
    try:
        vardhash.derive(b"x")
    except vardhash.SelfTestError as error:
        return str(error)
    asyncio.run(hash_later(bytearray(b"y")))
    return vardhash.__version__ + vardhash.library_version()
