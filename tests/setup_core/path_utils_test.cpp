/*
 * Checks the in-place path helpers on kMaxPath buffers. These cover adding and removing a trailing
 * backslash, replacing only the file name's extension, and cutting input longer than kMaxPath - 1
 * characters.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "core/path_utils.h"

namespace {

// Copies the input into a kMaxPath buffer, applies the helper in place and returns the result.
std::string apply(void (*op)(char*), const char* in) {
  char path[kMaxPath];
  copy_path(path, in);
  op(path);
  return path;
}

TEST(PathUtils, Backslashes) {
  struct Case {
    const char* in;
    const char* added;
    const char* removed;
  } cases[] = {
      {"", "", ""},
      {"C:", "C:\\", "C:"},
      {"C:\\", "C:\\", "C:\\"},  // a drive root keeps its backslash
      {"C:\\Games", "C:\\Games\\", "C:\\Games"},
      {"C:\\Games\\", "C:\\Games\\", "C:\\Games"},
      {"\\\\srv\\share\\", "\\\\srv\\share\\", "\\\\srv\\share"},
      {"abc\\", "abc\\", "abc"},  // 4 characters: longer than 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(c.added, apply(add_backslash, c.in));
    // Adding never doubles a backslash. Removing leaves an empty string or a bare drive unchanged.
    EXPECT_EQ(c.removed, apply(remove_backslash, c.in));
  }
}

TEST(PathUtils, ReplaceExtension) {
  struct Case {
    const char* in;
    const char* ext;
    const char* out;
  } cases[] = {
      {"C:\\Setup\\setup.exe", ".D01", "C:\\Setup\\setup.D01"},
      {"C:\\Setup\\setup.D01", ".D02", "C:\\Setup\\setup.D02"},
      {"C:\\Setup\\setup", ".D01", "C:\\Setup\\setup.D01"},
      {"C:\\My.Setup\\setup", ".D01", "C:\\My.Setup\\setup.D01"},  // dot in a folder only
      {"C:\\a\\file.tar.gz", ".$$A", "C:\\a\\file.tar.$$A"},
      {"setup.exe", ".D10", "setup.D10"},
  };
  for (const Case& c : cases) {
    char path[kMaxPath];
    copy_path(path, c.in);
    // Only a dot after the last backslash counts, and only the last such dot is replaced; with
    // none, the extension is appended.
    replace_extension(path, c.ext);
    EXPECT_STREQ(c.out, path);
  }
}

TEST(PathUtils, LongPathsAreCut) {
  std::string longest(kMaxPath + 50, 'x');
  char path[kMaxPath];
  copy_path(path, longest.c_str());
  EXPECT_EQ(kMaxPath - 1, strlen(path));
  add_backslash(path);  // no room: left as it is
  EXPECT_EQ(kMaxPath - 1, strlen(path));
  replace_extension(path, ".D01");  // nothing fits
  EXPECT_EQ(std::string(kMaxPath - 1, 'x'), path);
}

}  // namespace
