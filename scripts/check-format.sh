#!/usr/bin/env bash
# Checks that every C++ source is formatted with the repository's .clang-format.
#   scripts/check-format.sh          lists the files that differ and exits 1 when there is one
#   scripts/check-format.sh --fix    formats them in place
# Data tables stay as rows behind // clang-format off / on.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "format: clang-format not found, skipped"
  exit 0
fi
mapfile -t files < <(git ls-files -- 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' \
  'bench/*.h' 'bench/*.cpp' 'fuzz/*.h' 'fuzz/*.cpp')
if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" clang-format -i
  exit 0
fi
# One report line per file that differs (clang-format names it in every warning).
bad=$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 50 -P "$(nproc)" clang-format --dry-run 2>&1 |
  sed -n 's/^\([^: ]*\.\(h\|cpp\)\):[0-9]*:[0-9]*: warning:.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
  while read -r f; do
    echo "format: $f differs from .clang-format (scripts/check-format.sh --fix)"
  done <<<"$bad"
  exit 1
fi
echo "format: ok"
