# libbzip2 from its source; unused parts fall away at link.
# Every build uses it, so that the tests, the sanitizers and the fuzz
# targets run the very decoder the installer carries.
set(BZIP2_DIR "${DEPS_DIR}/bzip2-1.0.8")
if(NOT EXISTS "${BZIP2_DIR}/bzlib.h")
  message(FATAL_ERROR "libbzip2 source missing: run scripts/setup-deps.sh")
endif()
# Its decoder is trimmed for size (cmake/trim_bzip2_decoder.py): one bit
# reader function instead of fifty copies, no small-memory paths.
set(BZIP2_TRIMMED ${CMAKE_BINARY_DIR}/bzip2/decompress.c ${CMAKE_BINARY_DIR}/bzip2/bzlib.c)
add_custom_command(OUTPUT ${BZIP2_TRIMMED}
  COMMAND python3 ${CMAKE_SOURCE_DIR}/cmake/trim_bzip2_decoder.py ${BZIP2_DIR} ${CMAKE_BINARY_DIR}/bzip2
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/trim_bzip2_decoder.py ${BZIP2_DIR}/decompress.c ${BZIP2_DIR}/bzlib.c)
add_library(bz2_static STATIC
  ${BZIP2_DIR}/blocksort.c ${BZIP2_DIR}/huffman.c ${BZIP2_DIR}/crctable.c
  ${BZIP2_DIR}/randtable.c ${BZIP2_DIR}/compress.c ${BZIP2_TRIMMED})
target_include_directories(bz2_static PUBLIC ${BZIP2_DIR})
