# Shared by the stages (scripts/stages/); sourced from the project root.

# The key of `vardhash 1i`: empty password, no salt, one iteration; the
# native build checks the same derivation against OpenSSL's scrypt.
readonly KEY_1I=a8ea62a6e1bfd20e4275011595307aa302645c1801600ef5cd79bf9d884d911c

# check_key_1i LABEL COMMAND...: runs the program (COMMAND, its emulator
# first) with 1i and compares its Output Key with KEY_1I.
check_key_1i() {
  local label=$1 key
  shift
  key=$("$@" 1i | tr -d '\r' | sed -n 's/^Output Key: //p')
  if [ "$key" != "$KEY_1I" ]; then
    echo "vardhash 1i on $label: Output Key '$key', expected $KEY_1I"
    return 1
  fi
  echo "vardhash 1i on $label: Output Key $key"
}

# test_portable_preset PRESET EMULATOR: builds the preset, runs its whole
# suite expecting the portable ROMix (the 1 GiB vector is left to the
# native build), then checks the program's key.
test_portable_preset() {
  local preset=$1 emulator=$2
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j2
  VARDHASH_EXPECT_ROMIX=portable ctest --preset "$preset" -LE large -j2 --timeout 900
  check_key_1i "$preset" "$emulator" "build/$preset/vardhash"
}
