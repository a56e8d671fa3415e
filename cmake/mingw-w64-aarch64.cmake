# Cross-compiles for 64-bit Windows on ARM with the clang and mingw-w64
# toolchain that third_party/arm64-toolchain/build-toolchain builds once per
# machine. PELORIN_ARM64_TOOLCHAIN names its prefix; left empty, the recipe is
# asked where its finished build of this very recipe lives (nothing else is
# searched).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ARM64)

get_filename_component(_pelorin_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(PELORIN_ARM64_TOOLCHAIN "" CACHE PATH
    "The ARM64 toolchain built by third_party/arm64-toolchain/build-toolchain")
# The compiler checks run in projects of their own, which see only these.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PELORIN_ARM64_TOOLCHAIN)

set(_pelorin_toolchain "${PELORIN_ARM64_TOOLCHAIN}")
if(NOT _pelorin_toolchain)
  execute_process(COMMAND "${_pelorin_root}/third_party/arm64-toolchain/build-toolchain" --print-prefix
                  OUTPUT_VARIABLE _pelorin_toolchain OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT EXISTS "${_pelorin_toolchain}/.pelorin-complete")
    message(FATAL_ERROR "The ARM64 toolchain is not built (${_pelorin_toolchain}): "
                        "scripts/setup --arm64 or third_party/arm64-toolchain/build-toolchain builds it")
  endif()
endif()

set(PELORIN_MINGW_PREFIX aarch64-w64-mingw32)
set(_pelorin_tool "${_pelorin_toolchain}/bin/${PELORIN_MINGW_PREFIX}")
if(NOT EXISTS "${_pelorin_tool}-clang++")
  message(FATAL_ERROR "${_pelorin_toolchain} holds no ${PELORIN_MINGW_PREFIX}-clang++")
endif()
set(CMAKE_C_COMPILER ${_pelorin_tool}-clang)
set(CMAKE_CXX_COMPILER ${_pelorin_tool}-clang++)
set(CMAKE_RC_COMPILER ${_pelorin_tool}-windres)
# With the sysroot, windres's preprocessor takes the Windows headers for the
# system's, and keeps quiet about the macros they define twice.
set(CMAKE_RC_FLAGS_INIT "--preprocessor-arg=--sysroot=${_pelorin_toolchain}")
set(CMAKE_AR ${_pelorin_tool}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_pelorin_tool}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH ${_pelorin_toolchain}/${PELORIN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests of this build run under Wine for ARM64.
set(CMAKE_CROSSCOMPILING_EMULATOR "${_pelorin_root}/scripts/wine-run-arm64")
