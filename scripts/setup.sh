#!/usr/bin/env bash
# Installs what is needed, builds, lays out the program folder dist/ and starts the program.
#   scripts/setup.sh [--build-only] [--english]
#     --build-only  stop after laying out dist/
#     --english     a new database gets English texts (only when dist/ has none yet)
set -euo pipefail
cd "$(dirname "$0")/.."

build_only=0
lang_flag=()
for arg in "$@"; do
  case "$arg" in
    --build-only) build_only=1 ;;
    --english) lang_flag=(--english) ;;
    *) echo "usage: scripts/setup.sh [--build-only] [--english]" >&2; exit 2 ;;
  esac
done

scripts/packages.sh
scripts/build.sh

mkdir -p dist
install -m 755 build/src/MOTAVEK dist/MOTAVEK
install -m 755 build/install/motavek-newdb dist/motavek-newdb
# The office's database is never replaced: it is made only when missing.
if [ ! -e dist/OtoFilo_Sozlesme.mdb ]; then
  dist/motavek-newdb dist/OtoFilo_Sozlesme.mdb "${lang_flag[@]}"
fi
# A menu item with the program's icon; a desktop without one is no reason to stop.
scripts/desktop-entry.sh dist || echo "setup: the desktop entry could not be written" >&2
# Contract layouts beside the program; an office's own edits are kept.
for layout in install/layouts/Sozlesme*.frf; do
  [ -e "dist/$(basename "$layout")" ] || install -m 644 "$layout" dist/
done
echo "setup: the program folder is $(pwd)/dist"

if [ "$build_only" -eq 1 ]; then
  exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<MSG
setup: there is no display, so the program was built but not started.
  On a desktop, run:           (cd dist && ./MOTAVEK)
  Without one, on a virtual display (package xvfb, installed):
                               (cd dist && xvfb-run -a ./MOTAVEK)
MSG
  exit 3
fi
# The program works in its own folder, where the blank contract form lies.
cd dist
exec ./MOTAVEK
