#!/usr/bin/env bash
# The source distribution installed offline into a venv, as the README
# installs it, against the library whose vardhash.pc lies in PC_FOLDER;
# then imported without LD_LIBRARY_PATH (the extension finds the library
# through its run path) and the key of 1i checked.
#
#   check-sdist.sh VENV SDIST PC_FOLDER LABEL [PIP_OPTION...]
set -euo pipefail
venv=$1 sdist=$2 pc=$3 label=$4
shift 4
source "$(dirname "$0")/../../scripts/lib/stage-helpers.sh"
[ -x "$venv/bin/pip" ] || /usr/bin/python3 -m venv "$venv"
PKG_CONFIG_PATH=$pc timeout 300 "$venv/bin/pip" install --no-index --quiet --force-reinstall "$@" "$sdist"
key=$(cd "$(dirname "$venv")" && env -u LD_LIBRARY_PATH timeout 60 "$venv/bin/python" -c \
  'import vardhash; print(vardhash.derive(b"", iterations=1).key.hex())')
if [ "$key" != "$KEY_1I" ]; then
  echo "the source distribution against $label: key of 1i $key, expected $KEY_1I"
  exit 1
fi
echo "the source distribution against $label, imported without LD_LIBRARY_PATH: key of 1i $key"
