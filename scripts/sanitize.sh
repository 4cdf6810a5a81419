#!/usr/bin/env bash
# The tests (and the fuzz seeds) again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-asan/, where any report fails the test that made it.
#   scripts/sanitize.sh build      configure and build build-asan/
#   scripts/sanitize.sh test [ctest arguments]
#                                  run the tests there (the build must be done)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-asan

case "${1:-}" in
  build)
    launcher=()
    if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
    # -O1 keeps the checked code fast enough, -g1 keeps the reports' lines; no benchmarks here.
    # Warnings are the normal build's business, so they do not stop this one.
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
      -DMOTAVEK_SANITIZE=ON -DMOTAVEK_BUILD_BENCH=OFF -DMOTAVEK_TEST_TIMEOUT=900 "${launcher[@]}" >/dev/null
    cmake --build "$build" -j"$(nproc)"
    ;;
  test)
    shift
    # A report ends the program with exit code 86, which no test takes for a refusal of its own
    # (a child tool's refusal exits 1 or 2). Leaks count too: Qt leaves none at exit here.
    export ASAN_OPTIONS="halt_on_error=1:exitcode=86:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=86:suppressions=$PWD/scripts/ubsan.supp"
    export LSAN_OPTIONS="exitcode=86"
    cd "$build"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
    ;;
  *)
    echo "usage: scripts/sanitize.sh build | test [ctest arguments]" >&2
    exit 2
    ;;
esac
