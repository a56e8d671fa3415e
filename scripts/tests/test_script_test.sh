# scripts/test around its set-up, with stand-ins for the recipes and for the
# checks it runs first: nothing is started that a failed check would leave
# behind, and a run that is ended leaves no recipe at work.

test_a_failed_check_fails_the_run_before_any_recipe_starts() {
  local check
  for check in check-layers check-format; do
    make_repo
    case $check in
      check-layers) printf 'import sys\nsys.exit(1)\n' ;;
      check-format) printf '#!/bin/sh\nexit 1\n' ;;
    esac >"$repo/scripts/$check"
    STANDIN_MODE=hold "$repo/scripts/test" --only windows-arm64 >"$TEST_TMP/out" 2>&1 && fail "the run passed"
    tail -n 1 "$TEST_TMP/out" | grep -qx '0 passed, 1 failed' || fail "$check: the run ended with $(tail -n 1 "$TEST_TMP/out")"
    grep -q '^setup:' "$TEST_TMP/out" && fail "$check failed, yet the recipes were started"
    [ -s "$STANDIN_EVENTS" ] && fail "$check failed, yet recipes started: $(cat "$STANDIN_EVENTS")"
  done
  expect_tmpdir_empty
}

test_a_run_that_is_ended_stops_the_recipes_it_started() {
  make_repo
  # Called from the build folder, as a developer may.
  (cd "$repo/build" && STANDIN_MODE=forever exec ../scripts/test --only windows -R none) >"$TEST_TMP/out" 2>&1 &
  local run=$!
  wait_until started build-qt
  kill -TERM $run
  wait $run && fail "the ended run passed"
  wait_until gone "$(started_pids)"
  # The wait it was in ends too, once its recipe is gone.
  waiting() { pgrep -f "setup --wait $TMPDIR/" >/dev/null; }
  wait_until eval '! waiting'
  cat "$TEST_TMP/out"
  grep -q '^setup: stopping Qt for x64' "$TEST_TMP/out" || fail "the stop is not told"
  expect_tmpdir_empty
}
