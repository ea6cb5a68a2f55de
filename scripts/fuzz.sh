#!/usr/bin/env bash
# Runs each libFuzzer target of tests/fuzz, linked in the AddressSanitizer +
# UndefinedBehaviorSanitizer build of scripts/sanitizers.sh (build-asan, which
# it configures when it is not there yet).
# Usage: scripts/fuzz.sh [--seconds N] [--parallel N] [TARGET...]
#   --seconds N   time per target; default 900 (the long run), the test command passes 60
#   --parallel N  targets run at once (default 1)
#   TARGET        ini, task_list, properties, console, player_list, command_line,
#                 status_reply (default: all)
# Seeds: the sample files of tests/fixtures/samples and the inputs that once
# failed (tests/fuzz/regressions/<target>). The corpus a run grows stays in
# build-asan/corpus/<target> for the next run. A failing input goes to
# build-asan/findings/<target>/ and the script fails; to look into one, run
#   VESTRANT_FUZZ_TRACE=1 build-asan/tests/reliability/<target>_fuzz build-asan/findings/<target>/crash-...
# and once it is mended, keep it in tests/fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

PER_TARGET=900
PARALLEL=1
TARGETS=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) PER_TARGET=$2; shift 2 ;;
    --parallel) PARALLEL=$2; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) TARGETS+=("$1"); shift ;;
  esac
done

OUT=build-asan
BIN=$OUT/tests/reliability
if ! grep -qs '^VESTRANT_FUZZ:BOOL=ON' "$OUT/CMakeCache.txt"; then
  bash scripts/sanitizers.sh --build-only asan
fi
cmake --build "$OUT" --parallel "${JOBS:-$(nproc)}" --target fuzz_all

if [ ${#TARGETS[@]} -eq 0 ]; then
  for f in tests/fuzz/*_fuzz.cpp; do TARGETS+=("$(basename "$f" _fuzz.cpp)"); done
fi

run_one() {
  local t=$1
  local corpus="$OUT/corpus/$t" findings="$OUT/findings/$t" log="$OUT/logs/$t.log"
  mkdir -p "$corpus" "$findings" "$OUT/logs"
  local seeds=(tests/fixtures/samples)
  if [ -d "tests/fuzz/regressions/$t" ]; then seeds+=("tests/fuzz/regressions/$t"); fi
  local rc=0
  "$BIN/${t}_fuzz" -max_total_time="$PER_TARGET" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" >"$log" 2>&1 || rc=$?
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$rc" -ne 0 ]; then
    echo "$t: FAILED after ${runs:-?} executions (log $log, input in $findings/)"
    grep -E "fuzz check failed|ERROR|runtime error|SUMMARY" "$log" | head -5
    return 1
  fi
  echo "$t: ${runs:-?} executions in ${PER_TARGET} s, no failure; corpus $(ls "$corpus" | wc -l) inputs"
}

# Scratch folders left by runs that were stopped (their process is gone).
for d in /dev/shm/vestrant-fuzz-*; do
  [ -d "$d" ] || continue
  kill -0 "${d##*-}" 2>/dev/null || rm -rf "$d"
done

failed=0
running=0
for t in "${TARGETS[@]}"; do
  if [ ! -x "$BIN/${t}_fuzz" ]; then
    echo "no fuzz target $t" >&2
    exit 2
  fi
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$PARALLEL" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
