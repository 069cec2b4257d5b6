#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
#   scripts/test.sh             release build (g++) in build/
#   scripts/test.sh --sanitize  AddressSanitizer + UBSan build (clang) in build-asan/, with the
#                               libFuzzer targets that scripts/fuzz.sh runs
#   scripts/test.sh --tsan      the merge-thread stress tests, the window undo tests and the
#                               stroke tests (strokes painted while the merge thread composites,
#                               the merged picture read meanwhile) and the transform's
#                               two-thread test and the filters' worker threads (gaussian
#                               bands, the thread manager, the halftone screens) alone under
#                               ThreadSanitizer in build-tsan/
# VG_WERROR=1 in the environment makes warnings errors (CI does this). VG_DEBUG_INFO=none or
# lines builds the release tree with less debug information (compiles and links faster); the
# sanitizer build keeps line tables only, which is what its reports need.
# Each test program runs whole, in shards (see tests/CMakeLists.txt); to run one case:
#   build/tests/core_tests --gtest_filter='BlendTable.*'
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
kind=release
targets=()
filter=()
if [ "${1:-}" = "--sanitize" ]; then
  kind=sanitize
elif [ "${1:-}" = "--tsan" ]; then
  kind=tsan
  targets=(--target view_tests drawwindow_tests transform_tests filters_tests)
  # The test programs run whole (in shards); of their cases only those with two threads at work.
  filter=(-R "^(view|drawwindow|transform|filters)_tests")
  export GTEST_FILTER="*MergeStress*:*MergeThread*:*MergedPicture*:*BothThreadsAtOnce*:*WindowUndo*:*FilterThreads*:*GaussKernel*:*HalftoneThreads*"
fi
# Each stage says how long it took (CI's log shows where its time goes).
t0=$SECONDS
dir="$(scripts/configure.sh "$kind")"
echo "test: configuring $dir took $((SECONDS - t0)) s"
t0=$SECONDS
cmake --build "$dir" "${targets[@]}"
echo "test: building $dir took $((SECONDS - t0)) s"
t0=$SECONDS
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$(nproc)" "${filter[@]}"
echo "test: the suite in $dir took $((SECONDS - t0)) s"
