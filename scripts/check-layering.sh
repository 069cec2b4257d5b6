#!/usr/bin/env bash
# Checks the stacking of the libraries under src/: a file may include headers of its own folder
# and of the folders below it, never of a folder above it; engine folders never include Qt.
#   scripts/check-layering.sh [root]      root defaults to the repository
# Prints every offending line as file:line: reason, and exits 1 when there is one.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root/src"

# One awk pass over every source file. The stack, lowest first; folders of one rank are
# siblings and may include each other. Engine folders (present and future) are plain C++.
found="$(find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.hpp' -o -name '*.cc' \) -print0 |
  sort -z | xargs -0 awk '
  BEGIN {
    n = split("base:0 platform:1 core:2 brush:3 files/codec:3 layers:4 document:5 events:6 " \
              "files:7 rulers:7 transform:7 filters:7 text:7 platform/qt:8 ui:8 drawwindow:9 " \
              "app:10", rows, " ")
    for (i = 1; i <= n; i++) { split(rows[i], kv, ":"); rank[kv[1]] = kv[2] }
    n = split("base platform core brush files/codec layers document events files rulers " \
              "transform filters text", eng, " ")
    for (i = 1; i <= n; i++) engine[eng[i]] = 1
  }
  # The folder a path under src/ belongs to ("platform/qt" and "files/codec" are folders).
  function folder_of(p) {
    if (p ~ /^platform\/qt\//) return "platform/qt"
    if (p ~ /^files\/codec\//) return "files/codec"
    if (p ~ /\//) { sub(/\/.*/, "", p); return p }
    return ""
  }
  function report(msg) { print msg }
  FNR == 1 {
    file = FILENAME; sub(/^\.\//, "", file)
    from = folder_of(file)
    skip = (from == "")
    if (!skip && !(from in rank)) {
      report("src/" file ": folder \x27" from "\x27 has no place in the stack (add it to scripts/check-layering.sh)")
      skip = 1
    }
  }
  skip { next }
  /^[[:space:]]*#[[:space:]]*include/ {
    t = $0
    sub(/^[[:space:]]*#[[:space:]]*include[[:space:]]*/, "", t)
    kind = substr(t, 1, 1)
    if (kind != "<" && kind != "\"") next
    p = substr(t, 2); sub(/[>"].*/, "", p)
    if ((from in engine) && p ~ /^(Qt[A-Za-z]*\/|Q[A-Z][A-Za-z]*(\.h)?$|qt[a-z]*\.h$)/) {
      report("src/" file ":" FNR ": Qt header <" p "> in the engine folder " from)
      next
    }
    if (kind != "\"") next
    if (index(p, "..")) {
      report("src/" file ":" FNR ": relative include \"" p "\" (name headers as folder/file.h)")
      next
    }
    to = folder_of(p)
    if (to == "" || !(to in rank)) next
    if (rank[to] + 0 > rank[from] + 0)
      report("src/" file ":" FNR ": " from " includes \"" p "\" from " to ", which sits above it")
  }
')"
if [ -n "$found" ]; then
  echo "$found"
  exit 1
fi
echo "layering: ok"
