#!/usr/bin/env bash
# Checks the stacking of the libraries under src/: a file may include headers of its own folder
# and of the folders below it, never of a folder above it; engine folders never include Qt; a
# library has a folder of its own directly under src/, never one inside another library's.
#   scripts/check-layering.sh [root]      root defaults to the repository
# Prints every offending line as file:line: reason, and exits 1 when there is one.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root/src"

# The stack, lowest first, as folder:rank:kind (kind "engine" is plain C++ and never includes
# Qt). Folders of one rank are siblings and may include each other. Folders not made yet are
# listed with their places so that the change that makes one only has to create it.
# platform/qt is the one library that lives inside another's folder: the Qt half of the
# platform hooks.
stack="
  base:0:engine platform:1:engine
  core:2:engine
  brush:3:engine codec:3:engine gradient:3:engine
  layers:4:engine
  document:5:engine
  events:6:engine
  files:7:engine rulers:7:engine transform:7:engine filters:7:engine text:7:engine
  materials:7:engine view:7:engine
  platform/qt:8:qt profile:8:qt
  ui:9:qt
  materialui:10:qt filterui:10:qt
  drawwindow:11:qt
  toolpalette:12:qt dialogs:12:qt
  app:13:qt"
nested=" platform/qt "

problems=""
add() { problems+="$1"$'\n'; }

# A library folder is one with a CMakeLists.txt of its own, or one whose sources another
# folder's CMakeLists.txt builds into a library of their own; either kind nested inside another
# folder under src/ is refused.
while IFS= read -r -d '' list; do
  dir="${list#./}"
  dir="${dir%/CMakeLists.txt}"
  [[ "$nested" == *" $dir "* ]] ||
    add "src/$dir/CMakeLists.txt: library folder nested inside src/${dir%%/*} (give it a folder of its own directly under src/)"
done < <(find . -mindepth 3 -name CMakeLists.txt -print0 | sort -z)
for list in */CMakeLists.txt; do
  dir="${list%/CMakeLists.txt}"
  libs="$(grep -cE '^[[:space:]]*add_library\([^ )]+[[:space:]]+(STATIC|SHARED|OBJECT|MODULE)\b' "$list" || true)"
  own=1
  for n in $nested; do [ "${n%%/*}" = "$dir" ] && own=$((own + 1)); done
  if ((libs > own)); then
    add "src/$list: builds $libs libraries; one library per folder (give the others folders of their own directly under src/)"
  fi
done

# One awk pass over every source file.
problems+="$(find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.hpp' -o -name '*.cc' \) -print0 |
  sort -z | xargs -0 awk -v stack="$stack" -v nested="$nested" '
  BEGIN {
    n = split(stack, rows, /[[:space:]]+/)
    for (i = 1; i <= n; i++) {
      if (rows[i] == "") continue
      split(rows[i], kv, ":"); rank[kv[1]] = kv[2]
      if (kv[3] == "engine") engine[kv[1]] = 1
    }
    n = split(nested, rows, /[[:space:]]+/)
    for (i = 1; i <= n; i++) if (rows[i] != "") inner[rows[i]] = 1
  }
  # The folder a path under src/ belongs to (the nested libraries are folders of their own).
  function folder_of(p,    top, two) {
    if (p !~ /\//) return ""
    top = p; sub(/\/.*/, "", top)
    two = p; sub(/^[^\/]*\//, "", two)
    if (two ~ /\//) {
      sub(/\/.*/, "", two)
      if ((top "/" two) in inner) return top "/" two
    }
    return top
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
problems="$(printf '%s' "$problems" | sed '/^$/d')"
if [ -n "$problems" ]; then
  echo "$problems"
  exit 1
fi
echo "layering: ok"
