// The fallbacks of the folder tokens, driven through the native stand-in's
// shell folders (SETUP_SHELL_FOLDER_<csidl>) and fixed date (SETUP_DATE).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "core/install_variables.h"
#include "core/platform.h"

namespace {

const int kAllFolders[] = {kCsidlPersonal, kCsidlFonts, kCsidlDesktopDirectory,
                           kCsidlCommonDesktopDirectory, kCsidlAppData, kCsidlLocalAppData,
                           kCsidlCommonAppData, kCsidlProfile, kCsidlCommonDocuments};

// Sets or, with a null path, removes the variable SETUP_SHELL_FOLDER_<csidl> for one folder; the
// name carries csidl in decimal, so every constant in kAllFolders maps to its own variable.
void set_folder(int csidl, const char* path) {
  std::string name = "SETUP_SHELL_FOLDER_" + std::to_string(csidl);
  // The final 1 lets setenv overwrite a value already there, so a test can move a folder part way
  // through, as the NT test does with kCsidlAppData.
  if (path) setenv(name.c_str(), path, 1);
  else unsetenv(name.c_str());
}

// Shell folders live in the process environment, not in the fixture, so both SetUp and TearDown
// clear every one of them; otherwise a folder set by one test would change the fallbacks seen by
// the next.
class FolderFallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The state starts fresh for each test, and the tests then set state.is_nt themselves wherever
    // the platform matters.
    init_setup_state(state);
    for (int csidl : kAllFolders) set_folder(csidl, nullptr);
  }
  void TearDown() override {
    for (int csidl : kAllFolders) set_folder(csidl, nullptr);
    // Only DateTokens sets SETUP_DATE, but clearing it here keeps every later test on whatever
    // date the code finds without it.
    unsetenv("SETUP_DATE");
  }
  // Copies the token into a kMaxPath buffer, lets install_variable_value expand it in place and
  // returns the result; a token with no value comes back unchanged, as the #MyDocuments# case
  // shows.
  std::string value(const char* token) {
    char buffer[kMaxPath];
    copy_path(buffer, token);
    install_variable_value(state, buffer);
    return buffer;
  }
  SetupState state;
};

// With no shell folder set, every token falls back to a fixed path under C:\WINDOWS, and the NT
// and the other platform give different paths.
TEST_F(FolderFallbackTest, NoShellFoldersAtAll) {
  struct Case {
    const char* token;
    const char* nt;
    const char* win9x;
  } cases[] = {
      {"#AppData#", "C:\\WINDOWS\\Profiles\\Administrator\\Application Data",
       "C:\\WINDOWS\\Application Data"},
      {"#LocalAppData#", "C:\\WINDOWS\\Profiles\\Administrator\\Local Settings\\Application Data",
       "C:\\WINDOWS\\Application Data"},
      {"#AllUsersAppData#", "C:\\WINDOWS\\Profiles\\All Users\\Application Data",
       "C:\\WINDOWS\\All Users\\Application Data"},
      {"#AllUsersDocuments#", "C:\\WINDOWS\\Profiles\\All Users\\Documents",
       "C:\\WINDOWS\\All Users\\Documents"},
      {"#AllUsersDesktop#", "C:\\WINDOWS\\Profiles\\All Users\\Desktop",
       "C:\\WINDOWS\\All Users\\Desktop"},
      {"#AllUsersDir#", "C:\\WINDOWS\\Profiles\\All Users", "C:\\WINDOWS\\All Users"},
      {"#UserDir#", "c:\\", "C:\\WINDOWS"},
      {"#MyDocuments#", "#MyDocuments#", "#MyDocuments#"},  // no fallback: left as written
      {"#Desktop#", "#Desktop#", "#Desktop#"},
  };
  // The same token is resolved twice on one state, so the result depends on nothing but
  // state.is_nt.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    state.is_nt = true;
    EXPECT_EQ(c.nt, value(c.token));
    state.is_nt = false;
    EXPECT_EQ(c.win9x, value(c.token));
  }
}

// Given the user's Application Data folder on NT, the other folders come from it: LocalAppData
// inserts Local Settings before the last name, the all-users paths swap the user folder for All
// Users beside it, and UserDir is its parent.
TEST_F(FolderFallbackTest, NtFallbacksFromTheUsersApplicationData) {
  state.is_nt = true;
  set_folder(kCsidlAppData, "C:\\Documents and Settings\\bob\\Application Data");
  struct Case {
    const char* token;
    const char* want;
  } cases[] = {
      {"#AppData#", "C:\\Documents and Settings\\bob\\Application Data"},
      {"#LocalAppData#", "C:\\Documents and Settings\\bob\\Local Settings\\Application Data"},
      {"#AllUsersAppData#", "C:\\Documents and Settings\\All Users\\Application Data"},
      {"#AllUsersDocuments#", "C:\\Documents and Settings\\All Users\\Documents"},
      {"#AllUsersDir#", "C:\\Documents and Settings\\All Users"},
      {"#UserDir#", "C:\\Documents and Settings\\bob"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(c.want, value(c.token));
  }
  // C:\AppData has only one backslash, so AllUsersDesktop keeps its fixed NT path, while
  // LocalAppData and UserDir still build on the parent C:\.
  set_folder(kCsidlAppData, "C:\\AppData");  // one backslash: too short for the all-users rule
  EXPECT_EQ("C:\\WINDOWS\\Profiles\\All Users\\Desktop", value("#AllUsersDesktop#"));
  EXPECT_EQ("C:\\Local Settings\\Application Data", value("#LocalAppData#"));
  EXPECT_EQ("C:\\", value("#UserDir#"));
}

TEST_F(FolderFallbackTest, AllUsersDirIsTheParentOfCommonDocuments) {
  struct Case {
    const char* documents;
    const char* want;
  } cases[] = {
      {"C:\\Users\\Public\\Documents", "C:\\Users\\Public"},
      {"C:\\Documents", "C:\\"},
      {"Documents", "c:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.documents);
    set_folder(kCsidlCommonDocuments, c.documents);
    EXPECT_EQ(c.want, value("#AllUsersDir#"));
  }
  // The trailing backslash of the Personal folder is dropped from #MyDocuments#.
  set_folder(kCsidlPersonal, "C:\\Users\\bob\\Documents\\");
  EXPECT_EQ("C:\\Users\\bob\\Documents", value("#MyDocuments#"));
}

// SETUP_DATE holds the date as YYYYMMDD; the differently cased tokens all resolve, and month and
// day lose their leading zeros, so 03 becomes 3 and 05 becomes 5.
TEST_F(FolderFallbackTest, DateTokens) {
  setenv("SETUP_DATE", "20100305", 1);
  EXPECT_EQ("20100305", value("#Date#"));
  EXPECT_EQ("2010", value("#year#"));
  EXPECT_EQ("3", value("#Month#"));
  EXPECT_EQ("5", value("#DAY#"));
}

}  // namespace
