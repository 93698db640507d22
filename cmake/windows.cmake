# The Windows build: the two programs, their static dependencies and the
# tests that run under Wine.

# The two Windows builds: i686 (PE32, the products of record) and x86-64
# (PE32+). WINDOWS_ARCH names the build in file names and test output.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(WINDOWS_ARCH x64)
  set(WINDOWS_TRIPLET x86_64-w64-mingw32)
  set(WINE_ARCH win64)
  set(STUB_BUDGET 94208)
  set(UNINSTALLER_BUDGET 53248)
else()
  set(WINDOWS_ARCH x86)
  set(WINDOWS_TRIPLET i686-w64-mingw32)
  set(WINE_ARCH win32)
  set(STUB_BUDGET 91136)
  set(UNINSTALLER_BUDGET 49152)
endif()

# Lean code for everything that goes into the programs; no frame pointer.
set(LEAN_FLAGS
  -Oz -fno-exceptions -fno-rtti -ffunction-sections -fdata-sections
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fomit-frame-pointer
  -fno-tree-loop-distribute-patterns -fno-ident -Wall)
# 32-bit code keeps the system's 4-byte stack alignment (x86-64's ABI fixes 16).
if(WINDOWS_ARCH STREQUAL "x86")
  list(APPEND LEAN_FLAGS -mpreferred-stack-boundary=2)
endif()
set(LEAN_LINK -static -s -mwindows -Wl,--gc-sections)
# The decoders are link-time-optimised objects in every program that links
# them: their code is generated at link, on every core.
add_link_options(-flto=auto)

# Every Windows test runs inside the build tree's own Wine session, whose
# prefix has this build's architecture.
set(WINE_RUN env WINE_SESSION_ARCH=${WINE_ARCH}
  ${CMAKE_SOURCE_DIR}/tests/harness/wine-session.sh run ${CMAKE_BINARY_DIR}/wine)
# zlib from its source, built for size like the installer; the installer
# keeps only inflate at link time. Without gzip support inflate needs no
# CRC tables.
set(ZLIB_DIR "${DEPS_DIR}/zlib-1.2.13.dfsg")
if(NOT EXISTS "${ZLIB_DIR}/zlib.h")
  message(FATAL_ERROR "zlib source missing: run scripts/setup-deps.sh")
endif()
# inflate.c with its one initialised variable ("virgin", the tables-not-yet-
# built flag of BUILDFIXED) turned into a zero one: the installer then has
# no .data section, a 512-byte file block of its own for 4 bytes.
file(READ "${ZLIB_DIR}/inflate.c" ZLIB_INFLATE)
foreach(pair "static int virgin = 1|static int tables_built" "if (virgin)|if (!tables_built)"
             "virgin = 0|tables_built = 1")
  string(FIND "${pair}" "|" bar)
  string(SUBSTRING "${pair}" 0 ${bar} from)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${pair}" ${bar} -1 to)
  string(FIND "${ZLIB_INFLATE}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "zlib inflate.c: \"${from}\" not found")
  endif()
  string(REPLACE "${from}" "${to}" ZLIB_INFLATE "${ZLIB_INFLATE}")
endforeach()
set(ZLIB_INFLATE_C "${CMAKE_BINARY_DIR}/zlib/inflate.c")
file(WRITE "${ZLIB_INFLATE_C}.new" "${ZLIB_INFLATE}")
configure_file("${ZLIB_INFLATE_C}.new" "${ZLIB_INFLATE_C}" COPYONLY)  # touched only when it changes
add_library(zlib_static STATIC
  ${ZLIB_INFLATE_C} ${ZLIB_DIR}/inftrees.c ${ZLIB_DIR}/inffast.c
  ${ZLIB_DIR}/adler32.c ${ZLIB_DIR}/zutil.c ${ZLIB_DIR}/deflate.c ${ZLIB_DIR}/trees.c
  ${ZLIB_DIR}/crc32.c ${ZLIB_DIR}/compress.c ${ZLIB_DIR}/uncompr.c)
# BUILDFIXED: inflate makes its fixed-code tables at first use rather than
# carrying them (about 2 KiB of the installer's image).
target_compile_definitions(zlib_static PRIVATE NO_GZIP BUILDFIXED)
# The decoders stay at -Os: they set the installation speed.
target_compile_options(zlib_static PRIVATE ${LEAN_FLAGS} -Os -flto -w)
target_include_directories(zlib_static PUBLIC ${ZLIB_DIR})

include(${CMAKE_SOURCE_DIR}/cmake/bzip2.cmake)
# Without stdio: the installer reports a decoder's inner failure by result.
target_compile_definitions(bz2_static PRIVATE BZ_NO_STDIO)
target_compile_options(bz2_static PRIVATE ${LEAN_FLAGS} -Os -flto -w)

include(${CMAKE_SOURCE_DIR}/cmake/program_resources.cmake)

# Libraries from the system folder only (common/): every program loads its
# non-known libraries through it.
add_library(system_libraries STATIC ${CMAKE_SOURCE_DIR}/common/system_libraries_win32.cpp)
target_compile_options(system_libraries PRIVATE ${LEAN_FLAGS})
target_include_directories(system_libraries PUBLIC ${CMAKE_SOURCE_DIR})
# Administrator rights on demand (common/): the installer and the uninstaller.
add_library(elevation STATIC ${CMAKE_SOURCE_DIR}/common/elevation_win32.cpp)
target_compile_options(elevation PRIVATE ${LEAN_FLAGS})
target_include_directories(elevation PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(elevation PUBLIC shell32 advapi32 user32)

add_subdirectory(setup)
add_subdirectory(uninstall)
add_subdirectory(launcher)
add_subdirectory(tools/packbuild)

# GoogleTest from the distribution's sources, built for Windows.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GCC 12 reports std::vector's reallocating copies in the test fixtures as
# reads of "a region of size 0" at -O3 (a known false alarm of this version);
# only the test programs, added from here on, leave that warning out.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-stringop-overread>)
add_subdirectory(tests/windows)
add_subdirectory(tests/launcher)
add_subdirectory(tests/packbuild)
add_subdirectory(tests/uninstall)
add_subdirectory(tests/wizard)
add_subdirectory(tests/e2e)
