#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in build-fuzz/) and runs the BMP reader target, then
# the single-instance request parser for 20 seconds.
#   scripts/fuzz.sh [seconds]     default 60
# Skips (exit 0) when clang++ is not installed. New inputs found go to build-fuzz/corpus-bmp;
# the seeds in fuzz/corpus/bmp stay as they are. A crash ends with a non-zero exit status.
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-60}"
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found, skipped"
  exit 0
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
cmake --build build-fuzz --target bmp_reader_fuzz instance_request_fuzz
mkdir -p build-fuzz/corpus-bmp
# The sanitizers' own limits stay low: inputs are small and the reader allocates by input size.
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" \
  build-fuzz/bmp_reader_fuzz -max_total_time="$secs" -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix=build-fuzz/ build-fuzz/corpus-bmp fuzz/corpus/bmp

# The single-instance request parser: small inputs, a short run.
mkdir -p build-fuzz/corpus-instance
build-fuzz/instance_request_fuzz -max_total_time=20 -max_len=512 -print_final_stats=1 \
  -artifact_prefix=build-fuzz/ build-fuzz/corpus-instance fuzz/corpus/instance
