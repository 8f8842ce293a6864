#!/usr/bin/env python3
"""The resource checker (check_resource.py) given bad executables and DLLs.

Each case is a tiny Windows program that carries the program's own resources
(resources/vardhash.rc with its usage text, version and manifest) with one
thing changed: a UTF-8 code page in the manifest, a wrong or missing version
string, a usage text one byte off, a second manifest, no manifest; or a tiny
DLL with the library's (resources/library.rc: its version alone) changed: a
wrong version string, the program's file name or file type, the program's
resources in place of its own. The checker must refuse each, naming what is
wrong and nothing else, and pass the unchanged resources. The resources are
compiled with mingw-w64's windres and linked, as the build does; nothing
runs under wine.

    check_resource_test.py
"""

import dataclasses
import subprocess
import sys
import tempfile
from pathlib import Path
from typing import Callable

ROOT = Path(__file__).resolve().parents[2]
RESOURCES = ROOT / "resources"
CHECKER = Path(__file__).resolve().parent / "check_resource.py"
TOOLS = "x86_64-w64-mingw32-"

sys.path.insert(0, str(CHECKER.parent))
from check_resource import USAGE, VERSION  # noqa: E402

# The files vardhash.rc is made of, as the build gives them to windres: the
# manifest with its version filled in.
SOURCE_FILES = {
    "vardhash.rc": (RESOURCES / "vardhash.rc").read_bytes(),
    "library.rc": (RESOURCES / "library.rc").read_bytes(),
    "version.rc": (RESOURCES / "version.rc").read_bytes(),
    "usage.txt": USAGE,
    "vardhash.manifest": (RESOURCES / "vardhash.manifest.in").read_bytes()
                         .replace(b"@VARDHASH_VERSION@", VERSION.encode()),
}
VERSION_DEFINES = [f"-DVARDHASH_VERSION_{part}={value}" for part, value
                   in zip(("MAJOR", "MINOR", "PATCH", "TWEAK"), VERSION.split("."))]
TINY_PROGRAM = "int main(void) { return 0; }\n"


def replaced(text: bytes, old: bytes, new: bytes) -> bytes:
    """text with its one occurrence of old replaced: a case whose edit
    missed (the sources changed) must not pass as the good program."""
    if text.count(old) != 1:
        raise AssertionError(f"{old!r} occurs {text.count(old)} times, expected once")
    return text.replace(old, new)


def edit(name: str, old: bytes, new: bytes) -> Callable[[dict], None]:
    def change(files: dict) -> None:
        files[name] = replaced(files[name], old, new)
    return change


def in_manifest(settings: bytes) -> Callable[[dict], None]:
    """The manifest with settings added as the assembly's last child."""
    return edit("vardhash.manifest", b"</assembly>", settings + b"</assembly>")


def usage_byte(offset: int, value: bytes) -> Callable[[dict], None]:
    def change(files: dict) -> None:
        text = files["usage.txt"]
        files["usage.txt"] = text[:offset] + value + text[offset + 1:]
    return change


NO_CHANGE: Callable[[dict], None] = lambda files: None
MANIFEST_LINE = b'1 24 "vardhash.manifest"'
WRONG_VERSION = ".".join(VERSION.split(".")[:3] + [str(int(VERSION.split(".")[3]) + 1)])


@dataclasses.dataclass
class Case:
    name: str
    change: Callable[[dict], None]  # edits SOURCE_FILES' copy, by file name
    faults: list                    # one fragment per line the checker must print
    dll: bool = False               # a DLL, with library.rc unless script says otherwise
    script: str = ""                # the resource script, when not the file's own


def library_case(name: str, change: Callable[[dict], None], faults: list,
                 script: str = "") -> Case:
    return Case(name, change, faults, dll=True, script=script)


LIBRARY_NAME = b'#define VARDHASH_ORIGINAL_FILENAME "vardhash.dll"'
LIBRARY_TYPE = b"#define VARDHASH_FILE_TYPE 2"


CASES = [
    Case("the program's own resources", NO_CHANGE, []),

    # A process code page would change the bytes the password arrives in.
    Case("UTF-8 code page in the manifest's own namespace", in_manifest(
        b"  <application>\n    <windowsSettings>\n"
        b"      <activeCodePage>UTF-8</activeCodePage>\n"
        b"    </windowsSettings>\n  </application>\n"),
         ["sets the process code page"]),
    Case("UTF-8 code page in a second namespace, under another prefix", in_manifest(
        b'  <asmv3:application xmlns:asmv3="urn:schemas-microsoft-com:asm.v3">\n'
        b"    <asmv3:windowsSettings>\n"
        b'      <activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">'
        b"UTF-8</activeCodePage>\n"
        b"    </asmv3:windowsSettings>\n  </asmv3:application>\n"),
         ["sets the process code page"]),
    Case("UTF-8 code page with a prefix of its own", in_manifest(
        b'  <application xmlns="urn:schemas-microsoft-com:asm.v3"><windowsSettings>\n'
        b'    <ws:activeCodePage xmlns:ws="http://schemas.microsoft.com/SMI/2019/WindowsSettings">'
        b"UTF-8</ws:activeCodePage>\n"
        b"  </windowsSettings></application>\n"),
         ["sets the process code page"]),

    # The version the usage text names, in every place.
    Case("a wrong file version string",
         edit("version.rc", b'VALUE "FileVersion", VARDHASH_VERSION_TEXT',
              f'VALUE "FileVersion", "{WRONG_VERSION}"'.encode()),
         [f"FileVersion is '{WRONG_VERSION}', expected '{VERSION}'"]),
    Case("no product version string",
         edit("version.rc", b'      VALUE "ProductVersion", VARDHASH_VERSION_TEXT\n', b""),
         [f"ProductVersion is None, expected '{VERSION}'"]),
    Case("a wrong version in the manifest's identity",
         edit("vardhash.manifest", f'version="{VERSION}"'.encode(),
              f'version="{WRONG_VERSION}"'.encode()),
         [f"no assemblyIdentity of type win32 with a name and version {VERSION}"]),

    # The usage text, byte for byte.
    Case("a usage text one byte different", usage_byte(100, b"#"),
         [f"the usage text differs from resources/usage.txt from byte 100 on "
          f"({len(USAGE)} bytes, expected {len(USAGE)})"]),
    Case("a usage text one byte short", usage_byte(len(USAGE) - 1, b""),
         [f"the usage text differs from resources/usage.txt from byte {len(USAGE) - 1} on "
          f"({len(USAGE) - 1} bytes, expected {len(USAGE)})"]),

    # Exactly one manifest, the one Windows reads for a process.
    Case("a second manifest", edit("vardhash.rc", MANIFEST_LINE,
                                   MANIFEST_LINE + b'\n2 24 "vardhash.manifest"'),
         ["a resource too many: MANIFEST 2 in language 1033"]),
    Case("a second manifest in another language",
         edit("vardhash.rc", MANIFEST_LINE,
              MANIFEST_LINE + b'\nLANGUAGE 7, 1\n1 24 "vardhash.manifest"'),
         ["a resource too many: MANIFEST 1 in language 1031"]),
    Case("no manifest", edit("vardhash.rc", MANIFEST_LINE, b""),
         ["no MANIFEST 1 in language 1033"]),

    # vardhash.dll: its own version resource, and nothing else.
    library_case("the library's own resources", NO_CHANGE, []),
    library_case("the library with a wrong file version string",
                 edit("version.rc", b'VALUE "FileVersion", VARDHASH_VERSION_TEXT',
                      f'VALUE "FileVersion", "{WRONG_VERSION}"'.encode()),
                 [f"FileVersion is '{WRONG_VERSION}', expected '{VERSION}'"]),
    library_case("the library named as the program",
                 edit("library.rc", LIBRARY_NAME,
                      b'#define VARDHASH_ORIGINAL_FILENAME "vardhash.exe"'),
                 ["OriginalFilename is 'vardhash.exe', expected 'vardhash.dll'"]),
    library_case("the library typed as an application",
                 edit("library.rc", LIBRARY_TYPE, b"#define VARDHASH_FILE_TYPE 1"),
                 ["file OS 0x40004 and type 1, expected a Win32 DLL"]),
    library_case("the library with the program's resources", NO_CHANGE,
                 ["a resource too many: RCDATA 1 in language 1033",
                  "a resource too many: MANIFEST 1 in language 1033",
                  "file OS 0x40004 and type 1, expected a Win32 DLL",
                  "OriginalFilename is 'vardhash.exe', expected 'vardhash.dll'",
                  "FileDescription is 'Vardhash memory-hard password hash (iterated scrypt)'"],
                 script="vardhash.rc"),
]


def run(command: list, cwd: Path) -> None:
    subprocess.run(command, cwd=cwd, check=True, stdin=subprocess.DEVNULL)


def build(case: Case, folder: Path, program_object: Path) -> Path:
    """The tiny program, or DLL, with the case's resources."""
    folder.mkdir()
    files = dict(SOURCE_FILES)
    case.change(files)
    for name, text in files.items():
        (folder / name).write_bytes(text)
    script = case.script or ("library.rc" if case.dll else "vardhash.rc")
    run([TOOLS + "windres", "-O", "coff", *VERSION_DEFINES, "-I", ".",
         script, "resources.o"], folder)
    output = "library.dll" if case.dll else "program.exe"
    run([TOOLS + "gcc", *(["-shared"] if case.dll else []), "-o", output,
         str(program_object), "resources.o"], folder)
    return folder / output


def check_case(case: Case, program: Path) -> bool:
    result = subprocess.run([sys.executable, str(CHECKER), str(program)],
                            stdin=subprocess.DEVNULL, capture_output=True, text=True)
    lines = [line.removeprefix(f"{program}: ") for line in result.stdout.splitlines()]
    if case.faults:
        good = (result.returncode == 1 and len(lines) == len(case.faults)
                and all(fragment in line for fragment, line in zip(case.faults, lines)))
    else:
        good = result.returncode == 0 and len(lines) == 1 and not result.stderr
    print(f"{'ok   ' if good else 'FAIL '} {case.name}")
    if not good:
        print(f"    exit code {result.returncode}; expected "
              f"{'1 and the faults ' + repr(case.faults) if case.faults else '0'}")
        for line in lines:
            print(f"    checker: {line}")
        if result.stderr:
            print(f"    stderr: {result.stderr}")
    return good


def main() -> int:
    with tempfile.TemporaryDirectory(prefix="check-resource-") as scratch:
        scratch = Path(scratch)
        (scratch / "tiny.c").write_text(TINY_PROGRAM)
        run([TOOLS + "gcc", "-c", "-o", "tiny.o", "tiny.c"], scratch)
        passed = [check_case(case, build(case, scratch / str(i), scratch / "tiny.o"))
                  for i, case in enumerate(CASES)]
    print(f"{passed.count(True)} of {len(passed)} resource checker cases passed")
    return 0 if all(passed) else 1


if __name__ == "__main__":
    sys.exit(main())
