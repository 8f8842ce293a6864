#!/usr/bin/env bash
# libFuzzer (clang, under AddressSanitizer and UndefinedBehaviorSanitizer):
# each harness fuzzes for a bounded time, both at once, starting from its
# checked-in corpus; any finding fails the stage and leaves the input that
# caused it under build/fuzz/run/<harness>/artifacts.
#
#   VARDHASH_FUZZ_SECONDS   time per harness (default 60)
# needs: base sanitizers
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${VARDHASH_FUZZ_SECONDS:-60}
harnesses=(command_line argv_rebuild)

cmake --preset fuzz
cmake --build --preset fuzz -j2 --target "${harnesses[@]/%/_fuzzer}"

run=build/fuzz/run
rm -rf "$run"
pids=()
for harness in "${harnesses[@]}"; do
  mkdir -p "$run/$harness/corpus" "$run/$harness/artifacts"
  # New inputs go to the scratch corpus (first folder); the checked-in one
  # is only read.
  "build/fuzz/tests/fuzz/${harness}_fuzzer" \
    -max_total_time="$seconds" -max_len=512 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$run/$harness/artifacts/" \
    "$run/$harness/corpus" "tests/fuzz/corpus/$harness" \
    > "$run/$harness.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!harnesses[@]}"; do
  harness=${harnesses[$i]}
  if wait "${pids[$i]}"; then
    echo "$harness: $(grep -m1 -o 'Done [0-9]* runs in [0-9]* second(s)' "$run/$harness.log"), no finding"
  else
    echo "$harness: FINDING"
    tail -n 40 "$run/$harness.log"
    ls "$run/$harness/artifacts"
    failed=1
  fi
done
exit "$failed"
