#!/usr/bin/env bash
# Configures one of the three build trees (CMake's output goes to stderr) and prints its folder.
#   scripts/configure.sh release    build/       g++, -O2 (the README's test command)
#   scripts/configure.sh sanitize   build-asan/  clang, ASan + UBSan, -O1 (the widget libraries
#                                                -O0), line tables; the libFuzzer targets link
#                                                against its libraries
#   scripts/configure.sh tsan       build-tsan/  g++, ThreadSanitizer, line tables
# VG_WERROR=1 in the environment makes warnings errors (CI does this). VG_DEBUG_INFO=none or
# lines builds the release tree with less debug information (compiles and links faster).
# VG_BENCH=OFF leaves the benchmarks out of the release tree (CI does this; they are built
# there otherwise). VG_UNITY_BATCH=n compiles n sources (and n test files) per unity batch
# instead of 16: fewer, larger batches take less processor time in all, and a one-file change
# recompiles more, so CI, which builds from nothing, asks for 64.
# scripts/test.sh and scripts/fuzz.sh call it; it is seldom needed by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
compilers=()
case "${1:-}" in
  release)
    dir=build
    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVG_DEBUG_INFO="${VG_DEBUG_INFO:-}"
      -DVG_BENCH="${VG_BENCH:-ON}")
    ;;
  sanitize)
    dir=build-asan
    args=(-DCMAKE_BUILD_TYPE=Debug -DVG_SANITIZE=ON -DVG_BENCH=OFF -DVG_DEBUG_INFO=lines)
    compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
    ;;
  tsan)
    dir=build-tsan
    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVG_TSAN=ON -DVG_BENCH=OFF -DVG_DEBUG_INFO=lines)
    ;;
  *)
    echo "usage: scripts/configure.sh release|sanitize|tsan" >&2
    exit 2
    ;;
esac
[ -n "${VG_WERROR:-}" ] && args+=(-DVG_WERROR=ON)
[ -n "${VG_UNITY_BATCH:-}" ] &&
  args+=(-DVG_UNITY_BATCH="$VG_UNITY_BATCH" -DVG_UNITY_TEST_BATCH="$VG_UNITY_BATCH")
# A tree made by another compiler (the sanitizer tree was once a g++ one) starts afresh.
if [ ${#compilers[@]} -gt 0 ] && [ -f "$dir/CMakeCache.txt" ] &&
  ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$dir/CMakeCache.txt"; then
  rm -rf "$dir"
fi
launcher=()
command -v ccache >/dev/null &&
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" -G Ninja "${compilers[@]}" "${args[@]}" "${launcher[@]}" >&2
echo "$dir"
