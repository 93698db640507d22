// The wizard on real windows: a package with a layout of its own is loaded,
// the main window and frame are created, and a script of steps, run from a
// timer inside the wizard's own message loop, clicks through the pages.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "background_window.h"
#include "package_fixture.h"
#include "package_format.h"
#include "package_reader.h"
#include "page_engine.h"
#include "string_table.h"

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
                    const std::vector<PageSpec>& pages) {
  Bytes b(kLayoutHeaderSize, 0);
  set_u32(b, kLayoutFlags, flags);
  set_u32(b, kLayoutClientWidth, width);
  set_u32(b, kLayoutClientHeight, height);
  set_u32(b, kLayoutFont, (uint32_t)-11);
  memcpy(&b[kLayoutFont + 28], "Arial", 5);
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
  std::vector<Control> progress = texts();
  progress.push_back({12, 1009, kChild, 10, 150, 300, 170});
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
  l.groups[7] = std::vector<std::string>(16, "");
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

int answer(SetupState&, const char* text, unsigned) {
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
      {"failed start: the end page names the reason", {3, 4, 5, 6}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    TestFileRecord f;
    f.strings = {"readme.txt"};
    store_file(data, f, text_bytes("installed by the wizard"));
    records = {f};
    TestLanguage l = language("English", "");
    l.pages = c.pages;
    l.flags2 = c.flags2;
    l.groups[7].resize(36);
    l.groups[7][35] = "Required file missing";
    Bytes layout = wizard_layout(0, 614, 450, 48, standard_pages());
    if (c.required_file_missing) {
      set_u32(layout, kLayoutRequiredFile, (uint32_t)layout.size());
      for (char ch : std::string("C:\\no such folder\\needed.dll")) layout.push_back((uint8_t)ch);
      layout.push_back(0);
    }
    load({l}, layout);
    bool fails = c.required_file_missing;
    std::string app = join_path(dir, "App");
    CreateDirectoryA(app.c_str(), NULL);
    std::vector<Step> steps = {
        {3, [&](SetupState& s) {
           SetWindowTextA(item(s, 1004), app.c_str());
           click(button(s, 1));
         }},
        {4, [](SetupState& s) { click(button(s, 1)); }},
        {6, [&](SetupState& s) {
           EXPECT_EQ(fails ? "Failed: Required file missing" : "Text 6", text_of(item(s, 1000)));
           EXPECT_EQ(!fails, IsWindowVisible(item(s, 1001)) != 0);
           EXPECT_FALSE(enabled(s, 1045));
           EXPECT_FALSE(enabled(s, 2));
           EXPECT_EQ(!fails, file_exists(join_path(app, "readme.txt")));
           click(button(s, 1));
         }},
    };
    ASSERT_TRUE(run(steps)) << "stopped before step " << g_next;
    EXPECT_EQ(fails, state.cancelled);
    EXPECT_EQ(fails ? 35 : 0, state.error_code);
    EXPECT_TRUE(g_asked.empty());
  }
}

}  // namespace
