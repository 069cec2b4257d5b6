#!/usr/bin/env bash
# Tests scripts/check-layering.sh on copies of src/: the tree as it stands passes, and each
# planted fault (a library folder nested inside another's, a second library in one folder's
# CMakeLists.txt, an include from a folder above, Qt in an engine folder) is refused with its
# file named. The suite runs it (ctest -R layering).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
check="$here/scripts/check-layering.sh"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failed=0

# plant <name> <expected text in the report> <commands run in the copy's src/>
plant() {
  local name="$1" expect="$2" plant="$3" out rc=0 bad=0
  rm -rf "$tmp/src" && cp -r "$here/src" "$tmp/src"
  (cd "$tmp/src" && eval "$plant")
  out="$("$check" "$tmp" 2>&1)" || rc=$?
  if [ -z "$expect" ]; then
    [ "$rc" -eq 0 ] || { echo "FAIL $name: refused: $out"; bad=1; }
  elif [ "$rc" -eq 0 ] || [[ "$out" != *"$expect"* ]]; then
    echo "FAIL $name: exit $rc, expected a report naming '$expect', got: $out"
    bad=1
  fi
  [ "$bad" -eq 1 ] && failed=1 || echo "ok   $name"
}

plant "the tree as it stands" "" ":"
plant "a library folder nested inside another's" \
  "src/files/zip/CMakeLists.txt: library folder nested inside src/files" \
  "mkdir files/zip && echo 'add_library(vg_zip STATIC zip.cpp)' > files/zip/CMakeLists.txt"
plant "a second library built from one folder" \
  "src/files/CMakeLists.txt: builds 2 libraries" \
  "echo 'add_library(vg_zip STATIC zip/zip.cpp)' >> files/CMakeLists.txt"
plant "an include from a folder above" \
  "src/core/planted.cpp:1: core includes \"files/paperFile.h\"" \
  "echo '#include \"files/paperFile.h\"' > core/planted.cpp"
plant "Qt in an engine folder" \
  "src/codec/planted.cpp:1: Qt header <QString>" \
  "echo '#include <QString>' > codec/planted.cpp"
exit "$failed"
