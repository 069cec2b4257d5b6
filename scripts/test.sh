#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
#   scripts/test.sh            plain release build in build/
#   scripts/test.sh --sanitize  AddressSanitizer + UBSan build in build-asan/
#   scripts/test.sh --tsan      the merge-thread stress tests, the window undo tests (strokes
#                               painted while the merge thread composites) and the transform's
#                               two-thread test alone under ThreadSanitizer in build-tsan/
# VG_WERROR=1 in the environment makes warnings errors (CI does this). VG_DEBUG_INFO=none or
# lines builds with less debug information (compiles and links faster); the sanitizer build
# keeps line tables only unless told otherwise, which is what its reports need.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
dir=build
args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVG_DEBUG_INFO="${VG_DEBUG_INFO:-}")
targets=()
filter=()
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  args=(-DCMAKE_BUILD_TYPE=Debug -DVG_SANITIZE=ON -DVG_BENCH=OFF
        -DVG_DEBUG_INFO="${VG_DEBUG_INFO:-lines}")
elif [ "${1:-}" = "--tsan" ]; then
  dir=build-tsan
  args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVG_TSAN=ON -DVG_BENCH=OFF)
  targets=(--target drawwindow_tests transform_tests)
  # The test programs run whole (in shards); of their cases only those with two threads at work.
  filter=(-R "^(drawwindow|transform)_tests")
  export GTEST_FILTER="*MergeStress*:*MergeThread*:*BothThreadsAtOnce*:*WindowUndo*"
fi
[ -n "${VG_WERROR:-}" ] && args+=(-DVG_WERROR=ON)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" -G Ninja "${args[@]}" "${launcher[@]}"
cmake --build "$dir" "${targets[@]}"
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$(nproc)" "${filter[@]}"
