#!/usr/bin/env bash
# Style and static checks: clang-format on the files that already follow .clang-format (listed in
# scripts/format-checked.txt), clang-tidy (.clang-tidy) on every src/*.cpp with the build's
# compile commands, so each file is read with its own target's include folders and defines.
# Usage: scripts/lint.sh [build folder, default build]  — needs clang-format and clang-tidy, and
# a finished build there (moc's output is included by some sources).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

t0=$(date +%s)
mapfile -t formatted < scripts/format-checked.txt
clang-format --dry-run --Werror "${formatted[@]}"
echo "lint: ${#formatted[@]} files follow .clang-format ($(($(date +%s) - t0)) s)"

if [ ! -f "$build/compile_commands.json" ]; then
  echo "lint: $build/compile_commands.json is missing: build first (scripts/build.sh)" >&2
  exit 1
fi
# Our sources only: moc's output is not ours, and headers are checked through the sources that
# include them (HeaderFilterRegex). Findings in Qt's headers are never shown.
t0=$(date +%s)
mapfile -t sources < <(git ls-files 'src/*.cpp')
# run-clang-tidy quietly passes over a file the build does not compile: none may be left out.
for f in "${sources[@]}"; do
  grep -qF "\"$PWD/$f\"" "$build/compile_commands.json" || {
    echo "lint: $f is not in $build/compile_commands.json, so clang-tidy would not read it" >&2
    exit 1
  }
done
run-clang-tidy -quiet -extra-arg=-Wno-unknown-warning-option -p "$build" -j"$(nproc)" "${sources[@]/#/$PWD/}" >"$build/clang-tidy.log" 2>&1 || {
  sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E "warning:|error:" | sort -u >&2
  echo "lint: clang-tidy found the faults above (whole output in $build/clang-tidy.log)" >&2
  exit 1
}
echo "lint: clang-tidy is clean on ${#sources[@]} files ($(($(date +%s) - t0)) s)"
