/*
 * Creates and paints the setup's main window, which carries the background and owns the wizard
 * frame dialog. register_main_class must run before create_main_window so that the class exists.
 * The window receives the SetupState pointer as its creation parameter, and main_window_proc
 * stores it on WM_NCCREATE and reads it for every later message. paint_background draws the fill,
 * the picture and the title off-screen and copies the update rectangle to the window. Closing the
 * window goes to the button bar as Cancel, and destroying it ends the message loop.
 */
#include "app/background_window.h"

#include "core/package_format.h"
#include "core/string_table.h"
#include "wizard/frame_geometry.h"
#include "wizard/page_engine.h"
#include "wizard/picture_drawing.h"

static const char kMainClass[] = "SetupRunClass";

// Without a layout every value reads 0: no flags, so a plain window with a solid fill of colour 0.
static uint32_t layout_value(const SetupState& state, uint32_t offset) {
  return state.layout ? get_u32(state.layout + offset) : 0;  // the reader checked the header
}

// The 8-row bands of the gradient, each a pattern brush of its dithered
// row colours: smoother than one colour per row, and far fewer fills.
static void paint_gradient_bands(HDC dc, const RECT& update, int width, int height,
                                 uint32_t top, uint32_t bottom) {
  struct {
    BITMAPINFOHEADER header;
    uint8_t pixels[kDitherTileBytes];
  } tile = {{sizeof(BITMAPINFOHEADER), 8, 8, 1, 24, BI_RGB}, {}};
  for (int y = 0; y < height; y += 8) {
    // Bands that touch the update rectangle are filled across the full width; the final copy takes
    // only the update rectangle.
    if (y + 8 <= update.top || y >= update.bottom) continue;
    uint32_t rows[8];
    for (int i = 0; i < 8; ++i) rows[i] = gradient_colour(top, bottom, y + i, height);
    fill_dither_tile(rows, tile.pixels);
    HBRUSH brush = CreateDIBPatternBrushPt(&tile, DIB_RGB_COLORS);
    RECT band = {0, y, width, y + 8};
    FillRect(dc, &band, brush);
    DeleteObject(brush);
  }
}

// Palette displays and NT 4 get one fill per run of rows of equal colour.
static void paint_gradient_rows(HDC dc, const RECT& update, int height, uint32_t top,
                                uint32_t bottom) {
  // A run ends at the first row whose colour differs, so each run of equal rows takes one fill.
  for (int y = update.top; y < update.bottom;) {
    uint32_t colour = gradient_colour(top, bottom, y, height);
    int end = y + 1;
    while (end < update.bottom && gradient_colour(top, bottom, end, height) == colour) ++end;
    fill_solid(dc, update.left, y, update.right - update.left, end - y, colour);
    y = end;
  }
}

static void paint_background_picture(HDC dc, const BITMAPINFOHEADER* picture, uint32_t flags,
                                     int width, int height) {
  // A negative biHeight marks a top-down DIB; its absolute value is the height.
  int w = picture->biWidth, h = picture->biHeight < 0 ? -picture->biHeight : picture->biHeight;
  if (flags & kLayoutTile) {
    // Tiles repeat from the top-left corner in steps of the picture's own size.
    for (int y = 0; y < height; y += h)
      for (int x = 0; x < width; x += w) draw_picture(dc, picture, x, y, w, h);
  } else if (flags & kLayoutStretch) {
    int old_mode = 0;
    // Halftone stretching is set only when the size really changes; setting it calls for resetting
    // the brush origin, and old_mode being nonzero restores the previous mode.
    if (w != width || h != height) {
      old_mode = SetStretchBltMode(dc, HALFTONE);
      SetBrushOrgEx(dc, 0, 0, NULL);
    }
    draw_picture(dc, picture, 0, 0, width, height);
    if (old_mode) SetStretchBltMode(dc, old_mode);
  } else {
    int x, y;
    place_background_picture(flags, width, height, w, h, &x, &y);
    draw_picture(dc, picture, x, y, w, h);
  }
}

// The title is drawn over the shadow, in rectangles of the screen's size.
static void paint_title(HDC dc, const SetupState& state) {
  const char* text = (const char*)state.background_title;
  int length = 0;
  while ((uint32_t)length < state.background_title_size && text[length]) ++length;
  const uint8_t* style = state.title_style;
  // Nothing is drawn without text or without a full style block.
  if (!length || !style || state.title_style_size < kTitleStyleSize) return;
  LOGFONTA logfont;
  memcpy(&logfont, style + kTitleFont, sizeof logfont);
  // The face name is terminated in case the style bytes lack a zero.
  logfont.lfFaceName[LF_FACESIZE - 1] = 0;
  HFONT font = CreateFontIndirectA(&logfont);
  HGDIOBJ old_font = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  UINT format = DT_NOPREFIX | DT_NOCLIP | (get_u32(style + kTitleAlignment) ? DT_RIGHT : DT_LEFT);
  // The shadow is inset by 14 and the text by 10, so a left-aligned shadow lies 4 pixels right and
  // below. Right-aligned, both share the right edge, so the shadow is only 4 pixels lower.
  RECT r = {14, 14, state.screen_width - 14, state.screen_height - 14};
  SetTextColor(dc, get_u32(style + kTitleShadowColour));
  DrawTextA(dc, text, length, &r, format);
  r.left = r.top = 10;
  SetTextColor(dc, get_u32(style + kTitleTextColour));
  DrawTextA(dc, text, length, &r, format);
  SelectObject(dc, old_font);
  DeleteObject(font);
}

void paint_background(HWND window, const SetupState& state) {
  RECT client;
  GetClientRect(window, &client);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  const RECT& update = ps.rcPaint;
  uint32_t flags = layout_value(state, kLayoutFlags);
  PictureInfo info;
  const BITMAPINFOHEADER* picture = NULL;
  // The picture is used only when it is longer than a file header and the DIB after that header
  // passes check_packed_dib.
  if (state.background_picture && state.background_picture_size > kBitmapFileHeaderSize &&
      check_packed_dib(state.background_picture + kBitmapFileHeaderSize,
                       state.background_picture_size - kBitmapFileHeaderSize, &info))
    picture = (const BITMAPINFOHEADER*)(state.background_picture + kBitmapFileHeaderSize);
  HPALETTE old_palette = NULL;
  HPALETTE palette = select_picture_palette(dc, picture, &old_palette);

  // Off-screen, so the layers do not flicker; straight onto the window
  // when there is no memory for it.
  HDC target = dc;
  HDC memory = CreateCompatibleDC(dc);
  // The bitmap covers the whole client area, so update coordinates mean the same on both DCs.
  HBITMAP bitmap = memory ? CreateCompatibleBitmap(dc, client.right, client.bottom) : NULL;
  HGDIOBJ old_bitmap = NULL;
  if (bitmap) {
    old_bitmap = SelectObject(memory, bitmap);
    target = memory;
    if (palette) {
      // The memory DC gets the same palette, so its colours map as they do on the window.
      SelectPalette(memory, palette, FALSE);
      RealizePalette(memory);
    }
  }

  uint32_t colour1 = layout_value(state, kLayoutColour1);
  uint32_t colour2 = layout_value(state, kLayoutColour2);
  // The solid fill and the row gradient cover only the update rectangle; bands fill the rows they
  // touch across the whole width.
  if (!(flags & kLayoutGradient))
    fill_solid(target, update.left, update.top, update.right - update.left,
               update.bottom - update.top, colour1);
  else if (few_colours(dc) || state.is_nt4)
    paint_gradient_rows(target, update, client.bottom, colour1, colour2);
  else
    paint_gradient_bands(target, update, client.right, client.bottom, colour1, colour2);
  // Picture and title are drawn over the whole client area, whatever the update rectangle.
  if (picture) paint_background_picture(target, picture, flags, client.right, client.bottom);
  paint_title(target, state);

  if (bitmap) {
    BitBlt(dc, update.left, update.top, update.right - update.left, update.bottom - update.top,
           memory, update.left, update.top, SRCCOPY);
    SelectObject(memory, old_bitmap);
    DeleteObject(bitmap);
  }
  if (memory) DeleteDC(memory);  // also lets go of the palette
  release_picture_palette(dc, palette, old_palette);
  EndPaint(window, &ps);
}

static LRESULT on_system_command(SetupState& state, HWND window, WPARAM wparam, LPARAM lparam) {
  // The low four bits of a system command are used by the system, so they are masked before the
  // compare.
  switch (wparam & 0xFFF0) {
    case SC_MAXIMIZE:
    case SC_RESTORE:
      // Maximise and restore also show the frame normally, then fall through to the default
      // handling.
      if (state.wizard_frame) ShowWindow((HWND)state.wizard_frame, SW_SHOWNORMAL);
      break;
    case SC_CLOSE:  // as if Cancel was pressed: the button bar asks
      if (state.button_bar) PostMessageA((HWND)state.button_bar, WM_COMMAND, IDCANCEL, 0);
      else state.page_result = kPageResultEnd;
      // Returning 0 keeps the default handling from destroying the window; without a button bar
      // the page loop is told to end.
      return 0;
  }
  return DefWindowProcA(window, WM_SYSCOMMAND, wparam, lparam);
}

static LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The pointer is null until WM_NCCREATE stores it, and messages before that get only default
  // handling.
  SetupState* state = (SetupState*)GetWindowLongPtrA(window, GWLP_USERDATA);
  if (message == WM_NCCREATE) {
    state = (SetupState*)((CREATESTRUCTA*)lparam)->lpCreateParams;
    SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)state);
  }
  if (!state) return DefWindowProcA(window, message, wparam, lparam);
  switch (message) {
    case WM_PAINT:
      // The plain form and a minimised window get default painting; only the full-screen form
      // paints the background.
      if (!(layout_value(*state, kLayoutFlags) & kLayoutFullScreen) || IsIconic(window)) break;
      paint_background(window, *state);
      // The frame's non-client area is redrawn after the background has been painted.
      if (state->wizard_frame) RedrawWindow((HWND)state->wizard_frame, NULL, NULL, RDW_FRAME);
      return 0;
    case WM_NCACTIVATE:  // the frame's caption follows this window's activation
      if (state->wizard_frame) PostMessageA((HWND)state->wizard_frame, WM_NCACTIVATE, wparam, 0);
      break;
    case WM_SYSCOMMAND:
      return on_system_command(*state, window, wparam, lparam);
    case kInstanceQuery:
      // instance_identity is answered only for this exact pair of parameters; any other pair gets
      // the default result.
      if (wparam == 1 && lparam == 2) return (LRESULT)state->instance_identity;
      break;
    case WM_NCDESTROY:
      // Any destruction of this window posts WM_QUIT, even the one in create_main_window's failure
      // path.
      PostQuitMessage(0);
      break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

bool register_main_class(SetupState&) {
  WNDCLASSA wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = main_window_proc;
  wc.hInstance = GetModuleHandleA(NULL);
  wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(800));
  wc.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
  // With a null brush, erasing leaves the client area untouched; in the full-screen form WM_PAINT
  // covers it.
  wc.hbrBackground = (HBRUSH)GetStockObject(NULL_BRUSH);
  wc.lpszClassName = kMainClass;
  return RegisterClassA(&wc) != 0;
}

// Full-screen form (kLayoutFullScreen): the background covers the screen and
// the frame is a captioned pop-up over it. Plain form: a captioned window
// whose client area has the wizard's size, centred, filled by the frame.
bool create_main_window(SetupState& state) {
  uint32_t flags = layout_value(state, kLayoutFlags);
  bool full_screen = (flags & kLayoutFullScreen) != 0;
  DWORD style;
  int x = 0, y = 0, width = state.screen_width, height = state.screen_height;
  if (full_screen) {
    // The captioned flag picks an overlapped window, otherwise a pop-up; children are clipped so
    // the background paint skips the frame.
    style = (flags & kLayoutCaptioned ? WS_OVERLAPPEDWINDOW : WS_POPUP) | WS_CLIPCHILDREN;
    if (flags & kLayoutMaximised) style |= WS_MAXIMIZE;
  } else {
    style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT r = {0, 0, (int)layout_value(state, kLayoutClientWidth),
              (int)layout_value(state, kLayoutClientHeight)};
    // The window size comes from the layout's client size. The adjusted rectangle's left and top
    // are negative, and they are added to the centred origin so that the client area, not the
    // outer frame, is centred.
    AdjustWindowRectEx(&r, style, FALSE, 0);
    width = r.right - r.left;
    height = r.bottom - r.top;
    x = r.left + centred_origin(state.screen_width, width);
    y = r.top + centred_origin(state.screen_height, height);
  }
  // &state becomes the creation parameter that main_window_proc stores on WM_NCCREATE.
  HWND window = CreateWindowExA(0, kMainClass, string_at(state, kGroupMessages, kMsgTitle), style,
                                x, y, width, height, NULL, NULL, GetModuleHandleA(NULL), &state);
  if (!window) return false;
  state.main_window = window;
  state.screen_centre_x = state.screen_width / 2;
  state.screen_centre_y = state.screen_height / 2;

  // The full-screen form uses the pop-up frame template and the plain form the child template,
  // both owned by this window.
  HWND frame = CreateDialogParamA(
      GetModuleHandleA(NULL), MAKEINTRESOURCEA(full_screen ? kTemplatePopupFrame : kTemplateChild),
      window, frame_proc, (LPARAM)&state);
  if (!frame) {
    // Destroying the window here also posts WM_QUIT through WM_NCDESTROY.
    DestroyWindow(window);
    state.main_window = nullptr;
    return false;
  }
  state.wizard_frame = frame;
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  ShowWindow(frame, SW_SHOW);  // the pop-up template is not visible by itself
  return true;
}
