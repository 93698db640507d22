# The portable core's tests, built natively (tests/native) and for Windows
# (tests/windows), with the fixtures they share.
set(SETUP_CORE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/../common/test_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../common/package_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../common/picture_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/package_reader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/streams_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_area_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_utils_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/install_variables_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_geometry_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/markup_parse_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/action_lists_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_figures_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/patch_decoder_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/digest_test.cpp)
