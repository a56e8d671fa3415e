# scripts/setup with stand-ins for the recipes: waits that end, one run per
# cache folder, calls from any folder, nothing left behind.

recipe_logs() { find "$XDG_CACHE_HOME/pelorin/logs" -name "$1.log" 2>/dev/null | sort; }

test_called_by_a_relative_path_from_any_folder() {
  make_repo
  local from call
  for from in build scripts .; do
    case $from in
      build) call=../scripts/setup ;;
      scripts) call=./setup ;;
      .) call=scripts/setup ;;
    esac
    rm -rf "$XDG_CACHE_HOME/pelorin"
    (cd "$repo/$from" && "$call" --qt-windows --arm64) >"$TEST_TMP/out" 2>&1 ||
      { cat "$TEST_TMP/out"; fail "$call from $from/ failed"; }
    local folder
    for folder in build-qt-x86_64 build-toolchain build-qt-aarch64 make-root; do
      [ -f "$XDG_CACHE_HOME/pelorin/$folder/.pelorin-complete" ] || fail "$call from $from/: $folder was not built"
    done
  done
  expect_tmpdir_empty
}

test_a_failed_recipe_fails_the_run_with_its_log_end() {
  make_repo
  STANDIN_MODE=fail "$repo/scripts/setup" --qt-windows >"$TEST_TMP/out" 2>&1 && fail "the run passed"
  cat "$TEST_TMP/out"
  grep -q '^setup: Qt for x64 FAILED' "$TEST_TMP/out" || fail "the failure is not told"
  grep -q '^build-qt: the source could not be fetched' "$TEST_TMP/out" || fail "its log's end is not shown"
  expect_tmpdir_empty
}

test_each_run_has_logs_of_its_own() {
  make_repo
  STANDIN_MODE=fail "$repo/scripts/setup" --qt-windows >/dev/null 2>&1
  STANDIN_MODE=fail "$repo/scripts/setup" --qt-windows >/dev/null 2>&1
  [ "$(recipe_logs qt-x64 | wc -l)" = 2 ] || fail "two failed runs left the logs $(recipe_logs qt-x64)"
  local log
  for log in $(recipe_logs qt-x64); do
    [ "$(grep -c '^build-qt: building into' "$log")" = 1 ] || fail "$log holds another run's lines"
  done
  # A run whose recipes find their work done has nothing to log.
  "$repo/scripts/setup" --qt-windows >/dev/null 2>&1 || fail "the build failed"
  "$repo/scripts/setup" --qt-windows >/dev/null 2>&1 || fail "the run that finds it built failed"
  [ "$(recipe_logs qt-x64 | wc -l)" = 3 ] || fail "the logs are now $(recipe_logs qt-x64)"
}

test_a_second_run_waits_for_the_first_and_takes_its_work() {
  make_repo
  STANDIN_MODE=hold "$repo/scripts/setup" --qt-windows >"$TEST_TMP/first" 2>&1 &
  local first=$!
  wait_until started build-qt
  STANDIN_MODE=hold "$repo/scripts/setup" --qt-windows >"$TEST_TMP/second" 2>&1 &
  local second=$!
  # The second run's recipe says it waits, and for whom.
  waits() { grep -l '^setup: build-qt waits for' $(recipe_logs qt-x64) >/dev/null 2>&1; }
  wait_until waits
  grep -h '^setup: build-qt waits for' $(recipe_logs qt-x64) | grep -q "the run of process $first, started " ||
    fail "the wait does not name the first run: $(grep -h waits $(recipe_logs qt-x64))"
  started build-qt 2 && fail "the second run built beside the first"
  # The second run tells it too.
  wait_until grep -q "^setup: Qt for x64: build-qt waits for the run of process $first, started " "$TEST_TMP/second"
  touch "$STANDIN_EVENTS.release"
  wait $first || { cat "$TEST_TMP/first"; fail "the first run failed"; }
  wait $second || { cat "$TEST_TMP/second"; fail "the second run failed"; }
  # One build, which the second run found done.
  [ "$(cat "$STANDIN_EVENTS")" = "start build-qt $(started_pids)
end build-qt $(started_pids)" ] || fail "the builds were: $(cat "$STANDIN_EVENTS")"
  expect_tmpdir_empty
}

test_a_recipe_still_at_work_at_its_limit_is_stopped() {
  make_repo
  local status=$TMPDIR/status
  PELORIN_RECIPE_TIME_LIMIT=2 STANDIN_MODE=forever "$repo/scripts/setup" --qt-windows --in-background "$status" \
    >/dev/null 2>&1 || fail "the recipes did not start"
  wait_until started build-qt
  "$repo/scripts/setup" --wait "$status" qt-x64 >"$TEST_TMP/out" 2>&1 && fail "the wait passed"
  cat "$TEST_TMP/out"
  grep -q '^setup: Qt for x64 did not end within its limit' "$TEST_TMP/out" || fail "the limit is not told"
  grep -q '^build-qt: building into' "$TEST_TMP/out" || fail "its log's end is not shown"
  grep -q '^setup: stopped: still at work after its limit' "$TEST_TMP/out" || fail "its log does not say it was stopped"
  wait_until gone "$(started_pids)"
}

test_a_recipe_that_ends_without_a_status_fails_the_wait() {
  make_repo
  local status=$TEST_TMP/status
  STANDIN_MODE=die "$repo/scripts/setup" --qt-windows --in-background "$status" >/dev/null 2>&1 ||
    fail "the recipes did not start"
  "$repo/scripts/setup" --wait "$status" qt-x64 >"$TEST_TMP/out" 2>&1 && fail "the wait passed"
  cat "$TEST_TMP/out"
  grep -q '^setup: Qt for x64 ended without telling how it ended' "$TEST_TMP/out" || fail "the end is not told"
  grep -q '^build-qt: ending the process that started me' "$TEST_TMP/out" || fail "its log's end is not shown"
  # What it left at work is stopped with it.
  wait_until gone "$(started_pids)"
}

test_a_run_that_is_ended_stops_its_recipes() {
  make_repo
  STANDIN_MODE=forever "$repo/scripts/setup" --qt-windows >"$TEST_TMP/out" 2>&1 &
  local run=$!
  wait_until started build-qt
  kill -TERM $run
  wait $run && fail "the ended run passed"
  cat "$TEST_TMP/out"
  local pid
  pid=$(started_pids)
  wait_until gone "$pid"
  grep -q '^setup: stopping Qt for x64' "$TEST_TMP/out" || fail "the stop is not told"
  grep -q '^setup: stopped: ' $(recipe_logs qt-x64) || fail "its log does not say it was stopped"
  expect_tmpdir_empty
}
