// The wizard on real windows: a package with a layout of its own is loaded,
// the main window and frame are created, and a script of steps, run from a
// timer inside the wizard's own message loop, clicks through the pages.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdlib.h>

#include <commctrl.h>
#include <richedit.h>
#include <shlobj.h>

#include "core/error_codes.h"
#include "core/file_io.h"
#include "core/install_variables.h"
#include "held_file.h"
#include "wizard/pages.h"

#include "app/background_window.h"
#include "wizard/picture_drawing.h"
#include "core/package_format.h"
#include "core/package_reader.h"
#include "core/string_table.h"
#include "package_fixture.h"
#include "wizard/page_engine.h"

namespace {

struct Control {
  uint16_t kind, id;
  uint32_t style;
  int left, top, right, bottom;
  uint32_t flags = 0;
};
struct PageSpec {
  int number;
  std::vector<Control> controls;
  int banner = 0, side = 0;
  std::vector<Control> banner_controls;
  uint32_t text_colour = kNoColour, banner_text_colour = kNoColour;
};

const uint32_t kChild = WS_CHILD | WS_VISIBLE;
const uint32_t kRadio = kChild | BS_AUTORADIOBUTTON | WS_TABSTOP;

void set_u32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(v >> (8 * i));
}
void put_controls(Bytes& b, const std::vector<Control>& controls) {
  for (const Control& c : controls) {
    b.push_back((uint8_t)c.kind);
    b.push_back((uint8_t)(c.kind >> 8));
    b.push_back((uint8_t)c.id);
    b.push_back((uint8_t)(c.id >> 8));
    for (uint32_t v : {c.style, 0u, c.flags, (uint32_t)c.left, (uint32_t)c.top,
                       (uint32_t)c.right, (uint32_t)c.bottom})
      put_u32(b, v);
  }
}

// The four standard texts of a page.
std::vector<Control> texts() {
  std::vector<Control> c;
  for (uint16_t i = 0; i < 4; ++i) c.push_back({1, (uint16_t)(1000 + i), kChild, 10, 10 + 30 * i, 300, 35 + 30 * i});
  return c;
}

Bytes wizard_layout(uint32_t flags, int width, int height, int bar,
                    const std::vector<PageSpec>& pages, const std::string& face = "Arial") {
  Bytes b(kLayoutHeaderSize, 0);
  set_u32(b, kLayoutFlags, flags);
  set_u32(b, kLayoutClientWidth, width);
  set_u32(b, kLayoutClientHeight, height);
  set_u32(b, kLayoutFont, (uint32_t)-11);
  set_u32(b, kLayoutFont + 16, 400);  // lfWeight
  memcpy(&b[kLayoutFont + 28], face.data(), face.size());
  set_u32(b, kLayoutButtonBarColour, kNoColour);
  set_u32(b, kLayoutButtonBarHeight, bar);
  std::vector<Control> buttons = {
      {3, 1045, kChild | WS_TABSTOP, width - 260, 10, width - 180, 35},
      {3, 1, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, width - 175, 10, width - 95, 35},
      {3, 2, kChild | WS_TABSTOP, width - 90, 10, width - 10, 35}};
  set_u32(b, kLayoutButtonBarCount, 3);
  set_u32(b, kLayoutButtonBarControls, (uint32_t)b.size());
  put_controls(b, buttons);
  for (const PageSpec& p : pages) {
    size_t at = b.size();
    set_u32(b, kLayoutPageTable + 4 * p.number, (uint32_t)at);
    b.resize(at + 56, 0);
    for (uint32_t field : {kPageColour, kPageTextColour, kPageEditColour, kPageSideColour,
                           kPageBannerColour, kPageBannerTextColour})
      set_u32(b, at + field, kNoColour);
    set_u32(b, at + kPageTextColour, p.text_colour);
    set_u32(b, at + kPageBannerTextColour, p.banner_text_colour);
    set_u32(b, at + kPageSideWidth, p.side);
    set_u32(b, at + kPageBannerHeight, p.banner);
    b[at + kPageControlCount] = (uint8_t)p.controls.size();
    b[at + kPageBannerCount] = (uint8_t)p.banner_controls.size();
    set_u32(b, at + kPageControls, 56);
    set_u32(b, at + kPageBannerControls, 56 + 32 * (uint32_t)p.controls.size());
    put_controls(b, p.controls);
    put_controls(b, p.banner_controls);
  }
  return b;
}

std::vector<PageSpec> standard_pages() {
  std::vector<Control> licence = {{1, 1000, kChild, 10, 10, 300, 30},
                                  {1, 1001, kChild, 10, 40, 300, 60},
                                  {4, 1002, kRadio | WS_GROUP, 10, 70, 300, 90},
                                  {4, 1003, kRadio, 10, 100, 300, 120}};
  licence[2].kind = licence[3].kind = 5;
  std::vector<Control> information = texts();
  information[0] = {15, 1000, kChild | ES_MULTILINE | ES_READONLY | WS_VSCROLL, 10, 10, 300, 60, 1};
  std::vector<Control> directory = texts();
  directory.push_back({2, 1004, kChild | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 10, 150, 250, 172});
  directory.push_back({3, 1005, kChild | WS_TABSTOP, 260, 150, 290, 172});
  for (uint16_t id = 1016; id <= 1019; ++id)
    directory.push_back({1, id, kChild, 10 + 80 * (id - 1016), 180, 80 + 80 * (id - 1016), 200});
  std::vector<Control> progress = texts();
  progress.push_back({12, 1009, kChild, 10, 150, 300, 170});
  progress.push_back({1, 1008, kChild, 10, 175, 300, 195});
  progress.push_back({1, 1010, kChild, 10, 200, 300, 220});
  std::vector<Control> end = texts();
  end.push_back({3, 1014, kChild | WS_TABSTOP, 10, 150, 100, 175});
  end.push_back({4, 1015, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 180, 200, 200});
  std::vector<Control> version = texts();
  version.push_back({5, 1021, kRadio | WS_GROUP, 10, 150, 200, 170});
  version.push_back({5, 1022, kRadio, 10, 175, 200, 195});
  std::vector<Control> banner = {{1, 1046, kChild, 10, 5, 300, 25}, {1, 1047, kChild, 20, 30, 300, 50}};
  // Page 0 fills the area above the button bar; the others have a banner
  // and a side panel.
  std::vector<PageSpec> pages = {
      {0, {{1, 1000, kChild, 8, 8, 0xFFFF, 0}}}, {1, information}, {2, licence},
      {3, directory}, {4, texts()}, {5, progress}, {6, end}, {10, version}};
  for (PageSpec& p : pages) {
    if (p.number == 0) continue;
    p.banner = 60;
    p.side = 100;
    p.banner_controls = banner;
  }
  return pages;
}

TestLanguage language(const std::string& name, const std::string& suffix) {
  TestLanguage l;
  l.version = name;
  l.default_folder = "C:\\Sample" + suffix;
  l.groups.resize(11);
  for (int g : {0, 1, 2, 3, 4, 5, 6, 10}) {
    std::string p = std::to_string(g);
    l.groups[g] = {"Title " + p + suffix, "Sub " + p, "Text " + p + suffix, "Second " + p,
                   "Third " + p, "Fourth " + p};
  }
  l.groups[1][3] = "Read on";
  l.groups[2][4] = "I agree";
  l.groups[2][5] = "I do not agree";
  l.groups[4][3] = "Install to %s now";
  l.groups[6][5] = "Failed: %s";
  l.groups[3].resize(9);
  l.groups[3][8] = "%d MB";
  l.groups[7] = std::vector<std::string>(36, "");
  l.groups[7][0] = "Sample Setup" + suffix;
  l.groups[7][5] = "Invalid folder";
  l.groups[7][14] = "Really cancel?";
  l.groups[7][15] = "Not completed.";
  l.groups[8] = {"< Back" + suffix, "Next >" + suffix, "Cancel" + suffix, "Install" + suffix,
                 "", "Stop", "Restart"};
  return l;
}

// The script: each step runs once its page is showing and waiting.
struct Step {
  int page;
  std::function<void(SetupState&)> act;
};
std::vector<Step>* g_steps;
size_t g_next;
int g_ticks;
SetupState* g_state;
std::vector<std::string> g_asked;
std::vector<int> g_answers;  // given in turn; Yes when they run out

void CALLBACK run_script(HWND, UINT, UINT_PTR, DWORD) {
  SetupState& s = *g_state;
  if (++g_ticks > 2000) {  // a step that can never run: end the wizard
    PostQuitMessage(0);
    return;
  }
  if (g_next >= g_steps->size() || s.page_result != 0 || !s.page_window ||
      s.current_page != (*g_steps)[g_next].page)
    return;
  (*g_steps)[g_next++].act(s);
}

int answer(SetupState&, const char* text, unsigned, int) {
  g_asked.push_back(text);
  if (g_answers.empty()) return kIdYes;
  int a = g_answers.front();
  g_answers.erase(g_answers.begin());
  return a;
}

std::string text_of(HWND window) {
  char buffer[1024] = "";
  GetWindowTextA(window, buffer, sizeof buffer);
  return buffer;
}
HWND item(SetupState& s, int id) { return GetDlgItem((HWND)s.page_window, id); }
HWND button(SetupState& s, int id) { return GetDlgItem((HWND)s.button_bar, id); }
void click(HWND window) { SendMessageA(window, BM_CLICK, 0, 0); }
void key(int vk) {
  HWND focus = GetFocus();
  PostMessageA(focus, WM_KEYDOWN, vk, 0);
  PostMessageA(focus, WM_KEYUP, vk, 0xC0000000);
}
bool enabled(SetupState& s, int id) { return IsWindowEnabled(button(s, id)) != 0; }
// A window's rectangle in its parent's client coordinates.
RECT placed(void* window) {
  RECT r;
  GetWindowRect((HWND)window, &r);
  MapWindowPoints(NULL, GetParent((HWND)window), (POINT*)&r, 2);
  return r;
}
void expect_rect(const RECT& r, int left, int top, int width, int height) {
  EXPECT_EQ(left, r.left);
  EXPECT_EQ(top, r.top);
  EXPECT_EQ(width, r.right - r.left);
  EXPECT_EQ(height, r.bottom - r.top);
}

class WizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir();
    init_setup_state(state);
    state.screen_width = GetSystemMetrics(SM_CXSCREEN);
    state.screen_height = GetSystemMetrics(SM_CYSCREEN);
    state.callbacks.message_box = answer;
    state.is_nt = true;
    state.windows_version_bit = 0x80000;
    records.clear();
    data.clear();
    HMODULE rich = LoadLibraryA("RICHED20.DLL");
    state.rich_edit_module = rich;
    state.rich_edit_2 = rich != NULL;
    register_main_class(state);  // fails harmlessly when already registered
    g_state = &state;
    g_asked.clear();
    g_answers.clear();
  }
  void TearDown() override {
    free_package(state);
    remove_tree(dir);
    UnregisterClassA("SetupRunClass", GetModuleHandleA(NULL));
  }

  void load(const std::vector<TestLanguage>& languages, const Bytes& layout,
            uint16_t forced_page = 0xFFFF) {
    TestPackage p;
    p.blocks.push_back({kTagLayout, layout});
    if (forced_page != 0xFFFF) {
      Bytes mode;
      mode.push_back((uint8_t)forced_page);
      mode.push_back((uint8_t)(forced_page >> 8));
      mode.push_back(0);
      mode.push_back(0);
      p.blocks.push_back({kTagUninstallMode, mode});
    }
    for (const TestLanguage& l : languages) p.blocks.push_back({kTagLanguage, language_record(l)});
    p.blocks.push_back({kTagFileList, file_list(records)});
    p.data = data;
    std::string setup = join_path(dir, "setup.exe");
    ASSERT_TRUE(write_file(setup, build_installer(p)));
    copy_path(state.source_path, setup.c_str());
    ASSERT_TRUE(load_package(state));
  }
  // Runs the wizard with the script; true when every step ran.
  bool run(std::vector<Step> steps) {
    g_steps = &steps;
    g_next = 0;
    g_ticks = 0;
    if (!create_main_window(state) || !state.wizard_frame) return false;
    UINT_PTR timer = SetTimer(NULL, 0, 10, run_script);
    run_wizard(state);
    KillTimer(NULL, timer);
    DestroyWindow((HWND)state.main_window);
    state.main_window = nullptr;
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    EXPECT_EQ(nullptr, state.wizard_frame);
    EXPECT_EQ(-1, state.current_page);
    return g_next == steps.size();
  }

  SetupState state;
  std::string dir;
  std::vector<TestFileRecord> records;
  Bytes data;
};

TEST_F(WizardTest, NextBackLicenceAndCancel) {
  TestLanguage l = language("English", "");
  l.pages = {0, 1, 2, 3, 4, 5, 6};
  l.flags = 0x0002;  // the folder may be changed
  load({l}, wizard_layout(0, 614, 450, 48, standard_pages()));
  std::vector<Step> steps = {
      {0, [](SetupState& s) {
         EXPECT_FALSE(enabled(s, 1045));  // first page of the sequence
         EXPECT_TRUE(enabled(s, 1));
         EXPECT_TRUE(enabled(s, 2));
         EXPECT_EQ("Next >", text_of(button(s, 1)));
         EXPECT_EQ("Text 0", text_of(item(s, 1000)));
         EXPECT_EQ("Sample Setup", text_of((HWND)s.main_window));
         EXPECT_EQ(s.next_button, GetFocus());
         key(VK_RETURN);  // the default button
       }},
      {1, [](SetupState& s) {
         EXPECT_TRUE(enabled(s, 1045));
         EXPECT_EQ("Read on", text_of(button(s, 1)));
         EXPECT_EQ("Text 1", text_of(item(s, 1000)));
         click(button(s, 1045));
       }},
      {0, [](SetupState& s) { click(button(s, 1)); }},
      {1, [](SetupState& s) { click(button(s, 1)); }},
      {2, [](SetupState& s) {
         EXPECT_FALSE(enabled(s, 1));
         EXPECT_TRUE(enabled(s, 1045));
         EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked((HWND)s.page_window, 1003));
         EXPECT_EQ("I agree", text_of(item(s, 1002)));
         SetFocus(item(s, 1003));
         key(VK_RETURN);  // Next is disabled: Enter must not leave the page
       }},
      {2, [](SetupState& s) {
         click(item(s, 1002));
         EXPECT_TRUE(enabled(s, 1));
         click(item(s, 1003));
         EXPECT_FALSE(enabled(s, 1));
         click(item(s, 1002));
         click(button(s, 1045));
       }},
      {1, [](SetupState& s) { click(button(s, 1)); }},
      {2, [](SetupState& s) {
         EXPECT_FALSE(enabled(s, 1));  // built afresh: do not agree again
         EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked((HWND)s.page_window, 1003));
         click(item(s, 1002));
         click(button(s, 1));
       }},
      {3, [](SetupState& s) {
         SetFocus(item(s, 1004));
         key(VK_TAB);
       }},
      {3, [](SetupState& s) {
         EXPECT_EQ(item(s, 1005), GetFocus());
         key(VK_TAB);  // from the page's last control on into the button bar
       }},
      {3, [](SetupState& s) {
         EXPECT_EQ(s.button_bar, GetParent(GetFocus()));
         EXPECT_EQ("C:\\Sample", text_of(item(s, 1004)));
         SetWindowTextA(item(s, 1004), "C:\\Other Place");
         click(button(s, 1));
       }},
      {4, [](SetupState& s) {
         EXPECT_STREQ("C:\\Other Place\\", s.install_dir);
         EXPECT_EQ("Install to C:\\Other Place now", text_of(item(s, 1001)));
         EXPECT_EQ("Install", text_of(button(s, 1)));
         g_answers = {kIdNo};
         key(VK_ESCAPE);  // Cancel asks; No stays
       }},
      {4, [](SetupState& s) {
         EXPECT_EQ(1u, g_asked.size());
         EXPECT_FALSE(s.cancelled);
         click(button(s, 2));  // Yes this time
       }},
  };
  ASSERT_TRUE(run(steps)) << "stopped before step " << g_next;
  EXPECT_TRUE(state.cancelled);
  std::vector<std::string> asked = {"Really cancel?", "Really cancel?", "Not completed."};
  EXPECT_EQ(asked, g_asked);
}

TEST_F(WizardTest, CloseBoxAsksLikeCancelExceptOnAForcedPage) {
  struct Case {
    const char* what;
    uint16_t forced_page;
    std::vector<int> answers;
    size_t questions;
    bool cancelled;
  } cases[] = {
      {"close box, No then Yes", 0xFFFF, {kIdNo, kIdYes}, 3, true},
      {"forced page: no question", 4, {}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    TestLanguage l = language("English", "");
    l.pages = {0, 4, 6};
    load({l}, wizard_layout(0, 614, 450, 48, standard_pages()), c.forced_page);
    g_answers = c.answers;
    int page = c.forced_page == 0xFFFF ? 0 : c.forced_page;
    auto close = [](SetupState& s) {
      PostMessageA((HWND)s.wizard_frame, WM_SYSCOMMAND, SC_CLOSE, 0);
    };
    std::vector<Step> steps = {{page, close}};
    if (c.questions) steps.push_back({page, close});
    ASSERT_TRUE(run(steps));
    EXPECT_EQ(c.questions, g_asked.size());
    EXPECT_EQ(c.cancelled, state.cancelled);
  }
}

// A page sequence that names a page the layout has no record for is a
// damaged package: the wizard ends with error 31, never as a success.
TEST_F(WizardTest, PageWithoutARecordEndsWithInvalidData) {
  TestLanguage l = language("English", "");
  l.pages = {0, 11, 6};
  load({l}, wizard_layout(0, 614, 450, 48, standard_pages()));
  ASSERT_EQ(nullptr, state.page_records[11]);
  ASSERT_TRUE(run({{0, [](SetupState&) { key(VK_RETURN); }}}));
  EXPECT_EQ(kErrInvalidData, state.error_code);
  EXPECT_FALSE(state.cancelled);
}

TEST_F(WizardTest, VersionChoiceSwitchesTextsCaptionsAndFolder) {
  TestLanguage en = language("English", ""), de = language("Deutsch", " DE");
  en.pages = de.pages = {10, 0};
  load({en, de}, wizard_layout(0, 614, 450, 48, standard_pages()));
  std::vector<Step> steps = {
      {10, [](SetupState& s) {
         EXPECT_EQ("English", text_of(item(s, 1021)));
         EXPECT_EQ("Deutsch", text_of(item(s, 1022)));
         EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked((HWND)s.page_window, 1021));
         EXPECT_STREQ("C:\\Sample", s.install_dir);
         click(item(s, 1022));
         EXPECT_EQ(1, s.current_language);
         EXPECT_EQ("Text 10 DE", text_of(item(s, 1000)));
         EXPECT_EQ("Next > DE", text_of(button(s, 1)));
         EXPECT_EQ("Sample Setup DE", text_of((HWND)s.main_window));
         EXPECT_STREQ("C:\\Sample DE", s.install_dir);
         EXPECT_FALSE(enabled(s, 1045));
         click(button(s, 1));
       }},
      {0, [](SetupState& s) {
         EXPECT_EQ("Text 0 DE", text_of(item(s, 1000)));
         click(button(s, 2));
       }},
  };
  ASSERT_TRUE(run(steps));
}

TEST_F(WizardTest, GeometryOfFrameBannerSidePanelAndPages) {
  struct Case {
    const char* what;
    uint32_t flags;
  } cases[] = {{"frame in the main window", 0}, {"captioned pop-up frame", 0x2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    TestLanguage l = language("English", "");
    l.pages = {0, 4};
    load({l}, wizard_layout(c.flags, 614, 450, 48, standard_pages()));
    std::vector<Step> steps = {
        {0, [](SetupState& s) {
           RECT client;
           GetClientRect((HWND)s.wizard_frame, &client);
           EXPECT_EQ(614, client.right);
           EXPECT_EQ(450, client.bottom);
           expect_rect(placed(s.button_bar), 0, 402, 614, 48);
           // No banner, no side panel: the page takes the whole area.
           EXPECT_FALSE(IsWindowVisible((HWND)s.banner));
           EXPECT_FALSE(IsWindowVisible((HWND)s.side_panel));
           expect_rect(placed(s.page_window), 0, 0, 614, 402);
           expect_rect(placed(item(s, 1000)), 8, 8, 598, 392);  // the 0xFFFF rule
           click(button(s, 1));
         }},
        {4, [](SetupState& s) {
           EXPECT_TRUE(IsWindowVisible((HWND)s.banner));
           EXPECT_TRUE(IsWindowVisible((HWND)s.side_panel));
           expect_rect(placed(s.banner), 100, 0, 514, 60);
           expect_rect(placed(s.side_panel), 0, 0, 100, 402);
           expect_rect(placed(s.page_window), 100, 60, 514, 342);
           EXPECT_NE("", text_of(GetDlgItem((HWND)s.banner, 1046)));
           EXPECT_EQ("Sub 4", text_of(GetDlgItem((HWND)s.banner, 1047)));
           click(button(s, 1045));
         }},
        {0, [](SetupState& s) {
           EXPECT_FALSE(IsWindowVisible((HWND)s.banner));
           EXPECT_EQ(nullptr, GetWindow((HWND)s.banner, GW_CHILD));
           click(button(s, 2));
         }},
    };
    ASSERT_TRUE(run(steps));
  }
}

TEST_F(WizardTest, PagesInstallAndEndOnTheEndPage) {
  struct Case {
    const char* what;
    std::vector<uint8_t> pages;
    uint32_t flags2;
    bool required_file_missing;
  } cases[] = {
      {"progress page", {3, 4, 5, 6}, 0, false},
      {"whole run at once", {3, 4, 6}, 0x20, false},
      // Without the directory page the run's start finds the file missing.
      {"failed start: the end page names the reason", {4, 5, 6}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    TestFileRecord f;
    f.strings = {"readme.txt"};
    store_file(data, f, text_bytes("installed by the wizard"));
    records = {f};
    std::string app = join_path(dir, "App");
    CreateDirectoryA(app.c_str(), NULL);
    TestLanguage l = language("English", "");
    l.pages = c.pages;
    l.flags2 = c.flags2;
    l.default_folder = app;
    l.groups[7][35] = "Required file missing";
    Bytes layout = wizard_layout(0, 614, 450, 48, standard_pages());
    if (c.required_file_missing) {
      set_u32(layout, kLayoutRequiredFile, (uint32_t)layout.size());
      for (char ch : std::string("C:\\no such folder\\needed.dll")) layout.push_back((uint8_t)ch);
      layout.push_back(0);
    }
    load({l}, layout);
    bool fails = c.required_file_missing;
    std::vector<Step> steps;
    if (c.pages[0] == 3) steps.push_back({3, [](SetupState& s) { click(button(s, 1)); }});
    steps.push_back({4, [](SetupState& s) { click(button(s, 1)); }});
    steps.push_back({6, [&](SetupState& s) {
                       EXPECT_EQ(fails ? "Failed: Required file missing" : "Text 6",
                                 text_of(item(s, 1000)));
                       EXPECT_EQ(!fails, IsWindowVisible(item(s, 1001)) != 0);
                       EXPECT_FALSE(enabled(s, 1045));
                       EXPECT_FALSE(enabled(s, 2));
                       EXPECT_EQ(!fails, file_exists(join_path(app, "readme.txt")));
                       click(button(s, 1));
                     }});
    ASSERT_TRUE(run(steps)) << "stopped before step " << g_next;
    EXPECT_EQ(fails, state.cancelled);
    EXPECT_EQ(fails ? 35 : 0, state.error_code);
    EXPECT_TRUE(g_asked.empty());
  }
}

// The free space shown against the drive's own figure. Other programs on
// the machine write to the same disk meanwhile, so some drift is allowed; a
// wrong unit or scale is far outside it (the rounding has its own table).
void expect_available_figure(const std::string& folder, const std::string& shown) {
  ULARGE_INTEGER available, total, total_free;
  ASSERT_TRUE(GetDiskFreeSpaceExA(folder.substr(0, 3).c_str(), &available, &total, &total_free));
  uint64_t want = (available.QuadPart / 1024 + 1023) / 1024;
  char* end = nullptr;
  uint64_t got = strtoull(shown.c_str(), &end, 10);
  EXPECT_STREQ(" MB", end) << shown;
  EXPECT_LE(got > want ? got - want : want - got, 256u) << shown << " against " << want << " MB";
}

// Next on the directory page: the folder made full and created on request,
// the required file, the files in use; each failure keeps the page.
TEST_F(WizardTest, DirectoryPageChecksTheFolderOnNext) {
  std::string app = join_path(dir, "App"), held_path = join_path(app, "locked.dat");
  std::string needed = join_path(dir, "needed.dll");
  CreateDirectoryA(app.c_str(), NULL);
  ASSERT_TRUE(write_file(held_path, text_bytes("old")));
  TestFileRecord a, b, c;
  a.strings = {"small.txt"};
  b.strings = {"locked.dat"};
  b.flags |= 0x1;  // must not be in use
  c.strings = {std::string(150, 'n') + ".txt"};  // fits below App, not below `deep`
  store_file(data, a, Bytes(4097, 'a'));
  store_file(data, b, Bytes(8192, 'b'));
  store_file(data, c, Bytes(10, 'c'));
  records = {a, b, c};
  std::string deep = join_path(dir, std::string(120, 'd'));
  ASSERT_TRUE(CreateDirectoryA(deep.c_str(), NULL));
  TestLanguage l = language("English", "");
  l.pages = {3, 4};
  l.flags = 0x0002;  // the folder may be changed
  l.groups[7][6] = "Create the folder?";
  l.groups[7][10] = "In use: %s";
  l.groups[7][35] = "Required file missing";
  Bytes layout = wizard_layout(0, 614, 450, 48, standard_pages());
  set_u32(layout, kLayoutRequiredFile, (uint32_t)layout.size());
  for (char ch : needed) layout.push_back((uint8_t)ch);
  layout.push_back(0);
  l.default_folder = app;
  load({l}, layout);
  auto held = std::make_unique<HeldFile>(held_path);
  SetCurrentDirectoryA(dir.c_str());
  std::vector<Step> steps = {
      {3, [&](SetupState& s) {
         EXPECT_EQ(app, text_of(item(s, 1004)));
         EXPECT_EQ("1 MB", text_of(item(s, 1016)));  // whole clusters, rounded up
         expect_available_figure(app, text_of(item(s, 1019)));
         EXPECT_EQ("Second 3", text_of(item(s, 1001)));
         SetWindowTextA(item(s, 1004), "");
         click(button(s, 1));
         EXPECT_EQ(std::vector<std::string>{"Invalid folder"}, g_asked);
         SetWindowTextA(item(s, 1004), "New");  // relative to the current folder
         g_answers = {kIdNo};
         click(button(s, 1));
       }},
      {3, [&](SetupState& s) {
         EXPECT_EQ("Create the folder?", g_asked.back());
         EXPECT_FALSE(path_exists(join_path(dir, "New").c_str()));
         click(button(s, 1));  // Yes: made, then the required file is missing
       }},
      {3, [&](SetupState& s) {
         EXPECT_TRUE(path_exists(join_path(dir, "New").c_str()));
         EXPECT_EQ(join_path(dir, "New") + "\\", s.install_dir);
         EXPECT_EQ("Required file missing", g_asked.back());
         EXPECT_FALSE(s.required_file_found);
         write_file(needed, text_bytes("x"));
         SetWindowTextA(item(s, 1004), deep.c_str());
         click(button(s, 1));
       }},
      {3, [&](SetupState& s) {
         // Too deep for a path of the package: another folder is needed.
         EXPECT_EQ("Invalid folder", g_asked.back());
         EXPECT_FALSE(s.target_checked);
         SetWindowTextA(item(s, 1004), app.c_str());
         click(button(s, 1));
       }},
      {3, [&](SetupState& s) {
         EXPECT_TRUE(s.required_file_found);
         EXPECT_EQ("In use: " + held_path, g_asked.back());
         EXPECT_FALSE(s.target_checked);
         EXPECT_EQ("Second 3", text_of(item(s, 1001)));  // back after the checks
         held.reset();
         click(button(s, 1));
       }},
      {4, [&](SetupState& s) {
         EXPECT_TRUE(s.target_checked);
         EXPECT_EQ(app + "\\", s.install_dir);
         click(button(s, 2));
       }},
  };
  ASSERT_TRUE(run(steps)) << "stopped before step " << g_next;
  EXPECT_EQ(8u, g_asked.size());  // and Cancel's question and notice
}

// The shell's folder dialog, found among the thread's windows while it
// runs its own loop inside the page's command.
BOOL CALLBACK browse_box(HWND w, LPARAM found) {
  char name[16] = "";
  GetClassNameA(w, name, sizeof name);
  if (!IsWindowVisible(w) || strcmp(name, "#32770") != 0 || GetParent(w)) return TRUE;
  *(HWND*)found = w;
  return FALSE;
}
BOOL CALLBACK tree_view(HWND w, LPARAM found) {
  char name[32] = "";
  GetClassNameA(w, name, sizeof name);
  if (strcmp(name, WC_TREEVIEWA) != 0) return TRUE;
  *(HWND*)found = w;
  return FALSE;
}
// The name of the folder selected in the dialog's tree.
std::string selected_folder(HWND box) {
  HWND tree = NULL;
  EnumChildWindows(box, tree_view, (LPARAM)&tree);
  char text[MAX_PATH] = "";
  TVITEMA item = {};
  item.mask = TVIF_TEXT;
  item.hItem = tree ? TreeView_GetSelection(tree) : NULL;
  item.pszText = text;
  item.cchTextMax = MAX_PATH;
  if (item.hItem) TreeView_GetItem(tree, &item);
  return text;
}
// A step that cannot act yet runs again at the next tick.
void again() { --g_next; }
HWND browse_dialog() {
  HWND box = NULL;
  EnumThreadWindows(GetCurrentThreadId(), browse_box, (LPARAM)&box);
  return box;
}

// Browsing: the chosen folder, with the product name appended unless the
// folder already ends with it; Cancel changes nothing.
TEST_F(WizardTest, DirectoryPageBrowsesForAFolder) {
  // Not below the temporary folder, which the dialog's tree does not list.
  std::string root = "C:\\Browse Test";
  std::string app = join_path(root, "App"), other = join_path(root, "Other Sample");
  CreateDirectoryA(root.c_str(), NULL);
  CreateDirectoryA(app.c_str(), NULL);
  CreateDirectoryA(other.c_str(), NULL);
  TestLanguage l = language("English", "");
  l.pages = {3};
  l.flags = 0x2002;  // changeable, product name appended
  l.default_folder = app;
  l.groups[7][1] = "Pick a folder";
  load({l}, wizard_layout(0, 614, 450, 48, standard_pages()));
  static std::string s_other, s_app;
  s_other = other;
  s_app = app;
  auto open_browse = [](SetupState& s) { PostMessageA(item(s, 1005), BM_CLICK, 0, 0); };
  std::vector<Step> steps = {
      {3, open_browse},
      {3, [&](SetupState& s) {
         HWND box = browse_dialog();
         if (!box) return again();
         // Wine's tree does not always take the start folder the dialog
         // selects at its start; the test selects it as a user would.
         if (selected_folder(box) != "App") {
           SendMessageA(box, BFFM_SETSELECTIONA, TRUE, (LPARAM)s_app.c_str());
           return again();
         }
         PostMessageA(box, WM_COMMAND, IDOK, 0);
       }},
      {3, [&](SetupState& s) {
         if (browse_dialog()) return again();
         EXPECT_EQ(app + "\\Sample", text_of(item(s, 1004)));
         EXPECT_EQ(app + "\\Sample", std::string(s.install_dir));
         open_browse(s);
       }},
      {3, [&](SetupState& s) {
         HWND box = browse_dialog();
         if (!box) return again();
         if (selected_folder(box) != "Other Sample") {
           SendMessageA(box, BFFM_SETSELECTIONA, TRUE, (LPARAM)s_other.c_str());
           return again();
         }
         PostMessageA(box, WM_COMMAND, IDOK, 0);
       }},
      {3, [&](SetupState& s) {
         EXPECT_EQ(other, text_of(item(s, 1004)));  // already ends with the name
         open_browse(s);
       }},
      {3, [&](SetupState& s) {
         HWND box = browse_dialog();
         if (!box) return again();
         PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
       }},
      {3, [&](SetupState& s) {
         if (browse_dialog()) return again();
         EXPECT_EQ(other, text_of(item(s, 1004)));
         click(button(s, 2));
       }},
  };
  bool ran = run(steps);
  remove_tree(root);
  ASSERT_TRUE(ran) << "stopped before step " << g_next;
}

// The space check counts past 4 GiB; No to its question keeps the page.
TEST_F(WizardTest, DirectoryPageAsksWhenTheSpaceSeemsTooSmall) {
  for (int i = 0; i < 300; ++i) {
    TestFileRecord f;
    f.strings = {"big" + std::to_string(i) + ".dat"};
    f.size = 0xFFF00000;  // 4,095 MB
    records.push_back(f);
  }
  std::string app = join_path(dir, "Big");
  TestLanguage l = language("English", "");
  l.pages = {3, 4};
  l.flags = 0x0002;
  l.default_folder = app;
  l.groups[7][11] = "Too small, go on?";
  load({l}, wizard_layout(0, 614, 450, 48, standard_pages()));
  g_answers = {kIdNo};
  std::vector<Step> steps = {
      {3, [](SetupState& s) {
         EXPECT_EQ("1228500 MB", text_of(item(s, 1016)));  // past 32 bits
         click(button(s, 1));
         EXPECT_EQ("Too small, go on?", g_asked.back());
         EXPECT_FALSE(s.target_checked);
         click(button(s, 1));  // Yes
       }},
      {4, [](SetupState& s) { click(button(s, 2)); }},
  };
  ASSERT_TRUE(run(steps)) << "stopped before step " << g_next;
}

// Typing updates the figures; a read-only folder choice cannot be edited.
TEST_F(WizardTest, DirectoryPageFiguresFollowTheTextAndTheFlags) {
  TestLanguage l = language("English", "");
  l.pages = {3};
  load({l}, wizard_layout(0, 614, 450, 48, standard_pages()));
  std::vector<Step> steps = {
      {3, [](SetupState& s) {
         HWND edit = item(s, 1004);
         EXPECT_TRUE(GetWindowLongA(edit, GWL_STYLE) & ES_READONLY);  // flag 0x0002 clear
         EXPECT_FALSE(IsWindowEnabled(item(s, 1005)));
         EXPECT_EQ(s.next_button, GetFocus());
         EXPECT_EQ("...", text_of(item(s, 1005)));
         EXPECT_EQ("0 MB", text_of(item(s, 1016)));  // no files
         SetWindowTextA(edit, "C:\\");
         EXPECT_STREQ("C:\\", s.install_dir);
         expect_available_figure("C:\\", text_of(item(s, 1019)));
         SetWindowTextA(edit, "Q:\\nowhere");  // no such drive: unknown counts as 0
         EXPECT_EQ("0 MB", text_of(item(s, 1019)));
         click(button(s, 2));
       }},
  };
  ASSERT_TRUE(run(steps));
}

// Progress output reaches the page only while it exists.
TEST_F(WizardTest, ProgressPageShowsPercentFileAndTexts) {
  TestLanguage l = language("English", "");
  l.pages = {5};
  load({l}, wizard_layout(0, 614, 450, 48, standard_pages()), 5);  // shown, no run
  std::vector<Step> steps = {
      {5, [](SetupState& s) {
         ASSERT_NE(nullptr, s.callbacks.show_progress);
         EXPECT_EQ("Stop", text_of(button(s, 2)));
         EXPECT_EQ(0, SendMessageA(item(s, 1009), PBM_GETRANGE, TRUE, 0));
         EXPECT_EQ(100, SendMessageA(item(s, 1009), PBM_GETRANGE, FALSE, 0));
         struct Case {
           int percent;
           const char* shown;
           int position;
         } cases[] = {{0, "0%", 0}, {42, "42%", 42}, {100, "100%", 100}, {150, "100%", 100},
                      {-1, "100%", 100}};
         for (const Case& c : cases) {
           s.callbacks.show_progress(s, c.percent);
           EXPECT_EQ(c.shown, text_of(item(s, 1010)));
           EXPECT_EQ(c.position, SendMessageA(item(s, 1009), PBM_GETPOS, 0, 0));
         }
         s.callbacks.show_current_file(s, "C:\\Program Files\\Some Vendor\\Product\\file.dat");
         EXPECT_EQ("C:\\Program Files\\...\\file.dat", text_of(item(s, 1008)));
         s.callbacks.show_run_texts(s, "Downloading", "Fetching files");
         EXPECT_EQ("Downloading", text_of(GetDlgItem((HWND)s.banner, 1047)));
         EXPECT_EQ("Fetching files", text_of(item(s, 1001)));
         click(button(s, 2));
       }},
  };
  ASSERT_TRUE(run(steps));
  EXPECT_EQ(nullptr, state.callbacks.show_progress);
  EXPECT_EQ(nullptr, state.callbacks.show_current_file);
  EXPECT_EQ(nullptr, state.callbacks.show_run_texts);
}

// Cancel while the run waits for an answer inside a step: the step ends,
// the run stops and the wizard ends; the later file is not installed.
TEST_F(WizardTest, CancelDuringTheRunAsksAndStops) {
  struct Case {
    const char* what;
    int answer;
    bool second_installed;
  } cases[] = {{"Yes stops", kIdYes, false}, {"No goes on", kIdNo, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::string app = join_path(dir, "App");
    TestFileRecord a, b;
    a.strings = {"first.txt"};
    b.strings = {"second.txt"};
    store_file(data, a, text_bytes("first"));
    store_file(data, b, text_bytes("second"));
    a.checksum ^= 1;  // asks whether to install it anyway
    records = {a, b};
    TestLanguage l = language("English", "");
    l.pages = {5, 6};
    l.default_folder = app;
    l.groups[7][13] = "Stop installing?";
    l.groups[7][32] = "Damaged: %s";
    load({l}, wizard_layout(0, 614, 450, 48, standard_pages()));
    state.callbacks.message_box = [](SetupState& s, const char* text, unsigned style, int index) {
      if (strncmp(text, "Damaged", 7) == 0)  // the user presses Cancel meanwhile
        PostMessageA((HWND)s.button_bar, WM_COMMAND, MAKEWPARAM(2, BN_CLICKED),
                     (LPARAM)GetDlgItem((HWND)s.button_bar, 2));
      return answer(s, text, style, index);
    };
    g_answers = {kIdYes, c.answer};
    std::vector<Step> steps;
    if (c.second_installed) steps.push_back({6, [](SetupState& s) { click(button(s, 1)); }});
    ASSERT_TRUE(run(steps));
    std::vector<std::string> asked = {"Damaged: " + join_path(app, "first.txt"),
                                      "Stop installing?"};
    if (c.answer == kIdYes) asked.push_back("Not completed.");
    EXPECT_EQ(asked, g_asked);
    EXPECT_EQ(c.answer == kIdYes, state.cancelled);
    EXPECT_EQ(c.second_installed, file_exists(join_path(app, "second.txt")));
  }
}

// Every failure form of the end page, from the run's results.
TEST_F(WizardTest, EndPageFailureTexts) {
  char system_text[600] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, 2, 0,
                 system_text, 500, NULL);
  struct Case {
    int code;
    const char* argument;
    uint32_t stream_error;
    uint16_t outcome;
    std::string expected;
  } cases[] = {
      {1000, "C:\\x.dat", 0, 0, std::string("Failed: C:\\x.dat: ") + system_text},
      {31, "C:\\d.bin", 0x1003, 0, "Failed: C:\\d.bin: Invalid data (error 1003)"},
      {31, "", 0xAB, 0, "Failed: Invalid data (error 00AB)"},
      {31, "C:\\d.bin", 0, 0, "Failed: C:\\d.bin: Invalid data"},
      {15, "", 0, 0, "Not completed."},
      {19, "C:\\w.txt", 0, 0, "Failed: Cannot write C:\\w.txt"},
      {0, "C:\\r.dll", 0, 27, "Failed: Cannot replace C:\\r.dll"},  // outcome 27 is error 22
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TearDown();
    SetUp();
    TestFileRecord f;
    f.strings = {"r.dll"};
    f.state = c.outcome;
    records = {f};
    TestLanguage l = language("English", "");
    l.pages = {6};
    l.groups[6].resize(10);
    l.groups[6][9] = "always restart";
    l.groups[7][19] = "Cannot write %s";
    l.groups[7][22] = "Cannot replace %s";
    l.groups[7][31] = "Invalid data";
    load({l}, wizard_layout(0, 614, 450, 48, standard_pages()));
    state.error_code = c.code;
    state.system_error = 2;
    state.last_stream_error = c.stream_error;
    copy_path(state.message_argument, c.argument);
    std::vector<Step> steps = {
        {6, [&](SetupState& s) {
           EXPECT_EQ(c.expected, text_of(item(s, 1000)));
           EXPECT_FALSE(IsWindowVisible(item(s, 1001)));
           EXPECT_FALSE(IsWindowVisible(item(s, 1002)));
           expect_rect(placed(item(s, 1000)), 10, 10, 290, 85);  // down to 1002's bottom
           EXPECT_FALSE(IsWindowVisible(item(s, 1014)));
           EXPECT_FALSE(IsWindowVisible(item(s, 1015)));
           click(button(s, 1));
         }},
    };
    ASSERT_TRUE(run(steps));
    EXPECT_TRUE(state.cancelled);
    EXPECT_EQ(kRestartNone, state.restart_requested);  // no restart after a failure
  }
}

// The end actions a successful run offers, and where the check box goes.
TEST_F(WizardTest, EndPageSuccessOptions) {
  struct Case {
    const char* what;
    uint16_t flags;
    bool second_text, restart, programs_at_end;
    bool button, box;
    int box_top;
    const char* text1;
  } cases[] = {
      {"both", 0x00C0, true, false, true, true, true, 180, "Second 6"},
      {"box alone takes the button's place", 0x0080, false, false, false, false, true, 150,
       "Third 6"},
      {"box alone below a second text", 0x0080, true, false, true, false, true, 180, "Second 6"},
      {"no box when a restart is due", 0x00C0, true, true, true, true, false, 180, "Second 6"},
      {"neither", 0, true, false, true, false, false, 180, "Second 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    TestLanguage l = language("English", "");
    l.pages = {6};
    l.flags = c.flags;
    l.groups[6].resize(10);
    l.groups[6][6] = "Open the notes";
    l.groups[6][7] = "Start the game";
    if (!c.second_text) l.groups[6][3] = "";
    if (c.restart) l.groups[6][9] = "always restart";
    load({l}, wizard_layout(0, 614, 450, 48, standard_pages()));
    state.run_programs_at_end = c.programs_at_end;
    std::vector<Step> steps = {
        {6, [&](SetupState& s) {
           HWND page = (HWND)s.page_window;
           EXPECT_EQ("Text 6", text_of(item(s, 1000)));
           EXPECT_EQ(c.text1, text_of(item(s, 1001)));
           EXPECT_EQ(c.box_top == 150 ? "" : "Third 6", text_of(item(s, 1002)));
           EXPECT_EQ("", text_of(item(s, 1003)));
           EXPECT_EQ(c.button, IsWindowVisible(item(s, 1014)) != 0);
           EXPECT_EQ(c.box, IsWindowVisible(item(s, 1015)) != 0);
           EXPECT_EQ(c.box_top, placed(item(s, 1015)).top);
           EXPECT_EQ(10, placed(item(s, 1015)).left);
           EXPECT_EQ(c.programs_at_end, IsDlgButtonChecked(page, 1015) == BST_CHECKED);
           if (c.button) EXPECT_EQ("Open the notes", text_of(item(s, 1014)));
           if (c.box) {
             EXPECT_EQ("Start the game", text_of(item(s, 1015)));
             click(item(s, 1015));
             EXPECT_EQ(!c.programs_at_end, s.run_programs_at_end);
           }
           click(button(s, 1));
         }},
    };
    ASSERT_TRUE(run(steps));
    EXPECT_FALSE(state.cancelled);
    EXPECT_EQ(c.restart ? kRestartNeeded : kRestartNone, state.restart_requested);
  }
}

// The restart question: its texts, and the answers.
int g_restart_answer;
std::vector<std::string> g_restart_texts;
BOOL CALLBACK restart_box(HWND w, LPARAM found) {
  if (!IsWindowVisible(w) || !GetDlgItem(w, 1000) || !GetDlgItem(w, 2)) return TRUE;
  *(HWND*)found = w;
  return FALSE;
}
void CALLBACK answer_restart(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = NULL;
  EnumThreadWindows(GetCurrentThreadId(), restart_box, (LPARAM)&box);
  if (!box || !g_restart_texts.empty()) return;
  g_restart_texts = {text_of(box), text_of(GetDlgItem(box, 1000)), text_of(GetDlgItem(box, 1)),
                     text_of(GetDlgItem(box, 2))};
  PostMessageA(box, WM_COMMAND, g_restart_answer, 0);
}

TEST_F(WizardTest, RestartQuestion) {
  struct Case {
    int answer;
    bool uninstall_mode;
    int expected;
  } cases[] = {{IDCANCEL, false, kRestartNeeded}, {IDOK, false, kRestartAccepted},
               {IDOK, true, kRestartNeeded}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    TearDown();
    SetUp();
    TestLanguage l = language("English", "");
    l.groups[6].resize(10);
    l.groups[6][8] = "Restart <b>now</b>?";
    load({l}, wizard_layout(0, 614, 450, 48, standard_pages()));
    state.restart_requested = kRestartNeeded;
    state.uninstall_mode = c.uninstall_mode;
    g_restart_answer = c.answer;
    g_restart_texts.clear();
    UINT_PTR timer = SetTimer(NULL, 0, 20, answer_restart);
    ask_for_restart(state);
    KillTimer(NULL, timer);
    std::vector<std::string> texts = {"Sample Setup", "Restart now?", "Restart", "Cancel"};
    EXPECT_EQ(texts, g_restart_texts);
    EXPECT_EQ(c.expected, state.restart_requested);
  }
  // Without a question nothing is asked.
  TearDown();
  SetUp();
  load({language("English", "")}, wizard_layout(0, 614, 450, 48, standard_pages()));
  state.restart_requested = kRestartNeeded;
  ask_for_restart(state);
  EXPECT_EQ(kRestartNeeded, state.restart_requested);
}

// What a window shows on the screen, read back through its own DC.
struct Picture {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF at(int x, int y) const { return pixels[y * width + x]; }
};
Picture picture_of(HWND window) {
  UpdateWindow(window);
  RECT r;
  GetClientRect(window, &r);
  Picture p;
  p.width = r.right;
  p.height = r.bottom;
  HDC dc = GetDC(window), memory = CreateCompatibleDC(dc);
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), p.width, -p.height, 1, 32};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, p.width, p.height, dc, 0, 0, SRCCOPY);
  GdiFlush();
  for (int i = 0; i < p.width * p.height; ++i) {
    uint32_t bgr = ((const uint32_t*)bits)[i];  // 0x00RRGGBB
    p.pixels.push_back(RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF));
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, dc);
  return p;
}
// Pixels darker than middle grey: the ink of dark text on a light ground.
int ink(const Picture& p) {
  int n = 0;
  for (COLORREF c : p.pixels) n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
  return n;
}

std::string g_opened, g_opened_type;
void record_open(SetupState&, const char* target, const char* type) {
  g_opened = target;
  g_opened_type = type;
}
// A mouse click on `word` in a rich text control: the control reports the
// link to its parent, as it does for the user's click.
void click_word(HWND control, const char* word) {
  std::string text = text_of(control);
  size_t at = text.find(word);
  ASSERT_NE(std::string::npos, at) << word << " in " << text;
  POINTL p = {};
  SendMessageA(control, EM_POSFROMCHAR, (WPARAM)&p, (LPARAM)(at + 1));
  LPARAM where = MAKELPARAM(p.x + 2, p.y + 4);
  g_opened = g_opened_type = "-";
  SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, where);
  SendMessageA(control, WM_LBUTTONUP, 0, where);
}
std::string expanded(SetupState& s, const char* text) {
  char out[500];
  expand_install_variables(s, out, text, sizeof out);
  return out;
}

// Links in the banner and on the page open their own targets, also after
// the version page has set its texts again.
TEST_F(WizardTest, BannerAndPageLinksOpenTheirTargets) {
  const uint32_t kLabel = kChild | ES_MULTILINE | ES_READONLY;
  std::vector<PageSpec> pages = standard_pages();
  for (PageSpec& p : pages) {
    if (p.number != 10) continue;
    p.banner_controls = {{15, 1046, kLabel, 10, 5, 400, 25}, {15, 1047, kLabel, 20, 30, 400, 50}};
    p.controls[0] = {15, 1000, kLabel, 10, 10, 400, 30};
  }
  TestLanguage en = language("English", ""), de = language("Deutsch", " DE");
  en.pages = de.pages = {10};
  en.groups[10][1] = de.groups[10][1] = "Read the <link=#InstallDir#\\banner.txt>notes</link>";
  en.groups[10][2] = "Or <link=#InstallDir#\\page.txt>this page</link>";
  de.groups[10][2] = "Oder <link=#InstallDir#\\seite.htm>diese Seite</link>";
  load({en, de}, wizard_layout(0, 614, 450, 48, pages));
  state.callbacks.open_document = record_open;
  std::vector<Step> steps = {
      {10, [](SetupState& s) {
         HWND subtitle = GetDlgItem((HWND)s.banner, 1047);
         struct Case {
           HWND control;
           const char *word, *target, *type;
         } cases[] = {{subtitle, "notes", "#InstallDir#\\banner.txt", ".txt"},
                      {item(s, 1000), "this page", "#InstallDir#\\page.txt", ".txt"}};
         for (const Case& c : cases) {
           SCOPED_TRACE(c.word);
           click_word(c.control, c.word);
           EXPECT_EQ(expanded(s, c.target), g_opened);
           EXPECT_EQ(c.type, g_opened_type);
         }
         click(item(s, 1022));  // another version: the page's texts anew
         ASSERT_STREQ("C:\\Sample DE", s.install_dir);
         click_word(subtitle, "notes");
         EXPECT_EQ(expanded(s, "#InstallDir#\\banner.txt"), g_opened);
         click_word(item(s, 1000), "diese Seite");
         EXPECT_EQ(expanded(s, "#InstallDir#\\seite.htm"), g_opened);
         EXPECT_EQ(".htm", g_opened_type);
         click(button(s, 2));
       }},
  };
  ASSERT_TRUE(run(steps));
}

// End page layouts without some of the usual controls: the failure text
// and the check box are placed from the controls that exist.
TEST_F(WizardTest, EndPageWithoutSomeControls) {
  struct Case {
    const char* what;
    std::vector<uint16_t> missing;
    int error_code;
    int text_height;  // of 1000
    int box_top;      // of 1015, when it shows
  } cases[] = {
      {"failure without 1002: down to 1001's bottom", {1002}, 19, 55, 0},
      {"failure with 1000 alone", {1001, 1002}, 19, 25, 0},
      {"failure without 1001", {1001}, 19, 85, 0},
      {"box alone without 1014 stays in place", {1014}, 0, 25, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::vector<PageSpec> pages = standard_pages();
    for (PageSpec& p : pages) {
      if (p.number != 6) continue;
      std::vector<Control> kept;
      for (const Control& k : p.controls)
        if (std::find(c.missing.begin(), c.missing.end(), k.id) == c.missing.end())
          kept.push_back(k);
      p.controls = kept;
    }
    TestLanguage l = language("English", "");
    l.pages = {6};
    l.flags = 0x0080;  // the check box
    l.groups[6].resize(10);
    l.groups[6][3] = "";  // its text is free: the box would take the button's place
    l.groups[6][7] = "Start the game";
    l.groups[7][19] = "Cannot write %s";
    load({l}, wizard_layout(0, 614, 450, 48, pages));
    state.error_code = c.error_code;
    copy_path(state.message_argument, "C:\\w.txt");
    std::vector<Step> steps = {
        {6, [&](SetupState& s) {
           HWND text = item(s, 1000);
           EXPECT_TRUE(IsWindowVisible(text));
           expect_rect(placed(text), 10, 10, 290, c.text_height);
           if (c.error_code) {
             EXPECT_EQ("Failed: Cannot write C:\\w.txt", text_of(text));
           } else {
             EXPECT_TRUE(IsWindowVisible(item(s, 1015)));
             EXPECT_EQ(c.box_top, placed(item(s, 1015)).top);
             EXPECT_EQ(10, placed(item(s, 1015)).left);
             EXPECT_EQ("Third 6", text_of(item(s, 1001)));
           }
           click(button(s, 1));
         }},
    };
    ASSERT_TRUE(run(steps));
  }
}

// A page or banner with a text colour but no colour of its own: the text
// is drawn on the window's face, without white cells behind it.
TEST_F(WizardTest, TextColourAloneKeepsTheFace) {
  const COLORREF kText = 0x000080, face = GetSysColor(COLOR_BTNFACE);
  ASSERT_NE(0xFFFFFFu, face);
  std::vector<PageSpec> pages = standard_pages();
  for (PageSpec& p : pages) p.text_colour = p.banner_text_colour = kText;
  TestLanguage l = language("English", "");
  l.pages = {4};
  l.groups[4][2] = "MMMMMMMMMMMMMMMM";
  load({l}, wizard_layout(0, 614, 450, 48, pages));
  std::vector<Step> steps = {
      {4, [&](SetupState& s) {
         struct Case {
           const char* what;
           HWND window;
         } cases[] = {{"page text", item(s, 1000)},
                      {"banner title", GetDlgItem((HWND)s.banner, 1046)},
                      {"banner subtitle", GetDlgItem((HWND)s.banner, 1047)}};
         for (const Case& c : cases) {
           SCOPED_TRACE(c.what);
           Picture p = picture_of(c.window);
           ASSERT_GT(p.width, 0);
           int white = 0, other = 0;
           for (COLORREF colour : p.pixels) {
             white += colour == 0xFFFFFF;
             other += colour != face;
           }
           EXPECT_EQ(0, white);
           EXPECT_GT(other, 20) << "no text drawn";
           EXPECT_EQ(face, p.at(p.width - 1, p.height - 1));
         }
         click(button(s, 2));
       }},
  };
  ASSERT_TRUE(run(steps));
}

// Agreeing is any command of 1002, also from a radio button that never
// checks itself.
TEST_F(WizardTest, LicenceAcceptsWithEitherKindOfRadioButton) {
  for (uint32_t kind : {(uint32_t)BS_AUTORADIOBUTTON, (uint32_t)BS_RADIOBUTTON}) {
    SCOPED_TRACE(kind);
    TearDown();
    SetUp();
    std::vector<PageSpec> pages = standard_pages();
    for (PageSpec& p : pages)
      for (Control& c : p.controls)
        if (p.number == 2 && (c.id == 1002 || c.id == 1003))
          c.style = (c.style & ~(uint32_t)BS_TYPEMASK) | kind;
    TestLanguage l = language("English", "");
    l.pages = {2, 4};
    load({l}, wizard_layout(0, 614, 450, 48, pages));
    std::vector<Step> steps = {
        {2, [](SetupState& s) {
           EXPECT_FALSE(enabled(s, 1));
           click(item(s, 1002));
           EXPECT_TRUE(enabled(s, 1));
           click(item(s, 1003));
           EXPECT_FALSE(enabled(s, 1));
           click(item(s, 1002));
           click(button(s, 1));
         }},
        {4, [](SetupState& s) { click(button(s, 2)); }},
    };
    ASSERT_TRUE(run(steps)) << "stopped before step " << g_next;
  }
}

// Bold text is drawn bold at every size the wizard's texts use, in the
// face the sample installer names: more ink than the same text regular.
TEST_F(WizardTest, BoldTextsAreDrawnBold) {
  const uint32_t kLabel = kChild | ES_MULTILINE | ES_READONLY;
  std::vector<PageSpec> pages = standard_pages();
  pages[0].controls.clear();
  for (uint16_t i = 0; i < 4; ++i)
    pages[0].controls.push_back({15, (uint16_t)(1000 + i), kLabel, 10, 10 + 60 * i, 600, 60 + 60 * i});
  TestLanguage l = language("English", "");
  l.pages = {0};
  l.groups[0][2] = "<fontsize=14><b>Welcome to Lumen Atlas</b></font>";
  l.groups[0][3] = "<fontsize=14>Welcome to Lumen Atlas</font>";
  l.groups[0][4] = "<b>Welcome to Lumen Atlas, the pocket star map</b>";
  l.groups[0][5] = "Welcome to Lumen Atlas, the pocket star map";
  load({l}, wizard_layout(0, 614, 450, 48, pages, "Tahoma"));
  std::vector<Step> steps = {
      {0, [](SetupState& s) {
         struct Case {
           const char* what;
           int bold, regular;
         } cases[] = {{"14 points", 1000, 1001}, {"the layout's size", 1002, 1003}};
         for (const Case& c : cases) {
           SCOPED_TRACE(c.what);
           int bold = ink(picture_of(item(s, c.bold)));
           int regular = ink(picture_of(item(s, c.regular)));
           ASSERT_GT(regular, 50);
           EXPECT_GT(bold * 100, regular * 125) << bold << " against " << regular;
         }
         click(button(s, 2));
       }},
  };
  ASSERT_TRUE(run(steps));
}

}  // namespace
