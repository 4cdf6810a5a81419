#!/usr/bin/env bash
# Style and static checks: clang-format on the files that already follow .clang-format (listed in
# scripts/format-checked.txt), clang-tidy (.clang-tidy) on src/ with the build's compile commands.
# Usage: scripts/lint.sh [build folder, default build]  — needs clang-format and clang-tidy.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

mapfile -t formatted < scripts/format-checked.txt
clang-format --dry-run --Werror "${formatted[@]}"
echo "lint: ${#formatted[@]} files follow .clang-format"

# The compile commands come from the normal build, with moc's output left out.
if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
fi
mapfile -t sources < <(git ls-files 'src/*.cpp')
run-clang-tidy -quiet -extra-arg=-Wno-unknown-warning-option -p "$build" -j"$(nproc)" "${sources[@]/#/$PWD/}" >"$build/clang-tidy.log" 2>&1 || {
  grep -E "warning:|error:" "$build/clang-tidy.log" | sort -u >&2
  echo "lint: clang-tidy found the faults above (whole output in $build/clang-tidy.log)" >&2
  exit 1
}
echo "lint: clang-tidy is clean on ${#sources[@]} files"
