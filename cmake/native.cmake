# The native build: the code that needs no Windows API, built with
# AddressSanitizer and UBSan, its tests, and the fuzz targets.
option(NATIVE_SANITIZE "Build with AddressSanitizer and UBSan" ON)
option(BUILD_FUZZERS "Build libFuzzer targets (needs clang)" OFF)

if(NATIVE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
add_compile_options(-g -Wall)
if(BUILD_FUZZERS)
  # Coverage for libFuzzer in everything of ours, not only the targets.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_package(ZLIB REQUIRED)
include(${CMAKE_SOURCE_DIR}/cmake/bzip2.cmake)
target_compile_options(bz2_static PRIVATE -w)
add_library(BZip2::BZip2 ALIAS bz2_static)
find_package(GTest REQUIRED)

add_subdirectory(setup)
add_subdirectory(uninstall)
add_subdirectory(launcher)
add_subdirectory(tools/packbuild)
add_subdirectory(tests/native)
add_subdirectory(tests/launcher)
add_subdirectory(tests/packbuild)
add_subdirectory(tests/uninstall)
if(BUILD_FUZZERS)
  add_subdirectory(tests/fuzz)
endif()
