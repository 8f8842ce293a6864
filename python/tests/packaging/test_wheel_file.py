"""The wheel as make_wheel.py packs it: a RECORD that names every file with
its true hash and size (pip installs a wheel without checking it), one
time on every entry (SOURCE_DATE_EPOCH, or 1980 without it, never the
clock), and the README's text as UTF-8 whatever the locale."""
import base64
import csv
import hashlib
import io
import os
import zipfile

import pytest

from packaging_scripts import PYTHON_FOLDER, run_script

TAG = "cp311-abi3-manylinux_2_35_x86_64"
README = "# vardhash\n\nA slow hash \u2014 caf\u00e9, \u00fcber, \u2026\n"


def pack(folder, env_changes=None, readme=README):
    """A wheel of stand-in files, packed by make_wheel.py; its path."""
    folder.mkdir(exist_ok=True)
    (folder / "README.md").write_bytes(readme.encode("utf-8"))
    (folder / "LICENSE").write_bytes(b"license\n")
    (folder / "_vardhash.abi3.so").write_bytes(bytes(range(256)) * 4)
    (folder / "__init__.py").write_bytes(b"# the package\n")
    out = folder / f"vardhash-1.1.1-{TAG}.whl"
    env = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
    env.update(env_changes or {})
    result = run_script("make_wheel.py", out, "1.1.0.1", TAG, folder / "README.md",
                        folder / "LICENSE", folder / "_vardhash.abi3.so", folder / "__init__.py",
                        env=env)
    assert result.returncode == 0, result.stderr
    return out


def record_faults(wheel):
    """What is wrong with the wheel's RECORD, as a list of sentences."""
    with zipfile.ZipFile(wheel) as archive:
        names = archive.namelist()
        records = [name for name in names if name.endswith(".dist-info/RECORD")]
        if len(records) != 1:
            return [f"{len(records)} RECORD files"]
        rows = list(csv.reader(io.StringIO(archive.read(records[0]).decode("utf-8"))))
        faults = []
        listed = [row[0] for row in rows]
        if sorted(listed) != sorted(names):
            faults.append(f"RECORD lists {sorted(listed)}, the wheel holds {sorted(names)}")
        for path, digest, size in rows:
            if path == records[0]:
                if digest or size:
                    faults.append("RECORD gives itself a hash or a size")
                continue
            data = archive.read(path)
            true = "sha256=" + base64.urlsafe_b64encode(
                hashlib.sha256(data).digest()).rstrip(b"=").decode()
            if digest != true or size != str(len(data)):
                faults.append(f"{path}: RECORD says {digest}, {size}; it is {true}, {len(data)}")
        return faults


def wheels_to_check(tmp_path):
    yield pack(tmp_path / "packed")
    # The wheel the build made, which the stage names.
    if os.environ.get("VARDHASH_WHEEL"):
        yield os.environ["VARDHASH_WHEEL"]


def test_record_names_every_file_with_its_hash_and_size(tmp_path):
    for wheel in wheels_to_check(tmp_path):
        assert record_faults(wheel) == [], wheel


def test_record_check_finds_a_wrong_hash(tmp_path):
    # The check itself, given a wheel whose RECORD is one byte off.
    good = pack(tmp_path / "good")
    bad = tmp_path / "bad.whl"
    with zipfile.ZipFile(good) as source, zipfile.ZipFile(bad, "w") as target:
        for info in source.infolist():
            data = source.read(info)
            if info.filename.endswith("__init__.py"):
                data += b"#"
            target.writestr(info, data)
    assert any("__init__.py" in fault for fault in record_faults(bad))


def entry_times(wheel):
    with zipfile.ZipFile(wheel) as archive:
        return {info.date_time for info in archive.infolist()}


def test_without_source_date_epoch_every_entry_is_of_1980(tmp_path):
    assert entry_times(pack(tmp_path / "a")) == {(1980, 1, 1, 0, 0, 0)}


def test_source_date_epoch_is_every_entrys_time(tmp_path):
    wheel = pack(tmp_path / "a", {"SOURCE_DATE_EPOCH": "1700000000", "TZ": "Pacific/Auckland"})
    assert entry_times(wheel) == {(2023, 11, 14, 22, 13, 20)}


@pytest.mark.parametrize("locale", [{"LC_ALL": "C", "PYTHONUTF8": "0", "PYTHONCOERCECLOCALE": "0"},
                                    {"LC_ALL": "C.UTF-8"}],
                         ids=["ASCII locale", "UTF-8 locale"])
def test_the_readme_is_read_as_utf8_whatever_the_locale(tmp_path, locale):
    wheel = pack(tmp_path / "a", locale)
    with zipfile.ZipFile(wheel) as archive:
        metadata = archive.read("vardhash-1.1.1.dist-info/METADATA")
    assert metadata.endswith(b"\n\n" + README.encode("utf-8"))


def test_the_same_files_give_the_same_bytes(tmp_path):
    assert (pack(tmp_path / "a").read_bytes()
            == pack(tmp_path / "b", {"TZ": "America/St_Johns", "LC_ALL": "C"}).read_bytes())
