# The extension's interface, for type checkers (see __init__.py).
from typing import Callable, Optional, Union

__version__: str
KEY_BYTES: int
SALT_BYTES: int

class SelfTestError(RuntimeError): ...

def derive(
    password: Union[str, bytes, bytearray, memoryview],
    salt: Optional[Union[bytes, bytearray, memoryview]],
    bound: int,
    timed: bool,
    progress: Optional[Callable[[int, int], Optional[bool]]],
) -> tuple[bytes, int, int]: ...
def self_test() -> None: ...
def library_version() -> str: ...
