# third_party/arm64-wine-root/in-root with stand-ins for sudo, unshare and
# mount: what it makes in TMPDIR goes however it ends.

# Stand-ins that run the command they are given and a mount that fails for
# what its FAIL_MOUNT pattern matches (and succeeds, doing nothing, otherwise).
make_namespace_standins() {
  mkdir -p "$TEST_TMP/bin"
  printf '#!/bin/sh\nwhile [ "${1#-}" != "$1" ]; do shift; done\nexec "$@"\n' >"$TEST_TMP/bin/sudo"
  printf '#!/bin/sh\nwhile [ "$1" != -- ]; do shift; done\nshift\nexec "$@"\n' >"$TEST_TMP/bin/unshare"
  printf '#!/bin/sh\ncase "$*" in *$FAIL_MOUNT*) echo "mount: permission denied" >&2; exit 32 ;; esac\n' \
    >"$TEST_TMP/bin/mount"
  chmod +x "$TEST_TMP/bin/"*
  export PATH=$TEST_TMP/bin:$PATH
}

test_a_failed_bind_leaves_nothing_in_tmpdir() {
  make_namespace_standins
  local fails
  for fails in pelorin-cpuinfo "/sys "; do
    mkdir -p "$TEST_TMP/root" "$TEST_TMP/build"
    FAIL_MOUNT=$fails PELORIN_ARM64_ROOT=$TEST_TMP/root PELORIN_ARM64_BUILD=$TEST_TMP/build \
      "$root/third_party/arm64-wine-root/in-root" --version >"$TEST_TMP/out" 2>&1 && fail "in-root passed"
    grep -q 'in-root: .* could not be bound' "$TEST_TMP/out" || { cat "$TEST_TMP/out"; fail "the failed bind ($fails) is not told"; }
    expect_tmpdir_empty
  done
}
