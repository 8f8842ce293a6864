"""The package's keys are the known answers, whatever form the password and
the salt take."""
import pytest

import vardhash
from conftest import SOURCE_TREE, known_answers, model

iterated_key = model().iterated_key

CASES = known_answers()


def test_the_package_is_the_installed_one():
    assert SOURCE_TREE not in __import__("pathlib").Path(vardhash.__file__).resolve().parents


def test_the_file_has_cases():
    assert len(CASES) >= 20


@pytest.mark.parametrize("runs,password,salt,key", CASES,
                         ids=[f"line{i}-{c[0]}i" for i, c in enumerate(CASES)])
def test_known_answer(runs, password, salt, key):
    result = vardhash.derive(password, salt, iterations=runs)
    assert (result.key, result.iterations) == (key, runs)


# One case of a salt and a password (of two runs, where the cases of more
# than one are tested), handed in every form the package takes.
RUNS, PASSWORD, SALT, KEY = max((c for c in CASES if c[0] <= 2 and c[1] and c[2] is not None),
                                key=lambda case: case[0])


@pytest.mark.parametrize("password", [PASSWORD, bytearray(PASSWORD), memoryview(PASSWORD)],
                         ids=["bytes", "bytearray", "memoryview"])
@pytest.mark.parametrize("salt", [SALT, bytearray(SALT), memoryview(SALT)],
                         ids=["bytes", "bytearray", "memoryview"])
def test_bytes_like_forms(password, salt):
    assert vardhash.derive(password, salt, iterations=RUNS).key == KEY


def test_a_str_is_its_utf8():
    text = "pässwörd \u20ac \U0001f511 \x00 end"
    assert (vardhash.derive(text, iterations=1).key
            == vardhash.derive(text.encode("utf-8"), iterations=1).key)


@pytest.mark.parametrize("password", [b"ab\x00cd", b"\x00" * 3 + b"x", b"\x00x\x00y" * 20],
                         ids=["inner", "leading", "long"])
def test_a_password_with_zero_bytes(password):
    # The whole password counts, not the bytes before its first zero: the
    # key is hashlib's scrypt chained over all of it.
    assert vardhash.derive(password, SALT, iterations=2).key == iterated_key(password, SALT, 2)
    assert (vardhash.derive(password, iterations=1).key
            != vardhash.derive(password.split(b"\x00")[0], iterations=1).key)


def test_no_salt_is_not_32_zero_bytes():
    assert (vardhash.derive(b"x", None, iterations=1).key
            != vardhash.derive(b"x", bytes(32), iterations=1).key)


def test_a_non_contiguous_buffer_is_refused():
    with pytest.raises(BufferError):
        vardhash.derive(memoryview(b"abcdef")[::2], iterations=1)
