/*
 * Paints the wizard frame's banner, side panel and button bar, and answers the colour messages of
 * those windows and the page window, reading flags, picture numbers and colours from the current
 * page record or the layout. paint_panel picks the page's picture from the pictures block, places
 * it with the geometry helpers and passes it to paint_picture. It also passes a two-pixel line
 * rectangle along the panel's bottom or right edge. paint_picture draws the picture, its sunken
 * border and the etched line. Without a current page record, the panels paint nothing and the
 * colour messages get the default handling.
 */
#include "wizard/frame_painting.h"

#include "core/package_format.h"
#include "wizard/frame_geometry.h"
#include "wizard/picture_drawing.h"

// Null both for an index outside the table (such as -1) and for an empty slot, so callers treat
// both as "no page".
static const uint8_t* current_page_record(const SetupState& state) {
  return state.current_page >= 0 && state.current_page < kPageTableUsed
             ? state.page_records[state.current_page]
             : nullptr;
}

const BITMAPINFOHEADER* page_picture(const SetupState& state, int number) {
  // info serves only the bounds check inside find_page_picture; callers read the header's own
  // fields afterwards.
  PictureInfo info;
  return (const BITMAPINFOHEADER*)find_page_picture(state.page_pictures, state.page_pictures_size,
                                                    number, &info);
}

// Rows and columns are drawn on the rectangle's own edge pixels.
void paint_picture(HDC dc, const BITMAPINFOHEADER* picture, const RECT* picture_rect,
                   const RECT* line, COLORREF colour, bool sunken) {
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  // A record colour replaces both system colours: 0x80C0FF gives the shadow 0x40607F (each
  // component halved), and the highlight is white.
  if (colour != kNoColour) {
    shadow = shadow_colour(colour);
    highlight = 0xFFFFFF;
  }
  if (picture) {
    const RECT& r = *picture_rect;
    // A negative biHeight marks a top-down picture; -60 still draws 60 rows.
    int rows = picture->biHeight < 0 ? -picture->biHeight : picture->biHeight;
    HPALETTE old = NULL;
    HPALETTE palette = select_picture_palette(dc, picture, &old);
    draw_picture(dc, picture, r.left, r.top, picture->biWidth, rows);
    release_picture_palette(dc, palette, old);
    // Shadow goes on the top and left edges, highlight on the bottom and right; the shadow strips
    // stop one pixel short, so the highlight takes the far corners.
    if (sunken) {
      int width = r.right - r.left, height = r.bottom - r.top;
      fill_solid(dc, r.left, r.top, width - 1, 1, shadow);
      fill_solid(dc, r.left, r.top, 1, height - 1, shadow);
      fill_solid(dc, r.left, r.bottom - 1, width, 1, highlight);
      fill_solid(dc, r.right - 1, r.top, 1, height, highlight);
    }
  }
  if (line) {
    int width = line->right - line->left, height = line->bottom - line->top;
    // A width of 2 is taken as a vertical line (the side panel's right edge): a shadow column,
    // then a highlight column. Any other width is drawn as a shadow top row and a highlight bottom
    // row.
    if (width == 2) {
      fill_solid(dc, line->left, line->top, 1, height, shadow);
      fill_solid(dc, line->left + 1, line->top, 1, height, highlight);
    } else {
      fill_solid(dc, line->left, line->top, width, 1, shadow);
      fill_solid(dc, line->left, line->bottom - 1, width, 1, highlight);
    }
  }
}

// Banner and side panel: the page's picture, border and line over the
// background that WM_CTLCOLORDLG gave them.
static void paint_panel(SetupState& state, HWND window, bool banner) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (const uint8_t* page = current_page_record(state)) {
    RECT client;
    GetClientRect(window, &client);
    uint32_t flags = get_u32(page + kPageFlags);
    const BITMAPINFOHEADER* picture =
        page_picture(state, (int)get_u32(page + (banner ? kPageBannerPicture : kPageSidePicture)));
    // place stays empty without a picture; paint_picture reads it only when a picture is given.
    RECT place = {}, line = client;
    if (picture) {
      int rows = picture->biHeight < 0 ? -picture->biHeight : picture->biHeight;
      PaintRect r = banner ? banner_picture_rect(flags, client.right, client.bottom,
                                                 picture->biWidth, rows)
                           : side_picture_rect(flags, client.right, client.bottom,
                                               picture->biWidth, rows);
      SetRect(&place, r.left, r.top, r.right, r.bottom);
    }
    // On a banner 100 rows high the line covers rows 98 and 99; on a side panel, the last two
    // columns.
    if (banner) line.top = line.bottom - 2;
    else line.left = line.right - 2;
    bool has_line = flags & (banner ? kPageBannerLine : kPageSideLine);
    paint_picture(dc, picture, &place, has_line ? &line : NULL,
                  get_u32(page + (banner ? kPageBannerColour : kPageSideColour)),
                  flags & (banner ? kPageBannerSunken : kPageSideSunken));
  }
  EndPaint(window, &ps);
}

void paint_banner(SetupState& state, HWND banner) { paint_panel(state, banner, true); }
void paint_side_panel(SetupState& state, HWND side_panel) {
  paint_panel(state, side_panel, false);
}

void paint_button_bar(SetupState& state, HWND button_bar) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(button_bar, &ps);
  // The button bar's line is its top two rows, drawn only when a layout exists and its flag asks
  // for it.
  if (state.layout && (get_u32(state.layout + kLayoutButtonBarFlags) & kButtonBarLine)) {
    RECT line;
    GetClientRect(button_bar, &line);
    line.bottom = 2;
    paint_picture(dc, NULL, NULL, &line, get_u32(state.layout + kLayoutButtonBarColour), false);
  }
  EndPaint(button_bar, &ps);
}

// Each window's text and background colours; -1 leaves one to the system,
// and a window with neither gets the default answer.
INT_PTR answer_colour_message(SetupState& state, HWND window, UINT message, HDC dc) {
  // Edit colour messages are answered only for the page window; other edit controls keep the
  // system colours.
  if (message != WM_CTLCOLORDLG && message != WM_CTLCOLORSTATIC && message != WM_CTLCOLORBTN &&
      message != WM_CTLCOLORMSGBOX && !(message == WM_CTLCOLOREDIT && window == state.page_window))
    return 0;
  const uint8_t* page = current_page_record(state);
  uint32_t text = kNoColour, background;
  int system_colour = COLOR_BTNFACE;  // the brush's colour when the record has none
  void* brush;
  // The button bar is matched before the page check, so it is coloured from the layout even when
  // no page is current.
  if (window == state.button_bar && state.layout) {
    background = get_u32(state.layout + kLayoutButtonBarColour);
    brush = state.button_bar_brush;
  } else if (!page) {
    return 0;
  } else if (window == state.banner) {
    text = get_u32(page + kPageBannerTextColour);
    background = get_u32(page + kPageBannerColour);
    brush = state.banner_brush;
  } else if (window == state.side_panel) {
    background = get_u32(page + kPageSideColour);
    brush = state.side_panel_brush;
  } else if (window == state.page_window) {
    text = get_u32(page + kPageTextColour);
    bool edit = message == WM_CTLCOLOREDIT;
    background = get_u32(page + (edit ? kPageEditColour : kPageColour));
    brush = edit ? state.edit_brush : state.page_brush;
    if (edit) system_colour = COLOR_WINDOW;
  } else {
    return 0;
  }
  // With neither colour set, the brush is not returned and the dialog manager paints as usual.
  if (text == kNoColour && background == kNoColour) return 0;
  if (text != kNoColour) SetTextColor(dc, text);
  // Text cells are filled with the background colour: it must be the
  // brush's, or a text colour alone would paint them white.
  SetBkColor(dc, background != kNoColour ? background : GetSysColor(system_colour));
  return (INT_PTR)brush;
}
