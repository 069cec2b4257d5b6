#!/usr/bin/env bash
# Checks the stacking of the libraries under src/: a file may include headers of its own folder
# and of the folders below it, never of a folder above it; engine folders never include Qt.
#   scripts/check-layering.sh [root]      root defaults to the repository
# Prints every offending line as file:line: reason, and exits 1 when there is one.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root/src"

# The stack, lowest first. Folders of one rank are siblings and may include each other.
rank_of() {
  case "$1" in
    base) echo 0 ;;
    platform) echo 1 ;;
    core) echo 2 ;;
    brush | files/codec) echo 3 ;;
    layers) echo 4 ;;
    document) echo 5 ;;
    events) echo 6 ;;
    files | rulers | transform | filters | text) echo 7 ;;
    platform/qt | ui) echo 8 ;;
    drawwindow) echo 9 ;;
    app) echo 10 ;;
    *) echo "" ;;
  esac
}
# Engine folders, present and future: plain C++, no UI toolkit.
engine_folders="base platform core brush files/codec layers document events files rulers transform filters text"

# The folder a path under src/ belongs to ("platform/qt" is a folder of its own).
folder_of() {
  case "$1" in
    platform/qt/*) echo platform/qt ;;
    files/codec/*) echo files/codec ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

is_engine() {
  local f
  for f in $engine_folders; do [ "$1" = "$f" ] && return 0; done
  return 1
}

status=0
report() {
  echo "$1"
  status=1
}

while IFS= read -r -d '' file; do
  file="${file#./}"
  from="$(folder_of "$file")"
  [ -n "$from" ] || continue
  from_rank="$(rank_of "$from")"
  if [ -z "$from_rank" ]; then
    report "src/$file: folder '$from' has no place in the stack (add it to scripts/check-layering.sh)"
    continue
  fi
  while IFS=: read -r line text; do
    target="$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]*)[>"].*/\1\2/' <<<"$text")"
    kind="${target:0:1}"
    path="${target:1}"
    if is_engine "$from" && [[ "$path" =~ ^(Qt[A-Za-z]*/|Q[A-Z][A-Za-z]*(\.h)?$|qt[a-z]*\.h$) ]]; then
      report "src/$file:$line: Qt header <$path> in the engine folder $from"
      continue
    fi
    [ "$kind" = '"' ] || continue
    if [[ "$path" == *..* ]]; then
      report "src/$file:$line: relative include \"$path\" (name headers as folder/file.h)"
      continue
    fi
    to="$(folder_of "$path")"
    [ -n "$to" ] || continue
    to_rank="$(rank_of "$to")"
    [ -n "$to_rank" ] || continue
    if [ "$to_rank" -gt "$from_rank" ]; then
      report "src/$file:$line: $from includes \"$path\" from $to, which sits above it"
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.hpp' -o -name '*.cc' \) -print0)

if [ "$status" -eq 0 ]; then echo "layering: ok"; fi
exit "$status"
