"""The failed checks of a program test, collected as it goes and reported
at its end."""

failures = []


def check(name, condition, detail=""):
    if not condition:
        failures.append(f"{name}: {detail}")


def report():
    """Prints every failure and their count; returns the exit code."""
    for failure in failures:
        print("FAIL", failure)
    print(f"{len(failures)} failure(s)")
    return 1 if failures else 0
