"""derive(): its result, its bounds and its progress."""
import dataclasses
import importlib.metadata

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


def test_a_duration_makes_runs_until_it_has_passed():
    result = vardhash.derive(PASSWORD, seconds=0.2)
    assert result.iterations >= 1
    assert result.elapsed_ms >= 200
    assert result.key == key_of(result.iterations)


def test_progress_follows_every_run():
    calls = []
    result = vardhash.derive(PASSWORD, iterations=3, progress=lambda *a: calls.append(a))
    assert [runs for runs, _ in calls] == [1, 2, 3]
    assert [ms for _, ms in calls] == sorted(ms for _, ms in calls)
    assert calls[-1][1] == result.elapsed_ms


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
