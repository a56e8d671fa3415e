# Qt for Windows on ARM64, cross-built with the clang, libc++ and mingw-w64 CRT
# of third_party/arm64-toolchain; build-qt passes that toolchain's folder as
# PELORIN_ARM64_TOOLCHAIN.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR arm64) # as Qt spells it for Windows on ARM

# The compiler checks run in projects of their own, which see only what is listed.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PELORIN_ARM64_TOOLCHAIN)
set(_bin ${PELORIN_ARM64_TOOLCHAIN}/bin/aarch64-w64-mingw32)
set(CMAKE_C_COMPILER ${_bin}-clang)
set(CMAKE_CXX_COMPILER ${_bin}-clang++)
set(CMAKE_RC_COMPILER ${_bin}-windres)
set(CMAKE_AR ${_bin}-ar)
set(CMAKE_RANLIB ${_bin}-ranlib)

set(CMAKE_FIND_ROOT_PATH ${PELORIN_ARM64_TOOLCHAIN}/aarch64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
