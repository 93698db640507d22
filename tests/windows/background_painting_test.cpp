// The main window and the wizard frame's painting, drawn for real and read
// back pixel by pixel.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

#include "app/background_window.h"
#include "wizard/picture_drawing.h"
#include "core/package_format.h"
#include "package_fixture.h"
#include "picture_fixture.h"
#include "wizard/frame_geometry.h"
#include "wizard/frame_painting.h"

namespace {

// Stores v least significant byte first, so 0x402000 at offset o becomes 00 20 40 00 at o..o+3;
// the offset must leave four bytes before the end of b, since the vector is not grown.
void set_u32(Bytes& b, uint32_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[offset + i] = (uint8_t)(v >> 8 * i);
}

// Lets the windows paint, then drops the quit message a destroyed main
// window leaves behind.
void pump() {
  MSG msg;
  // PeekMessageA returns FALSE once this thread's queue is empty, so the loop ends there; WM_QUIT
  // is removed without being dispatched.
  while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
    if (msg.message != WM_QUIT) DispatchMessageA(&msg);
}

// Each test gets a fresh SetupState sized to the real screen, a language record and a default
// layout block, and a registered main class. A test edits `layout` with set_u32, calls use_layout,
// then create_main_window; TearDown destroys whatever window is left.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // init_setup_state runs first so that the fields set below are not reset afterwards.
    init_setup_state(state);
    state.screen_width = GetSystemMetrics(SM_CXSCREEN);
    state.screen_height = GetSystemMetrics(SM_CYSCREEN);
    TestLanguage l;
    // Group 7 must exist as index 7; its first string is the caption the plain-form test reads
    // back.
    l.groups.resize(8);
    l.groups[7] = {"Sample Install Program"};
    language = language_record(l);
    // The state keeps only a pointer and a size into `language`, so that vector must stay alive
    // and unresized for the whole test.
    state.current_language_record = language.data();
    state.current_language_size = (uint32_t)language.size();
    layout = layout_block();
    // An ASSERT in SetUp stops the test body when registration fails, so no test runs without the
    // class.
    ASSERT_TRUE(register_main_class(state));
  }
  void TearDown() override {
    // Tests that destroy the main window themselves set state.main_window to nullptr, so it is not
    // destroyed twice.
    if (state.main_window) DestroyWindow((HWND)state.main_window);
    pump();
    // Unregistering after the queue is drained lets the next test's SetUp register the class
    // again.
    UnregisterClassA("SetupRunClass", GetModuleHandleA(NULL));
  }
  void use_layout() {
    // set_u32 never resizes `layout`, so this pointer stays valid through later edits; it must be
    // set before create_main_window.
    state.layout = layout.data();
    state.layout_size = (uint32_t)layout.size();
  }
  // The window as painted on screen.
  COLORREF pixel(int x, int y) {
    // GetDC gives the client area, so x and y are client coordinates, and pixels are read as they
    // stand on screen.
    HDC dc = GetDC((HWND)state.main_window);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC((HWND)state.main_window, dc);
    return c;
  }
  void repaint() {
    // The frame sits over the top-left corner; out of the way of the reads.
    ShowWindow((HWND)state.wizard_frame, SW_HIDE);
    // FALSE skips the erase; UpdateWindow then sends WM_PAINT at once, and pump handles whatever
    // painting follows.
    InvalidateRect((HWND)state.main_window, NULL, FALSE);
    UpdateWindow((HWND)state.main_window);
    pump();
  }

  SetupState state;
  // `picture` holds the background picture bytes so the pointer stored in state outlives
  // create_main_window and every repaint.
  Bytes language, layout, picture;
};

TEST_F(MainWindowTest, PlainFormIsCentredAndHoldsTheFrame) {
  set_u32(layout, kLayoutClientWidth, 400);
  set_u32(layout, kLayoutClientHeight, 300);
  use_layout();
  ASSERT_TRUE(create_main_window(state));
  HWND window = (HWND)state.main_window;
  // AdjustWindowRectEx grows {0, 0, 400, 300} by the frame, so `expected` starts negative and w
  // and h are the outer size.
  RECT client, placed, expected = {0, 0, 400, 300};
  GetClientRect(window, &client);
  EXPECT_EQ(400, client.right);
  EXPECT_EQ(300, client.bottom);
  const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  AdjustWindowRectEx(&expected, style, FALSE, 0);
  int w = expected.right - expected.left, h = expected.bottom - expected.top;
  GetWindowRect(window, &placed);
  // The placement adds the negative frame offset to the centred outer size: on a 1024-pixel screen
  // with w = 406 and expected.left = -3, placed.left = 309 - 3 = 306.
  EXPECT_EQ(expected.left + (state.screen_width - w) / 2, placed.left);
  EXPECT_EQ(expected.top + (state.screen_height - h) / 2, placed.top);
  EXPECT_EQ(w, placed.right - placed.left);
  // The mask keeps only caption, system menu, minimise box, pop-up and thick frame, so extra bits
  // such as WS_VISIBLE do not matter, while WS_POPUP or WS_THICKFRAME would fail the test.
  EXPECT_EQ(style, (DWORD)GetWindowLongA(window, GWL_STYLE) & (style | WS_POPUP | WS_THICKFRAME));
  char caption[64];
  GetWindowTextA(window, caption, sizeof caption);
  EXPECT_STREQ("Sample Install Program", caption);
  // Integer halves: a 1023-pixel width gives a centre of 511.
  EXPECT_EQ(state.screen_width / 2, state.screen_centre_x);
  EXPECT_EQ(state.screen_height / 2, state.screen_centre_y);

  // The frame is the child dialog 112 in the client area.
  HWND frame = (HWND)state.wizard_frame;
  ASSERT_TRUE(frame != NULL);
  EXPECT_EQ(window, GetParent(frame));
  EXPECT_TRUE(GetWindowLongA(frame, GWL_STYLE) & WS_CHILD);
  char name[16];
  GetClassNameA(frame, name, sizeof name);
  // "#32770" is the system dialog class, so the frame is a dialog.
  EXPECT_STREQ("#32770", name);
  EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(MainWindowTest, WindowEndsTheMessageLoopAndAnswersTheInstanceQuery) {
  use_layout();
  state.instance_identity = 0x12345678;
  ASSERT_TRUE(create_main_window(state));
  HWND window = (HWND)state.main_window;
  // Only the pair (1, 2) is answered with the instance identity; (1, 3) gets 0.
  EXPECT_EQ(0x12345678, SendMessageA(window, kInstanceQuery, 1, 2));
  EXPECT_EQ(0, SendMessageA(window, kInstanceQuery, 1, 3));

  // Closing from the system menu without a button bar: the page ends with 2.
  DestroyWindow((HWND)state.button_bar);
  state.button_bar = nullptr;
  SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(kPageResultEnd, state.page_result);

  DestroyWindow(window);
  state.main_window = nullptr;
  MSG msg;
  // The filter takes WM_QUIT alone; its wParam is the exit code the destroyed window posted.
  ASSERT_TRUE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(0u, msg.wParam);
}

// With a button bar present, SC_CLOSE is passed on to the bar as a posted WM_COMMAND with wParam
// 2, the same value as IDCANCEL, and the page result is left at 0; PeekMessage finds it in the
// queue, so it was posted, not sent.
TEST_F(MainWindowTest, SystemCloseAsksTheButtonBar) {
  use_layout();
  ASSERT_TRUE(create_main_window(state));
  // A STATIC child stands in as the bar; it is destroyed together with the main window in
  // TearDown.
  HWND bar = CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 10, 10, (HWND)state.main_window, NULL,
                           NULL, NULL);
  state.button_bar = bar;
  SendMessageA((HWND)state.main_window, WM_SYSCOMMAND, SC_CLOSE, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, bar, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(2u, msg.wParam);
  EXPECT_EQ(0, state.page_result);
}

TEST_F(MainWindowTest, FullScreenGradientInDitheredBands) {
  set_u32(layout, kLayoutFlags, kLayoutFullScreen | kLayoutGradient);
  set_u32(layout, kLayoutColour1, 0x000000);
  set_u32(layout, kLayoutColour2, 0xFFFFFF);
  use_layout();
  ASSERT_TRUE(create_main_window(state));
  HWND window = (HWND)state.main_window;
  RECT r;
  GetWindowRect(window, &r);
  EXPECT_EQ(0, r.left);
  EXPECT_EQ(0, r.top);
  EXPECT_EQ(state.screen_width, r.right);
  EXPECT_EQ(state.screen_height, r.bottom);
  EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_POPUP);
  // The frame is the captioned pop-up 113, owned by the main window.
  HWND frame = (HWND)state.wizard_frame;
  EXPECT_EQ(window, GetWindow(frame, GW_OWNER));
  EXPECT_TRUE(GetWindowLongA(frame, GWL_STYLE) & WS_CAPTION);

  for (bool row_by_row : {false, true}) {
    SCOPED_TRACE(row_by_row ? "row by row" : "bands");
    // is_nt4 chooses the painting path: true paints one gradient colour per row, false paints
    // 8-row bands dithered through kDitherTable.
    state.is_nt4 = row_by_row;
    repaint();
    int height = state.screen_height;
    // The rows cover band starts and ends, the middle row, a row inside a band past the centre,
    // and the last rows, where the bottom band may be cut short.
    for (int y : {0, 1, 7, 300, 384, 389, height / 2 + 5, height - 2, height - 1}) {
      for (int x : {400, 403, 406}) {
        uint32_t expected = gradient_colour(0, 0xFFFFFF, y, height);
        if (!row_by_row) {  // the band's pattern: its first stored row is its bottom row
          // For y = 389 and x = 403: band = 384, y % 8 = 5, k = (7 - 5) * 8 + 3 = 19, so the pixel
          // takes the colour of row 384 + kDitherTable[19].
          int band = y - y % 8, k = (7 - y % 8) * 8 + x % 8;
          expected = gradient_colour(0, 0xFFFFFF, band + kDitherTable[k], height);
        }
        EXPECT_EQ(expected, pixel(x, y)) << x << "," << y;
      }
    }
  }
  // Checked only on a 768-row screen, where the exact value of the middle row is known.
  if (state.screen_height == 768) EXPECT_EQ(0x3F3F3Fu, pixel(400, 384));  // 63.75, truncated
}

TEST_F(MainWindowTest, FullScreenPictureAndTitleOverASolidColour) {
  set_u32(layout, kLayoutFlags, kLayoutFullScreen | kLayoutCentreX | kLayoutBottom);
  set_u32(layout, kLayoutColour1, 0x402000);
  use_layout();
  TestPicture p;
  p.width = 64;
  p.height = 32;
  // The fill is written as 0xRRGGBB, so red reads back from GetPixel as the COLORREF 0x0000FF.
  p.fill = 0xFF0000;  // red
  // Fourteen zero bytes, the size of a BITMAPFILEHEADER, come before the packed DIB.
  picture = Bytes(14, 0);
  Bytes dib = packed_dib(p);
  picture.insert(picture.end(), dib.begin(), dib.end());
  state.background_picture = picture.data();
  state.background_picture_size = (uint32_t)picture.size();
  std::string title = "Title";  // no terminator: the block's size bounds it
  state.background_title = (uint8_t*)&title[0];
  state.background_title_size = (uint32_t)title.size();
  // The style block holds the shadow colour at 0, the text colour at 4 and a LOGFONTA at 12; bytes
  // 8 to 11 stay zero.
  Bytes style(kTitleStyleSize, 0);
  set_u32(style, 0, 0x00FF00);  // shadow green
  set_u32(style, 4, 0xFFFFFF);  // text white
  LOGFONTA font = {};
  font.lfHeight = -40;
  font.lfWeight = FW_BOLD;
  // Without antialiasing, every glyph pixel is exactly white or green, so exact colour counts
  // work.
  font.lfQuality = NONANTIALIASED_QUALITY;
  lstrcpyA(font.lfFaceName, "Arial");
  memcpy(&style[12], &font, sizeof font);
  state.title_style = style.data();
  state.title_style_size = (uint32_t)style.size();
  ASSERT_TRUE(create_main_window(state));
  repaint();

  int w = state.screen_width, h = state.screen_height, left = (w - 64) / 2;
  // Centred horizontally and bottom-aligned, the picture fills columns left to left + 63 and rows
  // h - 32 to h - 1; the four reads check its corners and the pixels just outside.
  EXPECT_EQ(0x0000FFu, pixel(left, h - 32));
  EXPECT_EQ(0x0000FFu, pixel(left + 63, h - 1));
  EXPECT_EQ(0x402000u, pixel(left - 1, h - 1));
  EXPECT_EQ(0x402000u, pixel(left, h - 33));
  EXPECT_EQ(0x402000u, pixel(w / 2, h / 2));

  // Shadow 4 pixels right and down of the text, both left-aligned at 10.
  int text = 0, shadow = 0, beside = 0;
  HDC dc = GetDC((HWND)state.main_window);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 200; ++x) {
      COLORREF c = GetPixel(dc, x, y);
      text += c == 0xFFFFFF;
      shadow += c == 0x00FF00;
      // A white pixel left of column 10 or above row 10, or a green one left of 14 or above 14,
      // means the text or its shadow starts too early.
      beside += (c == 0xFFFFFF && (x < 10 || y < 10)) || (c == 0x00FF00 && (x < 14 || y < 14));
    }
  ReleaseDC((HWND)state.main_window, dc);
  EXPECT_GT(text, 50);
  EXPECT_GT(shadow, 20);
  EXPECT_EQ(0, beside);
}

TEST_F(MainWindowTest, PlainFormPaintsNoBackground) {
  set_u32(layout, kLayoutColour1, 0x0000FF);
  use_layout();
  ASSERT_TRUE(create_main_window(state));
  repaint();
  // Colour 1 is set but a plain form leaves its client unfilled with it.
  EXPECT_NE(0x0000FFu, pixel(1, 1));
}

// A 24-bit memory surface with exact colours.
class SurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The negative height makes the DIB top-down, so row 0 is the top, as GetPixel counts.
    BITMAPINFO info = {{sizeof(BITMAPINFOHEADER), 100, -100, 1, 24, BI_RGB}};
    void* bits;
    dc = CreateCompatibleDC(NULL);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    old = SelectObject(dc, bitmap);
    // Grey marks every pixel nothing painted, so a 0x808080 read means untouched.
    fill_solid(dc, 0, 0, 100, 100, 0x808080);
  }
  void TearDown() override {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

TEST_F(SurfaceTest, PictureWithSunkenBorderAndEtchedLines) {
  TestPicture p;
  p.width = 20;
  p.height = 10;
  p.bits = 8;
  p.colours_used = 16;
  p.fill = 0x00C000;  // every table entry green; every pixel index 0
  Bytes dib = packed_dib(p);
  RECT place = {10, 10, 30, 20}, line = {0, 90, 100, 92};
  // The shadow 0x706050 is each channel of 0xE0C0A0 halved (0xE0 to 0x70, 0xC0 to 0x60, 0xA0 to
  // 0x50); the line rectangle is wider than tall, so it is drawn as a horizontal etched pair of
  // rows.
  paint_picture(dc, (const BITMAPINFOHEADER*)dib.data(), &place, &line, 0xE0C0A0, true);
  const COLORREF shadow = 0x706050, white = 0xFFFFFF, green = 0x00C000;
  struct Case {
    int x, y;
    COLORREF expected;
  } cases[] = {
      {15, 15, green}, {28, 11, green}, {11, 18, green},  // inside the border
      {10, 10, shadow}, {28, 10, shadow},                 // top row, width - 1
      {10, 18, shadow},                                   // left column, height - 1
      {10, 19, white},  {29, 19, white},                  // bottom row, full width
      {29, 10, white},                                    // right column, full height
      {9, 9, 0x808080}, {30, 20, 0x808080},               // nothing outside
      {0, 90, shadow},  {99, 90, shadow}, {50, 91, white}, {50, 92, 0x808080},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, GetPixel(dc, c.x, c.y)) << c.x << "," << c.y;

  // Two pixels wide: vertical; system colours for -1.
  RECT vertical = {96, 0, 98, 50};
  // With no picture and no place, only the line is drawn; its first column takes the shadow and
  // its second the highlight.
  paint_picture(dc, NULL, NULL, &vertical, kNoColour, true);
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), GetPixel(dc, 96, 49));
  EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), GetPixel(dc, 97, 0));
  EXPECT_EQ(0x808080u, GetPixel(dc, 96, 50));
}

// The banner of a page: a real window painting itself.
LRESULT CALLBACK banner_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  // The user data is set only after CreateWindowA returns, so paints before that fall to
  // DefWindowProcA.
  SetupState* state = (SetupState*)GetWindowLongPtrA(w, GWLP_USERDATA);
  if (m == WM_PAINT && state) {
    if (w == state->banner) paint_banner(*state, w);
    else if (w == state->side_panel) paint_side_panel(*state, w);
    else paint_button_bar(*state, w);
    return 0;
  }
  if (m == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(w, &r);
    // Erasing fills grey, so any part the painters leave reads 0x808080.
    fill_solid((HDC)wp, 0, 0, r.right, r.bottom, 0x808080);
    return 1;
  }
  return DefWindowProcA(w, m, wp, lp);
}

TEST(FramePainting, BannerSidePanelAndButtonBar) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = banner_proc;
  wc.hInstance = GetModuleHandleA(NULL);
  wc.lpszClassName = "PaintingTestPanel";
  ASSERT_TRUE(RegisterClassA(&wc));

  SetupState state;
  init_setup_state(state);
  Bytes layout = layout_block(1);
  set_u32(layout, kLayoutButtonBarFlags, 1);
  set_u32(layout, kLayoutButtonBarColour, 0x204080);
  uint32_t page = get_u32(&layout[kLayoutPageTable]);
  // The banner part of 0xB20; the side picture not centred.
  set_u32(layout, page + kPageFlags, 0xB00 | kPageSideLine);
  set_u32(layout, page + kPageBannerColour, 0xE0C0A0);
  set_u32(layout, page + kPageBannerPicture, 2);
  set_u32(layout, page + kPageSideColour, kNoColour);
  set_u32(layout, page + kPageSidePicture, 1);
  state.layout = layout.data();
  state.layout_size = (uint32_t)layout.size();
  state.page_records[0] = layout.data() + page;
  state.current_page = 0;
  TestPicture big, banner_picture;
  big.width = 200;
  big.height = 400;
  // As in the main-window test, fills are 0xRRGGBB, so this blue reads back as 0xFF0000 and the
  // red banner picture as 0x0000FF.
  big.fill = 0x0000FF;  // blue
  banner_picture.width = 214;
  banner_picture.height = 60;
  banner_picture.fill = 0xFF0000;  // red
  Bytes pictures = page_pictures_block({packed_dib(big), packed_dib(banner_picture)});
  state.page_pictures = pictures.data();
  state.page_pictures_size = (uint32_t)pictures.size();
  ASSERT_TRUE(page_picture(state, 2) != NULL);
  EXPECT_TRUE(page_picture(state, 3) == NULL);

  auto make = [&](int width, int height) {
    HWND w = CreateWindowA("PaintingTestPanel", "", WS_POPUP | WS_VISIBLE, 100, 100, width, height,
                           NULL, NULL, wc.hInstance, NULL);
    SetWindowLongPtrA(w, GWLP_USERDATA, (LONG_PTR)&state);
    return w;
  };
  HWND banner = make(497, 67), side = make(164, 314), bar = make(300, 40);
  state.banner = banner;
  state.side_panel = side;
  state.button_bar = bar;
  auto read = [](HWND w, int x, int y) {
    // Invalidating with erase, then UpdateWindow, runs WM_ERASEBKGND and WM_PAINT synchronously
    // before the pixel is read.
    InvalidateRect(w, NULL, TRUE);
    UpdateWindow(w);
    HDC dc = GetDC(w);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(w, dc);
    return c;
  };
  // Banner: picture at the right, 3 from the top and the right, etched
  // line along the bottom.
  EXPECT_EQ(0x0000FFu, read(banner, 280, 3));
  EXPECT_EQ(0x0000FFu, read(banner, 493, 62));
  EXPECT_EQ(0x808080u, read(banner, 494, 30));  // the 3-pixel margins
  EXPECT_EQ(0x808080u, read(banner, 279, 30));
  EXPECT_EQ(0x808080u, read(banner, 300, 2));
  EXPECT_EQ(0x808080u, read(banner, 300, 63));
  // The banner is 67 rows high; its etched line takes rows 65 (shadow of 0xE0C0A0) and 66 (white).
  EXPECT_EQ(0x706050u, read(banner, 10, 65));      // line
  EXPECT_EQ(0xFFFFFFu, read(banner, 10, 66));
  // Side panel: the larger picture cut at the panel's edges, line at the right.
  EXPECT_EQ(0xFF0000u, read(side, 0, 0));
  // The 200 by 400 picture is clipped to the 164 by 314 panel; columns 162 and 163 hold the line,
  // in system colours because the side colour is -1.
  EXPECT_EQ(0xFF0000u, read(side, 161, 313));
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), read(side, 162, 100));
  EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), read(side, 163, 100));
  // Button bar: etched line along the top in its own colour.
  EXPECT_EQ(shadow_colour(0x204080), read(bar, 5, 0));
  EXPECT_EQ(0xFFFFFFu, read(bar, 5, 1));
  EXPECT_EQ(0x808080u, read(bar, 5, 2));
  // No page record: the banner keeps only its background.
  state.current_page = 3;
  // Row 65, which held the line above, is left grey.
  EXPECT_EQ(0x808080u, read(banner, 10, 65));

  DestroyWindow(banner);
  DestroyWindow(side);
  DestroyWindow(bar);
  UnregisterClassA("PaintingTestPanel", wc.hInstance);
}

// The window handles and brushes are arbitrary numbers that the test only compares against; no
// real window or brush exists.
TEST(FramePainting, ColourMessages) {
  SetupState state;
  init_setup_state(state);
  Bytes layout = layout_block(1);
  uint32_t page = get_u32(&layout[kLayoutPageTable]);
  state.layout = layout.data();
  state.layout_size = (uint32_t)layout.size();
  state.page_records[0] = layout.data() + page;
  state.current_page = 0;
  set_u32(layout, kLayoutButtonBarColour, kNoColour);
  set_u32(layout, page + kPageColour, 0x111111);
  set_u32(layout, page + kPageTextColour, 0x222222);
  set_u32(layout, page + kPageEditColour, kNoColour);
  set_u32(layout, page + kPageSideColour, 0x333333);
  set_u32(layout, page + kPageBannerColour, kNoColour);
  set_u32(layout, page + kPageBannerTextColour, kNoColour);
  HWND banner = (HWND)0x1001, side = (HWND)0x1002, bar = (HWND)0x1003, page_window = (HWND)0x1004;
  state.banner = banner;
  state.side_panel = side;
  state.button_bar = bar;
  state.page_window = page_window;
  state.banner_brush = (void*)0x2001;
  state.side_panel_brush = (void*)0x2002;
  state.button_bar_brush = (void*)0x2003;
  state.page_brush = (void*)0x2004;
  state.edit_brush = (void*)0x2005;

  HDC dc = CreateCompatibleDC(NULL);
  struct Case {
    HWND window;
    UINT message;
    INT_PTR brush;
    COLORREF text, background;  // as left on the device context
  } cases[] = {
      {banner, WM_CTLCOLORSTATIC, 0, 1, 1},  // both -1: the system's answer
      {side, WM_CTLCOLORDLG, 0x2002, 1, 0x333333},
      {side, WM_CTLCOLOREDIT, 0, 1, 1},      // only pages have edit colours
      {bar, WM_CTLCOLORBTN, 0, 1, 1},
      {page_window, WM_CTLCOLORSTATIC, 0x2004, 0x222222, 0x111111},
      {page_window, WM_CTLCOLORMSGBOX, 0x2004, 0x222222, 0x111111},
      // Edit colour -1: the edit brush's system colour, so that text cells
      // match the brush.
      {page_window, WM_CTLCOLOREDIT, 0x2005, 0x222222, GetSysColor(COLOR_WINDOW)},
      {page_window, WM_CTLCOLORLISTBOX, 0, 1, 1},
      {(HWND)0x1005, WM_CTLCOLORSTATIC, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.brush);
    // Both colours are set to 1 first, so a 1 afterwards shows that the call left the device
    // context alone.
    SetTextColor(dc, 1);
    SetBkColor(dc, 1);
    EXPECT_EQ(c.brush, answer_colour_message(state, c.window, c.message, dc));
    EXPECT_EQ(c.text, GetTextColor(dc));
    EXPECT_EQ(c.background, GetBkColor(dc));
  }
  set_u32(layout, page + kPageBannerTextColour, 0x444444);
  // Banner text 0x444444 with banner colour -1: the banner brush is returned and the background
  // takes the button-face system colour.
  EXPECT_EQ(0x2001, answer_colour_message(state, banner, WM_CTLCOLORSTATIC, dc));
  EXPECT_EQ(0x444444u, GetTextColor(dc));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), GetBkColor(dc));  // the banner brush's colour
  state.current_page = 2;  // no page record
  // Without a page record, even the page window's message gets 0.
  EXPECT_EQ(0, answer_colour_message(state, page_window, WM_CTLCOLORSTATIC, dc));
  DeleteDC(dc);
}

}  // namespace
