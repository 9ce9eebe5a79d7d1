#!/usr/bin/env bash
# Builds the program and starts its window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib.sh"
need_packages "${BASE_PACKAGES[@]}" "${QT_PACKAGES[@]}" "${FONT_PACKAGES[@]}"

(cd "$root" && cmake --preset run >/dev/null && cmake --build --preset run --parallel "$(nproc)")
exec "$root/build/run/window/bms-folder-renamer"
