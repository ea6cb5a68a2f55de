#!/usr/bin/env bash
# The core tests under the sanitizers, each in a build folder of its own:
#   build-asan  AddressSanitizer + UndefinedBehaviorSanitizer, every core test
#               (and the fuzz targets replayed over their inputs); compiled
#               with libFuzzer's coverage too, so the fuzz targets that
#               scripts/fuzz.sh runs are linked from this same build;
#   build-tsan  ThreadSanitizer, the tests of the threaded parts: console
#               reader, status watcher, auto-check, monitor refresh, world
#               backups, server downloads (the server, config, tools, tasks
#               and downloads tests).
# Both also run the reliability tests with small counts: the whole manager
# through launches, crashes and stops, and killed saves.
# Usage: scripts/sanitizers.sh [--build-only|--run-only] [asan] [tsan]
#   (both when none is named; --build-only builds, --run-only runs what an
#   earlier --build-only built)
#   SANITIZER_CYCLES  launch/crash cycles of the long runs (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/ccache.sh

CXX_BIN=${SANITIZER_CXX:-clang++}
JOBS=${JOBS:-$(nproc)}
CYCLES=${SANITIZER_CYCLES:-10}
export VESTRANT_CRASH_CYCLES=$CYCLES VESTRANT_LAUNCH_CYCLES=$CYCLES VESTRANT_SAVE_KILLS=$((CYCLES * 5))
DO_BUILD=1 DO_RUN=1
case "${1:-}" in
  --build-only) DO_RUN=0; shift ;;
  --run-only) DO_BUILD=0; shift ;;
esac
WANT=("$@")
if [ ${#WANT[@]} -eq 0 ]; then WANT=(asan tsan); fi

# configure_and_build DIR COMPILE_FLAGS LINK_FLAGS CMAKE_OPTIONS TARGET...
configure_and_build() {
  local dir=$1 flags=$2 link_flags=$3 options=$4
  shift 4
  [ "$DO_BUILD" = 1 ] || return 0
  # shellcheck disable=SC2086
  cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$CXX_BIN" -DCMAKE_BUILD_TYPE= \
    -DCMAKE_CXX_FLAGS="-O1 -g -fno-omit-frame-pointer $flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$link_flags" "${CCACHE_LAUNCHER_ARGS[@]}" $options \
    -DVESTRANT_BUILD_GUI=OFF -DVESTRANT_BUILD_BENCH=OFF >/dev/null
  cmake --build "$dir" --parallel "$JOBS" --target "$@"
}

# gtest filter naming every suite defined in the test files of some folders.
suites_of() {
  local files=()
  for d in "$@"; do files+=(tests/"$d"/*_test.cpp); done
  grep -hoE '^(TEST|TEST_F|TEST_P|TYPED_TEST)\(\s*[A-Za-z0-9_]+' "${files[@]}" 2>/dev/null |
    sed -E 's/.*\(\s*//' | sort -u | sed -E 's/.*/&.*:*\/&.*/' | paste -sd: -
}

for kind in "${WANT[@]}"; do
  case "$kind" in
    asan)
      echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
      asan="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
      configure_and_build build-asan "$asan -fsanitize=fuzzer-no-link" "$asan" -DVESTRANT_FUZZ=ON \
        vestrant_core_tests fuzz_replay_all vestrant_reliability_tests fuzz_all
      [ "$DO_RUN" = 1 ] || continue
      export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}
      export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
      build-asan/tests/vestrant_core_tests --gtest_brief=1
      ctest --test-dir build-asan -R '^fuzz_replay_' --output-on-failure
      build-asan/tests/reliability/vestrant_reliability_tests --gtest_brief=1
      ;;
    tsan)
      echo "== ThreadSanitizer"
      configure_and_build build-tsan "-fsanitize=thread" "-fsanitize=thread" "" \
        vestrant_core_tests vestrant_reliability_tests
      [ "$DO_RUN" = 1 ] || continue
      export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
      build-tsan/tests/vestrant_core_tests --gtest_brief=1 --gtest_filter="$(suites_of server config tools tasks downloads)"
      build-tsan/tests/reliability/vestrant_reliability_tests --gtest_brief=1 --gtest_filter='LongRun.*'

      ;;
    *)
      echo "unknown sanitizer build: $kind (asan, tsan)" >&2
      exit 2
      ;;
  esac
done
