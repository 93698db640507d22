# The Windows build: the two programs, their static dependencies and the
# tests that run under Wine.

# Lean code for everything that goes into the programs.
set(LEAN_FLAGS
  -Os -fno-exceptions -fno-rtti -ffunction-sections -fdata-sections
  -fno-asynchronous-unwind-tables -fno-unwind-tables
  -fno-tree-loop-distribute-patterns -fno-ident -Wall)
set(LEAN_LINK -static -s -mwindows -Wl,--gc-sections)

# zlib: the mingw static library from the distribution (never the DLL).
find_library(ZLIB_STATIC NAMES libz.a REQUIRED)
find_path(ZLIB_INCLUDE zlib.h REQUIRED)
add_library(zlib_static STATIC IMPORTED)
set_target_properties(zlib_static PROPERTIES IMPORTED_LOCATION "${ZLIB_STATIC}"
  INTERFACE_INCLUDE_DIRECTORIES "${ZLIB_INCLUDE}")

# libbzip2 from its source, without stdio; unused parts fall away at link.
set(BZIP2_DIR "${DEPS_DIR}/bzip2-1.0.8")
if(NOT EXISTS "${BZIP2_DIR}/bzlib.h")
  message(FATAL_ERROR "libbzip2 source missing: run scripts/setup-deps.sh")
endif()
add_library(bz2_static STATIC
  ${BZIP2_DIR}/blocksort.c ${BZIP2_DIR}/huffman.c ${BZIP2_DIR}/crctable.c
  ${BZIP2_DIR}/randtable.c ${BZIP2_DIR}/compress.c ${BZIP2_DIR}/decompress.c
  ${BZIP2_DIR}/bzlib.c)
target_compile_definitions(bz2_static PRIVATE BZ_NO_STDIO)
target_compile_options(bz2_static PRIVATE ${LEAN_FLAGS} -w)
target_include_directories(bz2_static PUBLIC ${BZIP2_DIR})

add_subdirectory(setup)
add_subdirectory(launcher)
add_subdirectory(tools/packbuild)

# GoogleTest from the distribution's sources, built for Windows.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
add_subdirectory(tests/windows)
add_subdirectory(tests/launcher)
add_subdirectory(tests/packbuild)
add_subdirectory(tests/e2e)
