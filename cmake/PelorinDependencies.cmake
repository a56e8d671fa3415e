# Third-party pieces: Boost.JSON and xxHash used header-only, hashing from CNG on
# Windows and OpenSSL's libcrypto elsewhere, GoogleTest for the tests.
find_package(Threads REQUIRED)

if(WIN32 AND NOT MSVC)
  # The cross compiler must not see the host's /usr/include: give it a folder
  # that holds only the header-only libraries it may use.
  set(PELORIN_THIRD_PARTY_INCLUDE ${CMAKE_BINARY_DIR}/third_party_include)
  file(MAKE_DIRECTORY ${PELORIN_THIRD_PARTY_INCLUDE})
  foreach(entry boost xxhash.h)
    if(NOT EXISTS ${PELORIN_THIRD_PARTY_INCLUDE}/${entry})
      file(CREATE_LINK /usr/include/${entry} ${PELORIN_THIRD_PARTY_INCLUDE}/${entry} SYMBOLIC)
    endif()
  endforeach()
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                          _WIN32_WINNT=0x0A00 WINVER=0x0A00 NTDDI_VERSION=0x0A000006)
  # Nothing but system DLLs may be needed beside the binaries, least of all in
  # File Explorer's process: -static takes the static C++ runtime of both
  # toolchains (the ARM64 one has libc++'s and libunwind's DLLs too, which only
  # the window and its tests use; see configure/CMakeLists.txt).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_link_options(-static -static-libgcc -static-libstdc++)
  else()
    add_link_options(-static)
  endif()
elseif(MSVC)
  find_path(PELORIN_THIRD_PARTY_INCLUDE xxhash.h REQUIRED)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
  add_compile_options(/utf-8 /permissive- /W4)
  set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
else()
  set(PELORIN_THIRD_PARTY_INCLUDE "")
  find_package(OpenSSL REQUIRED COMPONENTS Crypto)
endif()

if(NOT MSVC)
  add_compile_options(-Wall -Wextra -Wno-unused-parameter)
endif()

# GoogleTest: the system's natively, built from Debian's sources for mingw.
if(WIN32 AND NOT MSVC)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_library(pelorin_gtest_main INTERFACE)
  target_link_libraries(pelorin_gtest_main INTERFACE gtest_main gmock)
else()
  find_package(GTest REQUIRED)
  add_library(pelorin_gtest_main INTERFACE)
  target_link_libraries(pelorin_gtest_main INTERFACE GTest::gtest_main GTest::gmock)
endif()
