"""The cases of testdata/vectors/command-line.json: command lines, as a POSIX
argument vector or a raw Windows line, and what the program writes for
each. The outputs come from the tests' model of the command line
(tests/program/command_line_model.py) and of the report
(tests/program/vardhash_model.py), with keys from hashlib.scrypt.
"""
import command_line_model as cli
import vardhash_model as model

# The program name of a POSIX case unless it says otherwise: a path
# relative to the folder the checker runs it in. A Windows line names
# vardhash.exe.
NAME = b"./vardhash"
WINDOWS_NAME = b"vardhash.exe"
SALT_UPPER = b"00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff"
SALT_TWO = b"e0e1e2e3e4e5e6e7e8e9eaebecedeeeff0f1f2f3f4f5f6f7f8f9fafbfcfdfeff"
HEX_63 = SALT_TWO[:63]
NOT_CARRIED_ARGUMENT = b"a \"b' c"

NOTES = {
    "Report": "Accepted: the report of a count, exact but for the elapsed time.",
    "Message": "Refused with one of the command line's messages and exit code 1.",
    "LengthLimit": "At the 300-byte limit of the whole command line, program name included, or "
                   "past it; the length is checked before anything else.",
    "ProgramName": "The program name's part of the line matters: its length, a space or a "
                   "double quote in it, or how the line's first word ends.",
    "NotCarried": "POSIX: an argument that needs quotes (empty, holding a space or beginning "
                  "with a quote) and holds both kinds of quote cannot be written into the "
                  "line; refused after the length check and before any token is read.",
    "Quotes": "Quotes decide only where a token ends, never what it is.",
    "Tokenizer": "How the line splits: spaces only, quotes, text after a closing quote.",
    "UnclosedQuote": "A quote without its partner (only a raw Windows line can hold one: the "
                     "POSIX joining always closes what it opens).",
    "Duplicate": "A kind given twice; tokens are read in order and the first duplicate is "
                 "reported.",
    "Wrap": "Digits are summed modulo 2^32, and the value decides.",
    "LookAlike": "Looks like a salt, a count or a duration, but is a password.",
    "Salt": "A salt: 64 hexadecimal digits of either case, shown in lowercase.",
    "ZeroSalt": "A salt of 32 zero bytes, which is not the same as no salt.",
    "EmptyPassword": "An empty password, shown as <null>.",
    "HighBytes": "Bytes 0x80 to 0xFF, echoed as they are.",
    "NoParameters": "No parameter: the usage text, the 5-second derivation with an empty "
                    "password and no salt, and the ENTER prompt (standard input is not a "
                    "terminal, so the program does not wait).",
    "Duration": "Duration mode: the parameter lines exact; the runs, the key of that many runs "
                "and an elapsed time of at least the duration.",
    "ParameterLines": "Only the parameter lines are checked; the program is stopped once they "
                      "are written (it would run for a long time). They are written before "
                      "the first run.",
    "Grouping": "A number of four digits or more, grouped with commas.",
    "Quick": "One of a small set that holds every message, the length limit on both sides "
             "and a duration run: for candidates too slow to run every case.",
}

HEADER = [
    "Command lines of the Vardhash program and what it writes for each.",
    "A posix test gives argv, the argument vector with the program name first, each as "
    "hexadecimal; the checker runs the candidate under that name (a link to it at that path, "
    "relative to a folder of its own). A windows test gives line, the raw command line "
    "(GetCommandLineA) as hexadecimal.",
    "Standard input is empty and not a terminal. Expected standard output, standard error "
    "and exit code follow; stdout is exact, except that the elapsed time's value, which "
    "matches elapsedPattern, is written as #.### there.",
    "mode exact: stdout is the whole output. mode duration: the output is stdoutHead, then "
    "CR LF, 'Output Key: ' and the key of the reported number of runs of derivation, CR LF, "
    "'Iterations: ' and that number grouped, CR LF, the elapsed line with a value of at least "
    "derivation.seconds, then stdoutTail. mode parameterLines: the output begins with "
    "stdoutHead, and the program is stopped once it has written it.",
    "Made by testdata/make-vectors.py from the model of the command line in "
    "tests/program/command_line_model.py, keys with Python's hashlib.scrypt.",
]

ELAPSED_PATTERN = r"(0|[1-9][0-9]{0,2}(,[0-9]{3})*)\.[0-9]{3}"


def b(text):
    return text.encode("latin-1") if isinstance(text, str) else text


class Cases:
    """The cases as they are added, each with its expected output."""

    def __init__(self, chain_key, usage):
        self.chain_key = chain_key
        self.usage = usage
        self.posix = []
        self.windows = []

    # ---- expected output ----

    def expect(self, parsed, stop_after_head):
        if isinstance(parsed, bytes):
            return {"result": "invalid", "mode": "exact", "stdout": parsed.hex(),
                    "stderr": "", "exitCode": 1}, ["Message"]
        s = parsed
        if s.count is not None:
            head = model.parameter_lines(s.password, s.salt, count=s.count)
            if stop_after_head:
                return self.parameter_lines(head)
            return {"result": "valid", "mode": "exact",
                    "stdout": model.report(s.password, s.salt, count=s.count).hex(),
                    "stderr": "", "exitCode": 0}, ["Report"]
        head = model.parameter_lines(s.password, s.salt, seconds=s.duration)
        if not s.parameters:
            head = self.usage + head
        if stop_after_head:
            return self.parameter_lines(head)
        return {"result": "valid", "mode": "duration", "stdoutHead": head.hex(),
                "stdoutTail": (b"" if s.parameters else cli.PROMPT).hex(),
                "derivation": {"password": s.password.hex(),
                               "salt": s.salt.hex() if s.salt is not None else None,
                               "seconds": s.duration},
                "stderr": "", "exitCode": 0}, ["Duration"]

    @staticmethod
    def parameter_lines(head):
        return {"result": "valid", "mode": "parameterLines", "stdoutHead": head.hex(),
                "stderr": "", "exitCode": None}, ["ParameterLines"]

    # ---- adding cases ----

    def add(self, target, comment, flags, where, parsed, stop_after_head):
        expected, implied = self.expect(parsed, stop_after_head)
        test = {"comment": comment, "flags": sorted(set(flags) | set(implied))}
        test.update(where)
        test.update(expected)
        target.append(test)

    def posix_case(self, comment, args, flags=(), name=NAME, stop_after_head=False):
        argv = [b(name)] + [b(a) for a in args]
        self.add(self.posix, comment, flags, {"argv": [a.hex() for a in argv]},
                 cli.read_arguments(argv), stop_after_head)

    def windows_case(self, comment, line, flags=()):
        line = b(line)
        self.add(self.windows, comment, flags, {"line": line.hex()}, cli.read_line(line), False)

    def both(self, comment, args, flags=(), windows_flags=None):
        """A POSIX case, and the same arguments on a Windows line."""
        self.posix_case(comment, args, flags)
        line, carried = cli.join_arguments([WINDOWS_NAME] + [b(a) for a in args])
        assert carried
        self.windows_case(comment, line, flags if windows_flags is None else windows_flags)


def padded_arguments(name, total, password_fill=b"p", head=(b"1i",)):
    """Arguments after head that make the joined line of name exactly total
    bytes: one password of fill bytes (a fill with a space is quoted)."""
    base, _ = cli.join_arguments([name] + list(head))
    room = total - len(base) - 1
    if b" " in password_fill:
        room -= 2
    return list(head) + [(password_fill * room)[:room]]


def windows_padded(name, total):
    head = name + b" 1i "
    return head + b"p" * (total - len(head))


def reports(c):
    c.both("one run, empty password, no salt", ["1i"], ["EmptyPassword", "Quick"],
           windows_flags=["EmptyPassword"])
    c.both("a password and two runs", ["hunter2", "2i"])
    c.both("a salt in upper case is shown in lower case", ["hunter2", SALT_UPPER, "1i"],
           ["Salt"])
    c.both("salt, password and count in another order", [SALT_TWO, "pw", "3i"], ["Salt"])
    c.both("count first, salt last", ["2i", "pw", SALT_UPPER.lower()], ["Salt"])
    c.both("an empty quoted password is shown as <null>", ["", "1i"], ["EmptyPassword"])
    c.posix_case("an empty password after the count", ["1i", ""], ["EmptyPassword"])
    c.both("64 zero digits are a salt of 32 zero bytes", ["0" * 64, "1i"], ["ZeroSalt", "Salt"])
    c.posix_case("64 decimal digits are a salt", [("0123456789" * 7)[:64], "1i"], ["Salt"])
    c.both("an upper-case I", ["1I"])
    c.posix_case("leading zeros", ["01i"])
    c.posix_case("many leading zeros", ["0000000002i"])
    c.both("text after the i is ignored", ["1iterations"])
    c.posix_case("any text after the I is ignored", ["2Ixyz 9s"], ["Quotes"])
    c.both("a count wraps modulo 2^32: 4294967297i is 1", ["4294967297i"], ["Wrap"])
    c.posix_case("8589934594i wraps to 2", ["8589934594i"], ["Wrap"])
    c.posix_case("leading zeros before a wrapping count", ["00004294967297i"], ["Wrap"])
    for look_alike, why in ((b"0i", "a count of 0"), (b"0s", "a duration of 0"),
                            (b"000s", "zeros"), (b"4294967296i", "a count that wraps to 0"),
                            (b"5x", "digits then another letter"), (b"123", "digits alone"),
                            (b"-5s", "a sign first"), (b"+5s", "a plus first"),
                            (b"i5", "the letter first"), (b"s", "the letter alone"),
                            (b"0x10i", "a hexadecimal number"), (HEX_63, "63 hex digits"),
                            (SALT_TWO + b"0", "65 hex digits"),
                            (HEX_63 + b"g", "64 characters, one not hexadecimal")):
        c.both(f"{why} is a password", [look_alike, "1i"], ["LookAlike"])
    c.posix_case("digits and s apart are a password and a second password", ["5 s", "1i"],
                 ["LookAlike", "Quotes"])
    c.posix_case("a space before the digits makes a password", [" 5s", "1i"],
                 ["LookAlike", "Quotes"])
    c.posix_case("a count in quotes is a count", ["1i "], ["Quotes"])
    c.windows_case("a count in double quotes is a count", b'vardhash.exe "1i"', ["Quotes"])
    c.windows_case("a count in single quotes, then an empty password",
                   b"vardhash.exe '2i' \"\"", ["Quotes", "EmptyPassword"])
    c.windows_case("a salt in double quotes is a salt",
                   b'vardhash.exe "' + SALT_UPPER + b'" 1i', ["Quotes", "Salt"])
    c.both("a tab does not separate tokens", ["1i\t5s"], ["Tokenizer"])
    c.both("a password with a tab", ["pass\tword", "1i"], ["Tokenizer"])
    c.both("a single quote inside an unquoted password", ["it's", "1i"], ["Tokenizer"])
    c.both("double quotes and a space: single-quoted", ['say "hi"', "1i"], ["Tokenizer"])
    c.both("a password that begins with a single quote", ["'quoted'", "1i"], ["Tokenizer"])
    c.both("a password that begins with a double quote", ['"dq"', "1i"], ["Tokenizer"])
    c.both("a double quote inside an unquoted token is ordinary", ['ab"c', "1i"], ["Tokenizer"])
    c.both("a lone double quote as the password", ['"', "1i"], ["Tokenizer"])
    c.both("a lone single quote as the password", ["'", "1i"], ["Tokenizer"])
    c.both("a password with a space and a single quote", ["it's a pass", "1i"], ["Tokenizer"])
    c.both("bytes 0x80 to 0xFF are echoed as they are", [b"\xff\xfe\x80", "1i"],
           ["HighBytes"])
    c.both("UTF-8 text is echoed as its bytes", ["pâté €".encode("utf-8"), "1i"],
           ["HighBytes"])
    c.posix_case("an empty password and two runs", ["", "2i"], ["EmptyPassword"])


def messages(c):
    c.both("two passwords", ["a", "b"], ["Duplicate", "Quick"], ["Duplicate", "Quick"])
    c.both("two empty passwords", ["", ""], ["Duplicate", "EmptyPassword"])
    c.both("digits and the letter apart: two passwords", ["5", "s"], ["Duplicate", "LookAlike"])
    c.both("a password, a count, a password", ["a", "1i", "b"], ["Duplicate"])
    c.both("0i is a second password", ["pw", "0i"], ["Duplicate", "LookAlike"])
    c.both("two salts", [SALT_UPPER, SALT_UPPER.lower()], ["Duplicate", "Salt", "Quick"],
           ["Duplicate", "Salt", "Quick"])
    c.both("two equal salts", [SALT_TWO, "pw", SALT_TWO], ["Duplicate", "Salt"])
    c.both("a duration, then a count", ["5s", "10i"], ["Duplicate", "Quick"],
           ["Duplicate", "Quick"])
    c.both("a count, then a duration", ["10i", "5s"], ["Duplicate"])
    c.both("two durations", ["5s", "6S"], ["Duplicate"])
    c.both("two equal counts", ["1i", "1i"], ["Duplicate"])
    c.posix_case("a count and a wrapping count", ["1i", "4294967297i"], ["Duplicate", "Wrap"])
    c.both("the first duplicate wins: the salt", ["a", SALT_TWO, SALT_TWO, "b"], ["Duplicate"])
    c.both("the first duplicate wins: the password", ["a", "b", SALT_TWO, SALT_TWO],
           ["Duplicate"])
    c.both("the first duplicate wins: the count", ["1i", "a", "2i", "b"], ["Duplicate"])
    c.both("the first duplicate wins: the password before the count",
           ["a", "1i", "b", "2i"], ["Duplicate"])
    # POSIX only: arguments that the line cannot carry.
    c.posix_case("an argument with a space and both quotes", [NOT_CARRIED_ARGUMENT],
                 ["NotCarried", "Quick"])
    c.posix_case("an argument that begins with a quote and holds both", ["1i", "'\""],
                 ["NotCarried"])
    c.posix_case("both quotes, double first", ['"\'', "1i"], ["NotCarried"])
    c.posix_case("not carried is reported before a duplicate",
                 ["a", "b", NOT_CARRIED_ARGUMENT], ["NotCarried", "Duplicate"])
    c.posix_case("both quotes without a space are carried as they are",
                 ["don't-say-\"no\"", "1i"], ["Tokenizer"])
    # Windows only: quotes that are not closed.
    c.windows_case("an unclosed double quote", b'vardhash.exe 1i "abc',
                   ["UnclosedQuote", "Quick"])
    c.windows_case("an unclosed double quote as the last byte", b'vardhash.exe "',
                   ["UnclosedQuote"])
    c.windows_case("an unclosed single quote", b"vardhash.exe 'abc", ["UnclosedQuote", "Quick"])
    c.windows_case("an unclosed single quote as the last byte", b"vardhash.exe 1i '",
                   ["UnclosedQuote"])
    c.windows_case("an unclosed double quote holding a space", b'vardhash.exe "a b',
                   ["UnclosedQuote"])
    c.windows_case("a double quote inside a single-quoted token, never closed",
                   b"vardhash.exe 1i 'x\"y", ["UnclosedQuote"])
    c.windows_case("a duplicate comes before a later unclosed quote", b'vardhash.exe a b "c',
                   ["UnclosedQuote", "Duplicate"])
    c.windows_case("text after a closing quote is the next token", b'vardhash.exe "abc"def',
                   ["Tokenizer", "Duplicate"])
    c.windows_case("two quoted tokens side by side", b"vardhash.exe 'it''s'",
                   ["Tokenizer", "Duplicate"])
    c.windows_case("a quoted password and a count with no space between",
                   b'vardhash.exe "ab"1i', ["Tokenizer"])
    c.windows_case("a quoted count and a quoted password with no space between",
                   b"vardhash.exe \"2i\"'x y'", ["Tokenizer", "Quotes"])


def length_limit(c):
    names = [(b"./v", "a 3-byte name"), (NAME, "the usual name"),
             (b"./" + b"n" * 60, "a 62-byte name"),
             (b"./" + b"d" * 120 + b"/vardhash", "a 131-byte name"),
             (b"./my tools/vardhash", "a name with a space, quoted: 2 bytes more"),
             (b'./q"d/vardhash', "a name with a double quote, quoted and the quote dropped")]
    for name, what in names:
        quick = ["Quick"] if name == NAME else []
        c.posix_case(f"exactly 300 bytes, {what}", padded_arguments(name, 300),
                     ["LengthLimit", "ProgramName"] + quick, name=name)
        c.posix_case(f"301 bytes, {what}", padded_arguments(name, 301),
                     ["LengthLimit", "ProgramName"] + quick, name=name)
    c.posix_case("exactly 300 bytes with a quoted password",
                 padded_arguments(NAME, 300, b"p q "), ["LengthLimit", "Quotes"])
    c.posix_case("301 bytes with a quoted password", padded_arguments(NAME, 301, b"p q "),
                 ["LengthLimit", "Quotes"])
    c.posix_case("301 bytes, every token valid: the length comes first",
                 padded_arguments(NAME, 301, head=(b"a",)), ["LengthLimit", "Duplicate"])
    c.posix_case("far beyond the limit", ["p" * 100000], ["LengthLimit"])
    c.posix_case("301 bytes with an argument that cannot be carried: the length first",
                 padded_arguments(NAME, 301, head=(NOT_CARRIED_ARGUMENT,)),
                 ["LengthLimit", "NotCarried"])
    c.posix_case("300 bytes with an argument that cannot be carried",
                 padded_arguments(NAME, 300, head=(NOT_CARRIED_ARGUMENT,)),
                 ["LengthLimit", "NotCarried"])
    for name, what in ((WINDOWS_NAME, "vardhash.exe"), (b"v", "a 1-byte name"),
                       (b'"C:\\Program Files\\Vardhash\\vardhash.exe"', "a quoted path"),
                       (b"C:\\" + b"d" * 200 + b"\\vardhash.exe", "a 216-byte path")):
        quick = ["Quick"] if name == WINDOWS_NAME else []
        c.windows_case(f"a line of exactly 300 bytes, {what}", windows_padded(name, 300),
                       ["LengthLimit", "ProgramName"] + quick)
        c.windows_case(f"a line of 301 bytes, {what}", windows_padded(name, 301),
                       ["LengthLimit", "ProgramName"] + quick)


def program_names(c):
    c.posix_case("a name with a space", ["1i"], ["ProgramName"], name=b"./my tools/vardhash")
    c.posix_case("a name with a double quote", ["1i"], ["ProgramName"], name=b'./q"d/vardhash')
    c.posix_case("a name that begins with a quote character's folder",
                 ["1i"], ["ProgramName"], name=b"./'s/vardhash")
    c.windows_case("a quoted name holding a space", b'"C:\\Program Files\\vardhash.exe" 1i',
                   ["ProgramName"])
    c.windows_case("text after the name's closing quote belongs to the name",
                   b'"vardhash.exe"-x 2i', ["ProgramName"])
    c.windows_case("a third double quote in the name is ordinary", b'"vard"hash".exe 1i',
                   ["ProgramName"])
    c.windows_case("a line beginning with a space has an empty name",
                   b" vardhash.exe 1i", ["ProgramName"])
    c.windows_case("spaces after the name and the last token", b"vardhash.exe    1i  ",
                   ["Tokenizer"])


def durations(c):
    c.posix_case("a duration of one second", ["1s"], ["Quick"])
    c.posix_case("a password, a salt and a duration", ["pw", SALT_UPPER, "1S"], ["Salt"])
    c.posix_case("a duration wraps modulo 2^32: 4294967297s is 1 second", ["4294967297s"],
                 ["Wrap"])
    c.posix_case("text after the s is ignored", ["1seconds"])
    c.posix_case("no parameters: usage text, 5 seconds, the prompt", [], ["NoParameters"])
    c.windows_case("a duration of one second", b"vardhash.exe 1s")
    c.windows_case("no parameters: usage text, 5 seconds, the prompt", b"vardhash.exe",
                   ["NoParameters", "Quick"])
    c.windows_case("spaces alone are no parameters", b"vardhash.exe   ", ["NoParameters"])
    c.windows_case("a name with an unclosed quote takes the whole line",
                   b'"C:\\Program Files\\vardhash.exe 1i', ["NoParameters", "ProgramName"])
    c.windows_case("a password alone: 5 seconds, without usage text or prompt",
                   b" vardhash.exe", ["ProgramName"])


def parameter_lines(c):
    for args, flags in ((["1000i"], ["Grouping"]), (["4294967295i"], ["Grouping"]),
                        (["65536i"], ["Grouping"]), (["10000000000i"], ["Grouping", "Wrap"]),
                        (["99999999999999999999s"], ["Grouping", "Wrap"]),
                        (["1000s"], ["Grouping"]), (["131072s"], ["Grouping"]),
                        (["4294967295s"], ["Grouping"]), (["pw", "1234567i"], ["Grouping"]),
                        ([SALT_UPPER, "1000000I"], ["Grouping", "Salt"]),
                        (["5sec"], []), (["007S"], [])):
        c.posix_case("the parameter lines of " + " ".join(b(a).decode() for a in args), args,
                     flags, stop_after_head=True)


def document(make_document, chain_key, usage):
    c = Cases(chain_key, usage)
    reports(c)
    messages(c)
    length_limit(c)
    program_names(c)
    durations(c)
    parameter_lines(c)
    groups = [
        {"type": "VardhashCommandLine", "system": "posix", "stdin": "", "tests": c.posix},
        {"type": "VardhashCommandLine", "system": "windows", "stdin": "", "tests": c.windows},
    ]
    doc = make_document("command-line", NOTES, HEADER, groups)
    doc["elapsedPattern"] = ELAPSED_PATTERN
    doc["elapsedPlaceholder"] = "#.###"
    return doc
