// Folder creation against the real file system under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include "core/path_utils.h"
#include "test_files.h"

namespace {

bool is_directory(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(CreateDirectories, CreatesEveryMissingFolderUpToTheLastBackslash) {
  std::string base = make_temp_dir();
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, cwd);

  std::string target = base + "\\a\\b c\\d\\file.txt";
  EXPECT_TRUE(create_directories(target.c_str()));
  EXPECT_TRUE(is_directory(base + "\\a\\b c\\d"));
  EXPECT_FALSE(file_exists(target));  // the name after the last "\" is no folder

  // Existing folders are entered, not recreated; a trailing "\" makes the
  // last part a folder too.
  EXPECT_TRUE(create_directories((base + "\\a\\b c\\e\\").c_str()));
  EXPECT_TRUE(is_directory(base + "\\a\\b c\\e"));

  // A file in the way cannot become a folder.
  ASSERT_TRUE(write_file(base + "\\blocker", {1}));
  EXPECT_FALSE(create_directories((base + "\\blocker\\x\\y.txt").c_str()));

  SetCurrentDirectoryA(cwd);
  remove_tree(base);
}

TEST(CreateDirectories, StartsBelowTheDriveRoot) {
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, cwd);
  std::string base = make_temp_dir();
  // A drive-relative spelling of the same folder.
  std::string rooted = base.substr(0, 2) + base.substr(2) + "\\r1\\r2\\";
  EXPECT_TRUE(create_directories(rooted.c_str()));
  EXPECT_TRUE(is_directory(base + "\\r1\\r2"));
  SetCurrentDirectoryA(cwd);
  remove_tree(base);
}

}  // namespace
