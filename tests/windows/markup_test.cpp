// Tagged texts in real controls: formatting read back from a rich edit
// control, labels disabled or enabled, link clicks, the link registry and
// a document opened through its registered program.
#include <gtest/gtest.h>
#include <windows.h>

#include <richedit.h>

#include <string>

#include "actions/event_programs.h"
#include "app/exit_restart.h"
#include "core/memory.h"
#include "test_files.h"
#include "wizard/markup.h"
#include "wizard/markup_parse.h"

namespace {

const uint32_t kPageColour = 0x00123456, kBannerColour = 0x00654321;

// The state the parent window's procedure hands to handle_notify; tests run
// one at a time on one thread.
SetupState* g_state;
std::string g_opened, g_opened_type;
int g_focus_notices;

LRESULT CALLBACK parent_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND && HIWORD(wparam) == EN_SETFOCUS) ++g_focus_notices;
  if (message == WM_NOTIFY) return handle_notify(*g_state, window, message, wparam, lparam);
  return DefWindowProcA(window, message, wparam, lparam);
}

void record_open(SetupState&, const char* target, const char* type) {
  g_opened = target;
  g_opened_type = type;
}

class MarkupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadLibraryA("RICHED20.DLL"));
    WNDCLASSA wc = {};
    wc.lpfnWndProc = parent_proc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "MarkupTestParent";
    RegisterClassA(&wc);  // fails harmlessly from the second test on
    init_setup_state(state);
    g_state = &state;
    g_opened.clear();
    g_opened_type.clear();
    state.callbacks.open_document = record_open;
    memset(record, 0, sizeof(record));
    memcpy(record + 8, &kPageColour, 4);
    memcpy(record + 36, &kBannerColour, 4);
    state.page_records[3] = record;
    state.current_page = 3;
    // One top-level window for the whole run: without a window manager,
    // Wine waits seconds for each destroyed top-level window to go.
    static HWND top = CreateWindowExA(0, "MarkupTestParent", "", WS_POPUP | WS_VISIBLE, 0, 0,
                                      400, 600, NULL, NULL, GetModuleHandleA(NULL), NULL);
    ASSERT_TRUE(top);
    page = parent_window(top, 0);
    banner = parent_window(top, 200);
    other = parent_window(top, 400);
    state.page_window = page;
    state.banner = banner;
  }
  void TearDown() override {
    free_link_tables(state);
    DestroyWindow(page);
    DestroyWindow(banner);
    DestroyWindow(other);
  }

  HWND parent_window(HWND top_level, int top) {
    HWND w = CreateWindowExA(0, "MarkupTestParent", "", WS_CHILD | WS_VISIBLE, 0, top, 400, 190,
                             top_level, NULL, GetModuleHandleA(NULL), NULL);
    EXPECT_TRUE(w);
    return w;
  }
  // A rich text control as the wizard makes one: subclassed, reporting
  // links and selection changes, not bold by default.
  HWND rich(HWND parent, DWORD style = ES_MULTILINE | ES_READONLY, int top = 0) {
    HWND c = CreateWindowExA(0, "RichEdit20A", "", WS_CHILD | WS_VISIBLE | style, 0, top, 380, 60,
                             parent, (HMENU)1000, GetModuleHandleA(NULL), NULL);
    EXPECT_TRUE(c);
    subclass_rich_text(c);
    SendMessageA(c, EM_SETEVENTMASK, 0, ENM_LINK | ENM_SELCHANGE);
    CHARFORMATA base = {sizeof(base)};
    base.dwMask = CFM_BOLD | CFM_SIZE | CFM_FACE;
    base.yHeight = 200;
    lstrcpyA(base.szFaceName, "Tahoma");
    SendMessageA(c, EM_SETCHARFORMAT, SCF_DEFAULT, (LPARAM)&base);
    return c;
  }
  static std::string text_of(HWND c) {
    char text[512];
    GetWindowTextA(c, text, sizeof(text));
    return text;
  }
  // Character range of `word` in the control's text.
  static CHARRANGE range_of(HWND c, const char* word) {
    std::string text = text_of(c);
    size_t at = text.find(word);
    EXPECT_NE(std::string::npos, at) << word;
    return {(LONG)at, (LONG)(at + strlen(word))};
  }
  // The format of the whole word; selection reports are off meanwhile, or
  // handle_notify would collapse the selection at once.
  static CHARFORMATA format_of(HWND c, const char* word) {
    LRESULT mask = SendMessageA(c, EM_SETEVENTMASK, 0, ENM_LINK);
    CHARRANGE range = range_of(c, word);
    SendMessageA(c, EM_EXSETSEL, 0, (LPARAM)&range);
    CHARFORMATA f = {sizeof(f)};
    SendMessageA(c, EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&f);
    SendMessageA(c, EM_SETEVENTMASK, 0, mask);
    return f;
  }
  // A click on `word` as the control reports it to its parent.
  static void click(HWND c, const char* word, UINT mouse = WM_LBUTTONUP) {
    ENLINK link = {};
    link.nmhdr.hwndFrom = c;
    link.nmhdr.idFrom = GetDlgCtrlID(c);
    link.nmhdr.code = EN_LINK;
    link.msg = mouse;
    link.chrg = range_of(c, word);
    SendMessageA(GetParent(c), WM_NOTIFY, link.nmhdr.idFrom, (LPARAM)&link);
  }

  SetupState state;
  uint8_t record[56];
  HWND page, banner, other;
};

TEST_F(MarkupTest, FormattingReadsBack) {
  HWND c = rich(page);
  set_markup_text(state, c,
                  "<b>Bold</b> <i>Italic</i> <u>Under</u> <s>Strike</s> <red>Red</red> "
                  "<green>Green</green> <blue>Blue</blue> <black>Black</black> "
                  "<fontsize=20>Big</font> <link=x>Link</link> <B><fontsize=12>Title</font></B>. "
                  "Plain");
  EXPECT_EQ("Bold Italic Under Strike Red Green Blue Black Big Link Title. Plain", text_of(c));
  EXPECT_EQ(ENM_LINK | ENM_SELCHANGE, SendMessageA(c, EM_GETEVENTMASK, 0, 0));  // restored
  CHARRANGE selection;
  SendMessageA(c, EM_EXGETSEL, 0, (LPARAM)&selection);
  EXPECT_EQ(selection.cpMin, selection.cpMax);
  struct Case {
    const char* word;
    DWORD mask;      // the property looked at
    DWORD expected;  // effect bits, colour or height in twips
  } cases[] = {
      {"Bold", CFM_BOLD, CFE_BOLD},        {"Italic", CFM_ITALIC, CFE_ITALIC},
      {"Under", CFM_UNDERLINE, CFE_UNDERLINE}, {"Strike", CFM_STRIKEOUT, CFE_STRIKEOUT},
      {"Link", CFM_LINK, CFE_LINK},        {"Red", CFM_COLOR, 0x0000FF},
      {"Green", CFM_COLOR, 0x00FF00},      {"Blue", CFM_COLOR, 0xFF0000},
      {"Black", CFM_COLOR, 0x000000},      {"Big", CFM_SIZE, 400},
      {"Title", CFM_BOLD, CFE_BOLD},       {"Title", CFM_SIZE, 240},
      {". ", CFM_BOLD, 0},                 {". ", CFM_SIZE, 200},
      {"Plain", CFM_COLOR, kPageColour},   {"Plain", CFM_BOLD | CFM_ITALIC | CFM_LINK, 0},
      {"Bold", CFM_COLOR, kPageColour},    {"Big", CFM_COLOR, kPageColour},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.word);
    CHARFORMATA f = format_of(c, k.word);
    ASSERT_EQ(k.mask, f.dwMask & k.mask);  // the whole range agrees
    DWORD got = k.mask == CFM_COLOR ? f.crTextColor
                : k.mask == CFM_SIZE ? (DWORD)f.yHeight
                                     : f.dwEffects & k.mask;
    EXPECT_EQ(k.expected, got);
  }
}

TEST_F(MarkupTest, DefaultColourFollowsTheParent) {
  HWND on_page = rich(page), on_banner = rich(banner), elsewhere = rich(other);
  for (HWND c : {on_page, on_banner, elsewhere}) set_markup_text(state, c, "Text");
  EXPECT_EQ(kPageColour, format_of(on_page, "Text").crTextColor);
  EXPECT_EQ(kBannerColour, format_of(on_banner, "Text").crTextColor);
  EXPECT_TRUE(format_of(elsewhere, "Text").dwEffects & CFE_AUTOCOLOR);
  // A page record without a text colour leaves the control's own.
  HWND uncoloured = rich(page, ES_MULTILINE | ES_READONLY, 70);
  memset(record + 8, 0xFF, 4);
  set_markup_text(state, uncoloured, "Text");
  EXPECT_TRUE(format_of(uncoloured, "Text").dwEffects & CFE_AUTOCOLOR);
}

TEST_F(MarkupTest, PlainLabelsAreDisabled) {
  struct Case {
    DWORD style;
    const char* text;
    bool enabled;
  } cases[] = {
      {ES_MULTILINE | ES_READONLY, "Plain label", false},
      {ES_MULTILINE | ES_READONLY, "With <link=x>a link</link>", true},
      {ES_MULTILINE | ES_READONLY, "Open <link=x>link never closed", false},
      {ES_MULTILINE | ES_READONLY | WS_VSCROLL | ES_DISABLENOSCROLL, "Scrolling text", true},
      {ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, "Scrolling text", true},
      {ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL, "Scrolling text", true},
      {ES_MULTILINE, "Editable", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    SCOPED_TRACE(k.style);
    HWND c = rich(page, k.style);
    set_markup_text(state, c, k.text);
    EXPECT_EQ(k.enabled, IsWindowEnabled(c) != 0);
    DestroyWindow(c);
  }
  // A disabled label that later gets a link is enabled again.
  HWND c = rich(page);
  set_markup_text(state, c, "Plain");
  set_markup_text(state, c, "<link=x>Link</link>");
  EXPECT_TRUE(IsWindowEnabled(c));
}

TEST_F(MarkupTest, OtherControlsGetPlainText) {
  struct Case {
    const char* cls;
    DWORD style;
  } cases[] = {{"BUTTON", BS_PUSHBUTTON}, {"STATIC", SS_LEFT}, {"EDIT", ES_READONLY}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cls);
    HWND c = CreateWindowExA(0, k.cls, "", WS_CHILD | WS_VISIBLE | k.style, 0, 0, 300, 30, page,
                             NULL, GetModuleHandleA(NULL), NULL);
    set_markup_text(state, c, "<b>Next</b> <link=x>&gt;</link>");
    EXPECT_EQ("Next &gt;", text_of(c));
    EXPECT_TRUE(IsWindowEnabled(c));
    EXPECT_EQ(0, state.link_table_count);
    DestroyWindow(c);
  }
  set_markup_text(state, NULL, "<b>nothing</b>");  // no control: nothing happens
}

TEST_F(MarkupTest, LinkClicksOpenTheirTargets) {
  copy_path(state.install_dir, "C:\\Program Files\\Game");
  HWND c = rich(page);
  set_markup_text(state, c,
                  "Read <link=#InstallDir#\\readme.txt>the notes</link>, "
                  "<link=>http://example.com/</link>, <link=>guide.pdf</link>, "
                  "<link=#InstallDir#\\manual.html>the manual</link> or <link=x.txt>open");
  struct Case {
    const char* word;
    const char* opened;
    const char* type;
  } cases[] = {
      {"the notes", "C:\\Program Files\\Game\\readme.txt", ".txt"},
      {"http://example.com/", "http://example.com/", ".htm"},  // the text itself
      {"guide.pdf", "guide.pdf", ".pdf"},
      {"the manual", "C:\\Program Files\\Game\\manual.html", ".htm"},  // "html" is no ".xxx"
      {"open", "open", ".htm"},  // a link left open has no entry
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.word);
    g_opened = "-";
    click(c, k.word);
    EXPECT_EQ(k.opened, g_opened);
    EXPECT_EQ(k.type, g_opened_type);
  }
  // Only the button's release opens; other controls' notices are not ours.
  g_opened.clear();
  click(c, "the notes", WM_LBUTTONDOWN);
  EXPECT_EQ("", g_opened);
  ENLINK stray = {{c, 1000, EN_LINK}, WM_LBUTTONUP, 0, 0, {0, -1}};
  HWND button = CreateWindowExA(0, "BUTTON", "", WS_CHILD, 0, 0, 10, 10, page, NULL, NULL, NULL);
  stray.nmhdr.hwndFrom = button;
  SendMessageA(page, WM_NOTIFY, 1000, (LPARAM)&stray);
  EXPECT_EQ("", g_opened);
  // A range without end is cut at 499 characters of text.
  std::string long_text(700, 'a');
  set_markup_text(state, c, long_text.c_str());
  stray.nmhdr.hwndFrom = c;
  SendMessageA(page, WM_NOTIFY, 1000, (LPARAM)&stray);
  EXPECT_EQ(std::string(499, 'a'), g_opened);
}

TEST_F(MarkupTest, SelectionIsSuppressed) {
  HWND c = rich(page);
  set_markup_text(state, c, "Some text to select");
  CHARRANGE range = {2, 8};
  SendMessageA(c, EM_EXSETSEL, 0, (LPARAM)&range);  // the control reports it
  SendMessageA(c, EM_EXGETSEL, 0, (LPARAM)&range);
  EXPECT_EQ(range.cpMin, range.cpMax);
  // Focus is refused while selection changes are reported.
  g_focus_notices = 0;
  SendMessageA(c, WM_SETFOCUS, 0, 0);
  EXPECT_EQ(0, g_focus_notices);
  SendMessageA(c, EM_SETEVENTMASK, 0, ENM_LINK);
  SendMessageA(c, WM_SETFOCUS, 0, 0);
  EXPECT_EQ(1, g_focus_notices);
}

// Sits below rich_text_proc and records whether the control's own procedure
// saw it enabled while painting.
WNDPROC g_control_proc;
int g_painted_enabled, g_painted_disabled;
LRESULT CALLBACK spy_proc(HWND c, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT || message == WM_ERASEBKGND)
    ++(IsWindowEnabled(c) ? g_painted_enabled : g_painted_disabled);
  return CallWindowProcA(g_control_proc, c, message, wparam, lparam);
}

TEST_F(MarkupTest, DisabledLabelsPaintAsEnabled) {
  HWND label = CreateWindowExA(0, "RichEdit20A", "",
                               WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, 0, 0, 380, 60,
                               page, NULL, GetModuleHandleA(NULL), NULL);
  g_control_proc = (WNDPROC)SetWindowLongPtrA(label, GWLP_WNDPROC, (LONG_PTR)spy_proc);
  subclass_rich_text(label);
  set_markup_text(state, label, "Plain label");
  ASSERT_FALSE(IsWindowEnabled(label));
  g_painted_enabled = g_painted_disabled = 0;
  InvalidateRect(label, NULL, TRUE);
  UpdateWindow(label);
  EXPECT_GE(g_painted_enabled, 2);  // WM_PAINT and WM_ERASEBKGND
  EXPECT_EQ(0, g_painted_disabled);
  RECT update;
  EXPECT_FALSE(GetUpdateRect(label, &update, FALSE));
  EXPECT_FALSE(IsWindowEnabled(label));
}

TEST_F(MarkupTest, LinkRegistry) {
  auto links = [](const char* target) {
    std::string source = std::string("<link=") + target + ">x</link>";
    MarkupText m;
    parse_markup(source.c_str(), m);
    void* list = m.links;
    m.links = nullptr;
    free_markup(m);
    return list;
  };
  for (uintptr_t i = 1; i <= 51; ++i)
    set_link_table(state, (HWND)i, links(std::to_string(i).c_str()));
  EXPECT_EQ(50, state.link_table_count);
  EXPECT_STREQ("50", find_link(state, (HWND)50, 0));
  EXPECT_EQ(nullptr, find_link(state, (HWND)51, 0));  // beyond the 50th: not recorded
  EXPECT_EQ(nullptr, find_link(state, (HWND)7, 1));
  set_link_table(state, (HWND)7, links("new"));  // replaces, frees the old list
  EXPECT_EQ(50, state.link_table_count);
  EXPECT_STREQ("new", find_link(state, (HWND)7, 0));
  free_link_tables(state);
  EXPECT_EQ(0, state.link_table_count);
  EXPECT_EQ(nullptr, find_link(state, (HWND)7, 0));
}

// Formatting selects each span, which scrolls it into view; a long text
// must still open at its first line, caret at the start.
TEST_F(MarkupTest, LongTextsOpenAtTheirTop) {
  std::string lines;
  for (int i = 1; i <= 40; ++i) lines += "Line " + std::to_string(i) + "\r\n";
  struct Case {
    const char* what;
    std::string text;
    HWND parent;
  } cases[] = {
      {"bold at the end", "<b>Heading</b>\r\n" + lines + "<b>Last clause</b>", other},
      {"link at the end", lines + "Help at <link=x>support</link>", other},
      {"address at the end", lines + "http://example.com/help", other},
      {"page colour over the whole text", lines + "End", page},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A scrolling text box: no selection reports, as the wizard makes it.
    HWND c = rich(k.parent, ES_MULTILINE | ES_READONLY | WS_VSCROLL);
    SendMessageA(c, EM_SETEVENTMASK, 0, ENM_LINK);
    SendMessageA(c, EM_AUTOURLDETECT, TRUE, 0);
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round ? "again after scrolling to the end" : "first text");
      set_markup_text(state, c, k.text.c_str());
      UpdateWindow(c);
      EXPECT_EQ(0, SendMessageA(c, EM_GETFIRSTVISIBLELINE, 0, 0));
      SCROLLINFO info = {sizeof(info), SIF_POS | SIF_RANGE | SIF_PAGE};
      ASSERT_TRUE(GetScrollInfo(c, SB_VERT, &info));
      EXPECT_EQ(0, info.nPos);
      EXPECT_GT(info.nMax, (int)info.nPage) << "the text must be longer than the box";
      CHARRANGE selection;
      SendMessageA(c, EM_EXGETSEL, 0, (LPARAM)&selection);
      EXPECT_EQ(0, selection.cpMin);
      EXPECT_EQ(0, selection.cpMax);
      SendMessageA(c, WM_VSCROLL, SB_BOTTOM, 0);
      ASSERT_GT(SendMessageA(c, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    }
    DestroyWindow(c);
  }
}

// A control's links belong to its text: a new text without links leaves
// none behind, and the other controls keep theirs.
TEST_F(MarkupTest, ANewTextReplacesTheLinks) {
  copy_path(state.install_dir, "C:\\Game");
  HWND a = rich(page), b = rich(page, ES_MULTILINE | ES_READONLY, 60);
  set_markup_text(state, a, "<link=#InstallDir#\\a.txt>notes</link> here");
  set_markup_text(state, b, "<link=#InstallDir#\\b.txt>notes</link> there");
  set_markup_text(state, a, "notes here");
  EXPECT_FALSE(IsWindowEnabled(a));  // a plain label again
  EXPECT_EQ(nullptr, find_link(state, a, 0));
  struct Case {
    HWND control;
    const char* opened;
  } cases[] = {{a, "notes"}, {b, "C:\\Game\\b.txt"}};
  for (const Case& k : cases) {
    g_opened.clear();
    click(k.control, "notes");
    EXPECT_EQ(k.opened, g_opened);
  }
  set_markup_text(state, a, "<link=#InstallDir#\\a2.txt>notes</link> here");
  click(a, "notes");
  EXPECT_EQ("C:\\Game\\a2.txt", g_opened);
  EXPECT_EQ(2, state.link_table_count);
  // Labels that never had a link take no place in the registry.
  for (int i = 0; i < 60; ++i) set_markup_text(state, rich(other), "plain");
  EXPECT_EQ(2, state.link_table_count);
}

// The installer's last step frees what the link registry holds.
TEST_F(MarkupTest, ReleaseAllFreesTheLinks) {
  set_markup_text(state, rich(page), "<link=x>one</link>");
  set_markup_text(state, rich(banner), "<link=y>two</link>");
  ASSERT_EQ(2, state.link_table_count);
  OleInitialize(NULL);  // release_all ends what start-up began
  release_all(state);
  EXPECT_EQ(0, state.link_table_count);
  for (const SetupState::LinkTable& entry : state.link_tables) EXPECT_EQ(nullptr, entry.list);
}

// A document type registered to a recorder program, opened for real.
class OpenDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir();
    std::string command = "\"" + env_path("OPEN_RECORDER_EXE") + "\" \"%1\"";
    ASSERT_EQ(0, RegSetValueA(HKEY_CLASSES_ROOT, ".qxmk", REG_SZ, "QxmkTestDoc", 11));
    ASSERT_EQ(0, RegSetValueA(HKEY_CLASSES_ROOT, "QxmkTestDoc\\shell\\open\\command", REG_SZ,
                              command.c_str(), (DWORD)command.size()));
    init_setup_state(state);
  }
  void TearDown() override {
    RegDeleteTreeA(HKEY_CLASSES_ROOT, ".qxmk");
    RegDeleteTreeA(HKEY_CLASSES_ROOT, "QxmkTestDoc");
    remove_tree(dir);
  }
  // What the recorder wrote for `doc`; empty when it did not run within 20 s.
  static std::string opened(const std::string& doc) {
    std::string log = doc + ".opened";
    for (int i = 0; i < 200 && !file_exists(log); ++i) Sleep(100);
    Sleep(100);  // let it finish writing
    Bytes b = read_file(log);
    DeleteFileA(log.c_str());
    return std::string(b.begin(), b.end());
  }

  std::string dir;
  SetupState state;
};

TEST_F(OpenDocumentTest, RegisteredProgramGetsTheDocument) {
  std::string doc = join_path(dir, "read me.qxmk");
  ASSERT_TRUE(write_file(doc, text_bytes("notes")));
  SetCurrentDirectoryA("C:\\");
  open_document(state, doc.c_str(), ".qxmk");
  EXPECT_NE(std::string::npos, opened(doc).find("\"" + doc + "\"")) << doc;
  char current[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, current);
  EXPECT_EQ(0, lstrcmpiA(dir.c_str(), current));  // the document's folder
  // The registry way, taken when the shell cannot open a document.
  ASSERT_TRUE(open_with_registered_program(doc.c_str(), ".qxmk"));
  EXPECT_NE(std::string::npos, opened(doc).find(" \"" + doc + "\"")) << doc;
  EXPECT_FALSE(open_with_registered_program(doc.c_str(), ".qxnone"));
  SetCurrentDirectoryA("C:\\");
}

}  // namespace
