#!/usr/bin/python3
"""Each vector file of testdata/vectors/ is valid JSON Schema (2020-12)
data of its schema in testdata/vectors/schema/, and counts its tests
right. Debian's python3-jsonschema does the validating."""
import json
import os
import sys

import jsonschema

VECTORS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testdata",
                       "vectors")
NAMES = ("derivation", "scrypt-internals", "command-line", "accumulated")


def main():
    failures = 0
    for name in NAMES:
        with open(os.path.join(VECTORS, f"{name}.json"), encoding="utf-8") as f:
            document = json.load(f)
        with open(os.path.join(VECTORS, "schema", f"{name}_schema.json"), encoding="utf-8") as f:
            schema = json.load(f)
        validator = jsonschema.Draft202012Validator(schema)
        jsonschema.Draft202012Validator.check_schema(schema)
        errors = sorted(validator.iter_errors(document), key=lambda e: list(e.path))
        tests = [t for g in document["testGroups"] for t in g["tests"]]
        ids = [t["tcId"] for t in tests]
        if len(tests) != document["numberOfTests"] or ids != list(range(1, len(ids) + 1)):
            errors.append(f"numberOfTests {document['numberOfTests']}, {len(tests)} tests, "
                          "tcIds not 1 up")
        flags = {f for t in tests for f in t["flags"]}
        errors += [f"flag {f} has no note" for f in sorted(flags - set(document["notes"]))]
        for error in errors[:10]:
            print(f"FAIL {name}.json: {getattr(error, 'message', error)}")
        failures += bool(errors)
        print(f"{name}.json: {len(tests)} tests, {'valid' if not errors else 'INVALID'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
