# What the tests of the scripts share: a copy of the scripts under test in a
# repository of stand-ins, a cache and a TMPDIR of the test's own, and waits
# that end with the event they wait for (or fail after a bound far past it).
set -uo pipefail
root=$(cd "$SCRIPTS_TESTS/../.." && pwd)
export XDG_CACHE_HOME=$TEST_TMP/cache
export TMPDIR=$TEST_TMP/tmp
export STANDIN_EVENTS=$TEST_TMP/events
export STANDIN_PIDS=$TEST_TMP/pids
mkdir -p "$TMPDIR" "$XDG_CACHE_HOME"
: >"$STANDIN_EVENTS"

fail() {
  echo "FAILED: $*"
  exit 1
}

# wait_until COMMAND...: until the command succeeds; fails after a minute.
wait_until() {
  local tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ $tries -lt 1200 ] || fail "still not so after a minute: $*"
    sleep 0.05
  done
}

gone() { ! kill -0 "$1" 2>/dev/null; }

# The processes of the stand-ins that started to build.
started_pids() { awk '$1 == "start" { print $3 }' "$STANDIN_EVENTS"; }
started() { [ "$(awk -v n="$1" '$1 == "start" && $2 == n' "$STANDIN_EVENTS" | wc -l)" -ge "${2:-1}" ]; }

# make_repo: $repo, a repository holding the scripts under test, stand-ins
# for the recipes (scripts/tests/standin-recipe) and for the checks that
# scripts/test runs first, and bin/ with stand-ins for the package queries (as
# if every package and locale were installed), first on PATH.
make_repo() {
  repo=$TEST_TMP/repo
  mkdir -p "$repo/scripts" "$repo/build" "$TEST_TMP/bin"
  cp "$root/scripts/setup" "$root/scripts/test" "$root/scripts/test-summary" "$repo/scripts/"
  local recipe
  for recipe in qt-windows/build-qt arm64-toolchain/build-toolchain arm64-wine-root/make-root \
    arm64-wine-root/register-binfmt; do
    mkdir -p "$repo/third_party/$(dirname "$recipe")"
    cp "$SCRIPTS_TESTS/standin-recipe" "$repo/third_party/$recipe"
  done
  printf 'import sys\nsys.exit(0)\n' >"$repo/scripts/check-layers"
  printf '#!/bin/sh\nexit 0\n' >"$repo/scripts/check-format"
  # dpkg-query -W -f='${Package} ${Status}\n' PACKAGE...
  printf '#!/bin/sh\nshift 2\nfor p; do echo "$p install ok installed"; done\n' >"$TEST_TMP/bin/dpkg-query"
  printf '#!/bin/sh\nprintf "C.utf8\\nen_US.utf8\\nde_DE.utf8\\n"\n' >"$TEST_TMP/bin/locale"
  chmod +x "$repo/scripts/check-format" "$TEST_TMP/bin/"*
  export PATH=$TEST_TMP/bin:$PATH
}

# Nothing the run made is left in TMPDIR.
expect_tmpdir_empty() {
  local left
  left=$(ls -A "$TMPDIR")
  [ -z "$left" ] || fail "left in TMPDIR: $left"
}
