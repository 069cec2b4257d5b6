#!/usr/bin/env bash
# Installs what is missing, builds the program (release build in build/) and starts it with
# the arguments given:   scripts/run.sh [arguments]
# The program runs in the caller's working folder, so relative paths in the arguments are
# taken from there. Without a display (no DISPLAY or WAYLAND_DISPLAY) the program runs
# offscreen; Ctrl-C (or SIGTERM) ends it as closing its window would.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
(
  cd "$root"
  scripts/install-deps.sh
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
  cmake --build build --target verdigrain
)
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
fi
exec "$root/build/src/app/verdigrain" "$@"
