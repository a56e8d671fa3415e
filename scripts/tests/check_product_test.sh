# scripts/check-product-arm64 over product folders of small stand-in files,
# read by a stand-in of llvm-readobj: each file holds, one a line, "machine
# 0x...", "import DLL" and "export NAME".

# A stand-in of llvm-readobj --file-headers --coff-imports --coff-exports FILE,
# printing what the real one prints for those blocks.
make_readobj() {
  mkdir -p "$TEST_TMP/bin"
  cat >"$TEST_TMP/bin/llvm-readobj-19" <<'READOBJ'
#!/bin/sh
for file; do :; done
awk -v file="$file" '
  BEGIN { print "File: " file }
  $1 == "machine" { machine = $2 }
  $1 == "import" { imports[++n] = $2 }
  $1 == "export" { exports[++m] = $2 }
  END {
    print "ImageFileHeader {"; print "  Machine: IMAGE_FILE_MACHINE (" machine ")"; print "}"
    for (i = 1; i <= n; i++) { print "Import {"; print "  Name: " imports[i]; print "}" }
    for (i = 1; i <= m; i++) { print "Export {"; print "  Ordinal: " i; print "  Name: " exports[i]; print "}" }
  }' "$file"
READOBJ
  chmod +x "$TEST_TMP/bin/llvm-readobj-19"
  export PATH=$TEST_TMP/bin:$PATH
}

# pe FOLDER NAME MACHINE [import DLL | export NAME]...
pe() {
  local file=$1/$2 machine=$3
  shift 3
  mkdir -p "$(dirname "$file")"
  { echo "machine $machine"; while [ $# -gt 0 ]; do echo "$1 $2"; shift 2; done; } >"$file"
}

# The x64 and ARM64 folders as they ship, the window with its Qt, its C++
# runtime and the plugins the README lists.
make_product() {
  local dir machine cxx
  for dir in x64 arm64; do
    if [ $dir = arm64 ]; then machine=0xAA64 cxx=libc++.dll; else machine=0x8664 cxx=libstdc++-6.dll; fi
    pe "$TEST_TMP/$dir" PelorinCL.exe $machine import kernel32.dll
    pe "$TEST_TMP/$dir" PelorinExplorerMenu.dll $machine import ole32.dll export DllGetClassObject
    pe "$TEST_TMP/$dir" Tessaly.dll $machine import user32.dll export run_multirename
    pe "$TEST_TMP/$dir" PelorinConfigure.exe $machine import Qt6Widgets.dll import $cxx
    pe "$TEST_TMP/$dir" Qt6Widgets.dll $machine import Qt6Core.dll import $cxx
    pe "$TEST_TMP/$dir" Qt6Core.dll $machine import $cxx import kernel32.dll
    pe "$TEST_TMP/$dir" $cxx $machine import kernel32.dll
    pe "$TEST_TMP/$dir" platforms/qwindows.dll $machine import Qt6Core.dll import $cxx
    pe "$TEST_TMP/$dir" styles/qwindowsvistastyle.dll $machine import Qt6Widgets.dll import $cxx
    pe "$TEST_TMP/$dir" imageformats/qico.dll $machine import Qt6Core.dll import $cxx
  done
  pe "$TEST_TMP/arm64" libunwind.dll 0xAA64 import kernel32.dll
}

check() { python3 "$root/scripts/check-product-arm64" --arm64 "$TEST_TMP/arm64" --x64 "$TEST_TMP/x64"; }

# make_shipped WINDOW: both folders, with the arm64 window or the x64 one
# shipped as it is with everything it loads.
make_shipped() {
  rm -rf "$TEST_TMP/arm64" "$TEST_TMP/x64"
  make_product
  [ "$1" = x64 ] || return 0
  local name
  for name in PelorinConfigure.exe Qt6Widgets.dll Qt6Core.dll libstdc++-6.dll platforms styles imageformats; do
    rm -rf "${TEST_TMP:?}/arm64/$name"
    cp -r "$TEST_TMP/x64/$name" "$TEST_TMP/arm64/$name"
  done
}

test_a_window_without_a_plugin_it_needs_fails_the_check() {
  make_readobj
  local window plugin plugins=(platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qico.dll)
  for window in arm64 x64; do
    make_shipped $window
    check >"$TEST_TMP/out" 2>&1 || { cat "$TEST_TMP/out"; fail "the $window window's full folder fails the check"; }
    for plugin in "${plugins[@]}"; do rm "$TEST_TMP/arm64/$plugin"; done
    check >"$TEST_TMP/out" 2>&1 && fail "the $window window without its plugins passes the check"
    for plugin in "${plugins[@]}"; do
      grep -q "$plugin is missing" "$TEST_TMP/out" || { cat "$TEST_TMP/out"; fail "no fault names $plugin"; }
    done
  done
}
