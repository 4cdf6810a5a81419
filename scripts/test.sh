#!/usr/bin/env bash
# The whole check in one command (the CI runs it): installs what is needed, builds with warnings
# as errors and runs every test headless (those shared by both engines again on a PostgreSQL
# server of their own), checks the style and clang-tidy, then builds again with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test there. The first failing
# step stops it; each step's wall time is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

times=()
started=$(date +%s)
report() {
  local status=$?
  echo "---- wall time per step"
  printf '%s\n' "${times[@]}"
  printf '%-22s %5d s\n' "total" $(($(date +%s) - started))
  [ "$status" -eq 0 ] || echo "test: a step failed (exit code $status)" >&2
}
trap report EXIT

step() {
  local name=$1
  shift
  echo "---- $name"
  local t0
  t0=$(date +%s)
  "$@"
  times+=("$(printf '%-22s %5d s' "$name" $(($(date +%s) - t0)))")
}

normal_tests() { (cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"); }
# The tests labelled "engines" once more on a throw-away PostgreSQL cluster, removed however the
# run ends.
server_tests() {
  local cluster dir
  cluster="$PWD/scripts/pg-cluster.sh"
  dir=$(mktemp -d "${TMPDIR:-/tmp}/motavek-pg.XXXXXX")
  (
    trap '"$cluster" stop "$dir"' EXIT
    "$cluster" start "$dir" >/dev/null
    cd build && MOTAVEK_TEST_DB=postgresql MOTAVEK_TEST_PG_URL="$(cat "$dir/url")" QT_QPA_PLATFORM=offscreen \
      ctest -L engines --output-on-failure -j"$(nproc)"
  )
}

step "packages" scripts/packages.sh
step "build" scripts/build.sh -DMOTAVEK_WERROR=ON
step "tests" normal_tests
step "tests on PostgreSQL" server_tests
step "format and clang-tidy" scripts/lint.sh build
step "sanitized build" scripts/sanitize.sh build
step "sanitized tests" scripts/sanitize.sh test
