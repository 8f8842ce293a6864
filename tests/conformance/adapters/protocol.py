"""The adapter side of vardhash-conformance's function command: one JSON
object a line on standard input, {"password": HEX, "salt": HEX or null,
"n": RUNS}, answered on standard output by {"key": HEX}, or by {"error":
TEXT} when the form refused the request. The adapters of the project's own
forms are built on it."""
import json
import sys


def serve(derive):
    """Answers every request with derive(password, salt, n), the 32-byte
    key, until standard input ends."""
    for line in sys.stdin:
        request = json.loads(line)
        salt = bytes.fromhex(request["salt"]) if request["salt"] is not None else None
        try:
            answer = {"key": derive(bytes.fromhex(request["password"]), salt,
                                    request["n"]).hex()}
        except Exception as error:  # noqa: BLE001 - any refusal is the answer
            answer = {"error": str(error)[:500]}
        sys.stdout.write(json.dumps(answer) + "\n")
        sys.stdout.flush()
