"""What the program makes of its command line, computed from the rules alone:
how a POSIX argument vector is joined into one line, how a raw line is
split into tokens, what each token is, and which message or which settings
come out. The one model of the command line behind the vectors
(testdata/make-vectors.py) and the model program the conformance checker is
tested with (tests/conformance/model_program.py).

Everything here is bytes: a command line is 8-bit text.
"""
import dataclasses
from typing import Optional

MAX_LINE = 300

TOO_LONG = b"\r\nVardhash Error: Please shorten the length of the function's parameters.\r\n"
NOT_CARRIED = (b"\r\nVardhash Error: A parameter that holds a space or begins with a quote "
               b"cannot hold both a double and a single quote.\r\n")
UNCLOSED_DOUBLE = b"Vardhash Error: No matching closing double-quote\r\n"
UNCLOSED_SINGLE = b"Vardhash Error: No matching closing single-quote\r\n"
SALT_TWICE = b"\r\nVardhash Error: Only ONE salt string is permitted.\r\n"
COUNT_TWICE = b"\r\nVardhash Error: Only ONE Iteration *or* Duration may be specified.\r\n"
PASSWORD_TWICE = b"\r\nVardhash Error: Only ONE password string may be provided.\r\n"
MESSAGES = (TOO_LONG, NOT_CARRIED, UNCLOSED_DOUBLE, UNCLOSED_SINGLE, SALT_TWICE, COUNT_TWICE,
            PASSWORD_TWICE)

PROMPT = b"\r\n ... press ENTER to exit.\r\n"
DEFAULT_SECONDS = 5
HEX_DIGITS = b"0123456789abcdefABCDEF"


# ---- POSIX: the argument vector joined into one line -------------------------

def program_name_form(name: bytes) -> bytes:
    """argv[0] in the line: in double quotes when it holds a space or a
    double quote, its own double quotes left out."""
    if b" " not in name and b'"' not in name:
        return name
    return b'"' + name.replace(b'"', b"") + b'"'


def argument_form(argument: bytes) -> tuple:
    """(the argument's form in the line, whether it is carried). One that
    needs quotes (empty, holding a space, beginning with a quote) and holds
    both kinds is not carried; it is measured in double quotes."""
    if argument and argument[:1] not in (b'"', b"'") and b" " not in argument:
        return argument, True
    if b'"' not in argument:
        return b'"' + argument + b'"', True
    if b"'" not in argument:
        return b"'" + argument + b"'", True
    return b'"' + argument + b'"', False


def join_arguments(argv: list) -> tuple:
    """(line, carried) of an argument vector, program name first."""
    if not argv:
        return b"", True
    parts, carried = [program_name_form(argv[0])], True
    for argument in argv[1:]:
        form, ok = argument_form(argument)
        parts.append(form)
        carried = carried and ok
    return b" ".join(parts), carried


# ---- The raw line: program name, tokens, kinds ------------------------------

def skip_program_name(line: bytes) -> int:
    """Where the tokens begin: after the name and the space that ends it."""
    allowance = 2 if line[:1] == b'"' else 0
    for place, c in enumerate(line):
        if c == 0x22 and allowance > 0:
            allowance -= 1
        elif c == 0x20 and allowance == 0:
            return place + 1
    return len(line)


def tokens(line: bytes):
    """Yields ("token", bytes) for each token in order, then ("end", None),
    or ("unclosed", quote) where a quoted token is not closed."""
    place = skip_program_name(line)
    while True:
        while place < len(line) and line[place] == 0x20:
            place += 1
        if place == len(line):
            yield "end", None
            return
        quote = line[place]
        if quote in (0x22, 0x27):
            close = line.find(bytes([quote]), place + 1)
            if close < 0:
                yield "unclosed", quote
                return
            yield "token", line[place + 1:close]
            place = close + 1
        else:
            end = line.find(b" ", place)
            end = len(line) if end < 0 else end
            yield "token", line[place:end]
            place = end + 1 if end < len(line) else end


def leading_value(token: bytes) -> tuple:
    """The value of the leading decimal digits, wrapped to 32 bits, and the
    place of the first byte after them."""
    value, place = 0, 0
    while place < len(token) and 0x30 <= token[place] <= 0x39:
        value = (value * 10 + token[place] - 0x30) % 2**32
        place += 1
    return value, place


def classify(token: bytes) -> tuple:
    """("salt", 32 bytes), ("count", n), ("duration", seconds) or
    ("password", token): the first rule that matches."""
    if len(token) == 64 and all(c in HEX_DIGITS for c in token):
        return "salt", bytes.fromhex(token.decode())
    value, place = leading_value(token)
    letter = token[place:place + 1]
    if value != 0 and letter in (b"i", b"I"):
        return "count", value
    if value != 0 and letter in (b"s", b"S"):
        return "duration", value
    return "password", token


# ---- What the line means ----------------------------------------------------

@dataclasses.dataclass
class Settings:
    """What an accepted line gave. parameters is False for a line without
    any (usage text, 5 seconds, prompt)."""
    password: bytes = b""
    salt: Optional[bytes] = None
    count: Optional[int] = None
    seconds: Optional[int] = None
    password_given: bool = False
    parameters: bool = False

    @property
    def duration(self) -> int:
        """The duration in seconds, when no count bounds the runs."""
        return self.seconds if self.seconds is not None else DEFAULT_SECONDS


def read_line(line: bytes, carried: bool = True):
    """The message of the first check the line fails, or its Settings. The
    checks in order: the length, whether every argument was carried (POSIX
    only), then each token in turn."""
    if len(line) > MAX_LINE:
        return TOO_LONG
    return read_tokens(line, carried)


def read_tokens(line: bytes, carried: bool = True):
    """read_line after its length check: whether every argument was
    carried, then each token in turn."""
    if not carried:
        return NOT_CARRIED
    settings = Settings()
    for what, token in tokens(line):
        if what == "end":
            return settings
        if what == "unclosed":
            return UNCLOSED_DOUBLE if token == 0x22 else UNCLOSED_SINGLE
        kind, value = classify(token)
        if kind == "salt":
            if settings.salt is not None:
                return SALT_TWICE
            settings.salt = value
        elif kind in ("count", "duration"):
            if settings.count is not None or settings.seconds is not None:
                return COUNT_TWICE
            if kind == "count":
                settings.count = value
            else:
                settings.seconds = value
        else:
            if settings.password_given:
                return PASSWORD_TWICE
            settings.password, settings.password_given = value, True
        settings.parameters = True
    return settings


def read_arguments(argv: list):
    """read_line of the line an argument vector is joined into."""
    return read_line(*join_arguments(argv))
