"""derive(): its result, its bounds and its progress."""
import dataclasses
import doctest
import importlib.metadata
import numbers
import time
from fractions import Fraction

import pytest

import vardhash

PASSWORD = b"progress-password"


def key_of(runs):
    return vardhash.derive(PASSWORD, iterations=runs).key


def test_the_result_is_immutable_and_keeps_its_key_out_of_its_repr():
    result = vardhash.derive(PASSWORD, iterations=1)
    with pytest.raises(dataclasses.FrozenInstanceError):
        result.key = bytes(32)  # type: ignore[misc]
    assert isinstance(result.key, bytes) and len(result.key) == vardhash.KEY_BYTES
    assert result.key.hex() not in repr(result) and "key" not in repr(result)
    assert result.iterations == 1 and result.elapsed_ms >= 0


def derive_timed(seconds):
    """derive() for a duration: its result, and the seconds it took."""
    start = time.monotonic()
    result = vardhash.derive(PASSWORD, seconds=seconds)
    return result, time.monotonic() - start


def test_a_duration_makes_runs_until_it_has_passed():
    # elapsed_ms ends with the last run made, which may end just before
    # the duration has passed when the step after it comes just after (a
    # busy machine): the call itself lasts the duration.
    result, took = derive_timed(0.2)
    assert result.iterations >= 1
    assert took >= 0.2 and result.elapsed_ms <= took * 1000 + 1
    assert result.key == key_of(result.iterations)


def test_progress_follows_every_run():
    calls = []
    result = vardhash.derive(PASSWORD, iterations=3, progress=lambda *a: calls.append(a))
    assert [runs for runs, _ in calls] == [1, 2, 3]
    assert [ms for _, ms in calls] == sorted(ms for _, ms in calls)
    assert calls[-1][1] == result.elapsed_ms


def test_progress_hears_of_each_run_once():
    calls = []
    result = vardhash.derive(PASSWORD, seconds=0.3, progress=lambda *a: calls.append(a))
    assert [runs for runs, _ in calls] == list(range(1, result.iterations + 1))
    assert calls[-1][1] == result.elapsed_ms


def test_no_run_starts_once_a_slow_progress_has_passed_the_duration():
    # progress takes longer than the whole duration after the first run:
    # the duration has passed when it returns, so no second run starts,
    # and progress is not called again.
    calls = []

    def slow_progress(runs, elapsed_ms):
        calls.append((runs, elapsed_ms))
        time.sleep(0.4)

    result = vardhash.derive(PASSWORD, seconds=0.2, progress=slow_progress)
    assert result.iterations == 1
    assert calls == [(1, result.elapsed_ms)]
    assert result.key == key_of(1)


class Integer:
    """An integer of another type than int, as numpy's are."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


def test_any_integer_is_a_run_count():
    assert vardhash.derive(PASSWORD, iterations=Integer(2)).key == key_of(2)


class RegisteredInteger(Integer):
    """An integer type that registers as a number, as numpy's do."""

    def __int__(self):
        return self.value

    def __le__(self, other):
        return self.value <= other


numbers.Integral.register(RegisteredInteger)


def test_any_real_number_is_a_duration():
    result, took = derive_timed(Fraction(1, 5))
    assert result.iterations >= 1 and took >= 0.2
    assert result.key == key_of(result.iterations)
    # An integer type that registers as a number is read as one (a whole
    # second would be the shortest to derive: its refusal of 0 shows it).
    with pytest.raises(ValueError, match="seconds must be a finite number above 0"):
        vardhash.derive(PASSWORD, seconds=RegisteredInteger(0))


@pytest.mark.parametrize("answer", [None, True, 0, "", 1],
                         ids=["None", "True", "0", "empty str", "1"])
def test_only_false_stops(answer):
    result = vardhash.derive(PASSWORD, iterations=2, progress=lambda runs, ms: answer)
    assert result.iterations == 2


@pytest.mark.parametrize("bound", [{"iterations": 50}, {"seconds": 60}], ids=["count", "duration"])
def test_false_stops_with_the_key_of_the_runs_made(bound):
    result = vardhash.derive(PASSWORD, **bound, progress=lambda runs, ms: runs < 2)
    assert result.iterations == 2
    assert result.key == key_of(2)


def test_an_exception_from_progress_abandons_the_derivation():
    class Stop(Exception):
        pass

    runs_seen = []

    def progress(runs, ms):
        runs_seen.append(runs)
        raise Stop

    with pytest.raises(Stop):
        vardhash.derive(PASSWORD, iterations=50, progress=progress)
    assert runs_seen == [1]


def test_versions():
    assert vardhash.__version__ == importlib.metadata.version("vardhash")
    major, minor, build, revision = (int(p) for p in vardhash.library_version().split("."))
    assert vardhash.__version__ == f"{major}.{minor}.{1000 * build + revision}"


def test_self_test_passes():
    assert vardhash.self_test() is None
    assert issubclass(vardhash.SelfTestError, RuntimeError)


def test_results_are_equal_by_key_and_run_count_alone():
    one, other = vardhash.derive(PASSWORD, iterations=2), vardhash.derive(PASSWORD, iterations=2)
    slower = vardhash.Derivation(key=one.key, iterations=2, elapsed_ms=one.elapsed_ms + 1000)
    assert one == other == slower and hash(one) == hash(slower)
    assert one != vardhash.Derivation(key=bytes(32), iterations=2, elapsed_ms=one.elapsed_ms)
    assert one != vardhash.Derivation(key=one.key, iterations=3, elapsed_ms=one.elapsed_ms)
    assert one != one.key and one != (one.key, 2)
    assert one.key.hex() not in str(hash(one))


def test_equality_compares_the_keys_as_bytes_in_constant_time():
    # A comparison through the keys' own == would stop at their first
    # difference; hmac.compare_digest reads every byte of both, and never
    # calls a key's __eq__.
    class Key(bytes):
        def __eq__(self, other):
            raise AssertionError("the keys were compared with ==")

        __hash__ = bytes.__hash__

    a = vardhash.Derivation(key=Key(bytes(32)), iterations=1, elapsed_ms=1)
    b = vardhash.Derivation(key=Key(bytes(32)), iterations=1, elapsed_ms=2)
    assert a == b


def test_the_module_docstrings_examples_pass():
    outcome = doctest.testmod(vardhash)
    assert outcome.attempted >= 3 and outcome.failed == 0
