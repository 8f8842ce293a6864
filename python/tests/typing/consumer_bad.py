"""Wrong uses, each of which mypy --strict must refuse on its line (the
lines marked "refused")."""
import vardhash


def wrong() -> None:
    vardhash.derive(12, iterations=1)  # refused: an int password
    vardhash.derive(b"x", "salt")  # refused: a str salt
    vardhash.derive(b"x", iterations="2")  # refused: a str count
    vardhash.derive(b"x", None, 2)  # refused: the count given by position
    vardhash.derive(b"x", progress=lambda runs: None)  # refused: progress of one argument
    key: str = vardhash.derive(b"x").key  # refused: the key is bytes
    vardhash.derive(b"x").iterations = 3  # refused: the result is read-only
    vardhash.derive(b"x", seconds="1")  # refused: a str duration
