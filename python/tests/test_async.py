"""derive_async: the same key without holding the event loop, and a cancel
that stops the derivation between runs."""
import asyncio
import threading

import pytest

import vardhash


def test_the_same_key_while_the_loop_runs():
    async def main():
        ticks = 0

        async def ticker():
            nonlocal ticks
            while True:
                ticks += 1
                await asyncio.sleep(0.005)

        ticking = asyncio.create_task(ticker())
        result = await vardhash.derive_async("async", iterations=3)
        ticking.cancel()
        return result, ticks

    result, ticks = asyncio.run(main())
    assert result.key == vardhash.derive("async", iterations=3).key
    assert result.iterations == 3
    assert ticks >= 3


@pytest.mark.parametrize("bound,message", [({"iterations": 0}, "iterations must be from 1"),
                                           ({"seconds": 0.0004}, "the duration is 0")],
                         ids=["the package's", "the library's"])
def test_errors_arrive_as_from_derive(bound, message):
    with pytest.raises(ValueError, match=message):
        asyncio.run(vardhash.derive_async("x", **bound))


def test_cancel_stops_between_runs():
    runs_made = []
    threads_before = threading.active_count()

    async def main():
        loop = asyncio.get_running_loop()
        first_run = asyncio.Event()

        def progress(runs, ms):
            runs_made.append(runs)
            loop.call_soon_threadsafe(first_run.set)

        task = asyncio.create_task(vardhash.derive_async(b"cancelled", iterations=100000,
                                                         progress=progress))
        await first_run.wait()
        cancelled_at = len(runs_made)
        task.cancel()
        with pytest.raises(asyncio.CancelledError):
            await task
        # The derivation has ended by the time the cancel is raised: no
        # run follows.
        ended_at = len(runs_made)
        await asyncio.sleep(0.3)
        return cancelled_at, ended_at

    cancelled_at, ended_at = asyncio.run(main())
    assert len(runs_made) == ended_at
    assert ended_at - cancelled_at <= 2, runs_made
    assert threading.active_count() <= threads_before + 1
