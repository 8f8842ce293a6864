"""Every wrong argument and every status of the library the package can
meet raises Python's exception for it, with the library's message where the
library decides."""
import math
import mmap
from decimal import Decimal
from fractions import Fraction

import pytest

import vardhash

class Integer:
    """An integer of another type than int, as numpy's are."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


CASES = [
    # (arguments, keyword arguments, exception, words of its message)
    ((b"x",), {"iterations": 0}, ValueError, "iterations must be from 1 to 4294967295, not 0"),
    ((b"x",), {"iterations": Integer(0)}, ValueError, "iterations must be from 1 to 4294967295, not 0"),
    ((b"x",), {"iterations": Integer(2**32)}, ValueError, "iterations must be from 1 to 4294967295"),
    ((b"x",), {"seconds": 0}, ValueError, "seconds must be a finite number above 0, not 0"),
    ((b"x",), {"seconds": 0.0}, ValueError, "seconds must be a finite number above 0, not 0.0"),
    ((b"x",), {"seconds": 0.0004}, ValueError, "the duration is 0"),
    ((b"x",), {"iterations": -1}, ValueError, "iterations must be from 1 to 4294967295"),
    ((b"x",), {"iterations": 2**32}, ValueError, "iterations must be from 1 to 4294967295"),
    ((b"x",), {"iterations": 1, "seconds": 1}, ValueError, "not both"),
    ((b"x",), {"seconds": -1}, ValueError, "finite number above 0"),
    ((b"x",), {"seconds": math.nan}, ValueError, "finite number above 0"),
    ((b"x",), {"seconds": math.inf}, ValueError, "finite number above 0"),
    ((b"x",), {"seconds": 2.0**70}, ValueError, "seconds must be at most"),
    ((b"x",), {"iterations": 1.0}, TypeError, "iterations must be an integer, not float"),
    ((b"x",), {"iterations": True}, TypeError, "iterations must be an integer, not bool"),
    ((b"x",), {"iterations": "2"}, TypeError, "iterations must be an integer, not str"),
    ((b"x",), {"iterations": Fraction(2)}, TypeError, "iterations must be an integer, not Fraction"),
    ((b"x",), {"seconds": "2"}, TypeError, "seconds must be a number, not str"),
    ((b"x",), {"seconds": True}, TypeError, "seconds must be a number, not bool"),
    ((b"x",), {"seconds": Decimal(1)}, TypeError, "seconds must be a number, not Decimal"),
    ((None,), {"iterations": 1}, TypeError, "not NoneType"),
    ((12,), {"iterations": 1}, TypeError, "a str or a bytes-like object, not int"),
    ((b"x", bytes(31)), {"iterations": 1}, ValueError, "the salt must be 32 bytes, not 31"),
    ((b"x", bytes(33)), {"iterations": 1}, ValueError, "the salt must be 32 bytes, not 33"),
    ((b"x", b""), {"iterations": 1}, ValueError, "the salt must be 32 bytes, not 0"),
    ((b"x", "0" * 32), {"iterations": 1}, TypeError, "the salt must be a bytes-like object"),
    ((b"x", 5), {"iterations": 1}, TypeError, "the salt must be a bytes-like object"),
    ((b"x",), {"iterations": 1, "progress": 5}, TypeError, "progress must be callable"),
    (("a\udc80b",), {"iterations": 1}, UnicodeEncodeError, "surrogates not allowed"),
]


@pytest.mark.parametrize("args,kwargs,exception,message", CASES,
                         ids=[f"{c[2].__name__}-{i}" for i, c in enumerate(CASES)])
def test_wrong_arguments(args, kwargs, exception, message):
    with pytest.raises(exception) as raised:
        vardhash.derive(*args, **kwargs)
    assert message in str(raised.value)


def test_a_password_longer_than_the_library_takes():
    # 2**32 bytes of a mapping that is never touched: the library refuses
    # the length before it reads a byte.
    with mmap.mmap(-1, 2**32) as huge:
        view = memoryview(huge)
        try:
            with pytest.raises(ValueError, match="the password is longer than 4,294,967,295 bytes"):
                vardhash.derive(view, iterations=1)
        finally:
            view.release()


def test_a_failed_argument_leaves_a_bytearray_resizable():
    # The password's buffer is released on every path.
    password = bytearray(b"resizable")
    with pytest.raises(ValueError):
        vardhash.derive(password, bytes(3), iterations=1)
    with pytest.raises(ValueError):
        vardhash.derive(password, seconds=0.0004)  # refused by the library
    vardhash.derive(password, iterations=1, progress=lambda runs, ms: False)
    password.extend(b"-and-longer")
    assert password == b"resizable-and-longer"
