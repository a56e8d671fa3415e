# Qt for the mingw builds: the prefix third_party/qt-windows/build-qt installs
# once per machine for the build's processor. PELORIN_QT_PREFIX names it; left
# empty, the recipe is asked where its finished build of this very recipe lives
# (nothing else is searched).
set(PELORIN_QT_PREFIX "" CACHE PATH "Qt for Windows built by third_party/qt-windows/build-qt")

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  set(_pelorin_qt_target aarch64)
else()
  set(_pelorin_qt_target x86_64)
endif()
set(_pelorin_qt_prefix "${PELORIN_QT_PREFIX}")
if(NOT _pelorin_qt_prefix)
  execute_process(COMMAND "${PROJECT_SOURCE_DIR}/third_party/qt-windows/build-qt"
                          --target ${_pelorin_qt_target} --print-prefix
                  OUTPUT_VARIABLE _pelorin_qt_prefix OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT EXISTS "${_pelorin_qt_prefix}/.pelorin-complete")
    set(_pelorin_qt_prefix "")
  endif()
endif()

if(_pelorin_qt_prefix)
  set(PELORIN_QT_WINDOWS_PREFIX "${_pelorin_qt_prefix}")
  # The toolchain searches only below its roots; the prefix becomes one. The
  # host tools (moc, rcc, uic) are Debian's own Qt of the same version.
  list(APPEND CMAKE_FIND_ROOT_PATH "${_pelorin_qt_prefix}")
  set(Qt6_DIR "${_pelorin_qt_prefix}/lib/cmake/Qt6")
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake)
  if(NOT CMAKE_LIBRARY_ARCHITECTURE)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
  endif()
else()
  message(STATUS "No Qt for Windows on ${_pelorin_qt_target}: PelorinConfigure.exe is not built "
                 "(third_party/qt-windows/build-qt --target ${_pelorin_qt_target} builds it; "
                 "scripts/test runs it)")
endif()
