#!/usr/bin/env bash
# Configures and builds everything (program, new-database tool, tests, benchmarks) in build/.
# Extra arguments go to cmake's configure step (scripts/test.sh adds -DMOTAVEK_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
# ccache speeds a rebuild where it is installed; a fresh machine builds without it.
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "${launcher[@]}" "$@" >/dev/null
cmake --build build -j"$(nproc)"
