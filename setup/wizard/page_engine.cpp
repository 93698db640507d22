// Window tree of the wizard:
//
//   main window
//     frame (frame_proc; child of the main window, or a captioned pop-up)
//       side panel, banner (template 132, panel_proc)
//       page (template 112, the page's procedure over page_proc)
//       button bar (template 112, button_bar_proc): Back 1045, Next 1, Cancel 2
//
// Every window keeps &state in its user data. The button bar owns the
// buttons; the frame passes keyboard commands (Enter, Escape) and its close
// box on to it, and it offers each command to the page before acting.
#include "wizard/page_engine.h"

#include <commctrl.h>
#include <richedit.h>
#include <string.h>

#include "actions/install_run.h"
#include "core/error_codes.h"
#include "core/package_format.h"
#include "core/string_table.h"
#include "wizard/frame_painting.h"
#include "wizard/markup.h"
#include "wizard/pages.h"

// Declared ahead because create_frame_children and button_bar_proc refer to these before their
// definitions further down.
static INT_PTR CALLBACK panel_proc(HWND panel, UINT message, WPARAM wparam, LPARAM lparam);
static INT_PTR CALLBACK button_bar_proc(HWND bar, UINT message, WPARAM wparam, LPARAM lparam);
static void set_standard_captions(SetupState& state);

namespace {

// Expands to the GCC/Clang attribute that keeps a function from being inlined into its callers.
#define NOINLINE __attribute__((noinline))

const int kFormatted = 1025;  // wsprintfA writes at most 1024 characters and the NUL
// Back, Next and Cancel: bits 0, 1 and 2 of button_mask.
const uint16_t kButtonIds[3] = {kControlBack, kControlNext, kControlCancel};

// The module handle of the running executable, so the dialog templates 112 and 132 are looked up
// in its own resources.
HINSTANCE instance() { return GetModuleHandleA(NULL); }

// Kept out of line: the layout's fields are read in many places.
NOINLINE int32_t layout_int(const SetupState& state, uint32_t offset) {
  // Reads the 32-bit field at a byte offset of the layout block and returns it as signed, so sizes
  // such as the client width can be used directly in int arithmetic.
  return (int32_t)get_u32(state.layout + offset);
}
uint32_t record_u32(const uint8_t* record, uint32_t offset) { return get_u32(record + offset); }

NOINLINE const uint8_t* current_record(const SetupState& state) {
  // Null whenever current_page is outside the page table, as with the -1 that run_wizard leaves
  // between runs, or when no layout is loaded.
  int p = state.current_page;
  return state.layout && p >= 0 && p < kPageTableUsed ? state.page_records[p] : nullptr;
}

// `count` control records at `offset` from `base` (a place in the layout);
// null when they do not lie within the layout.
NOINLINE const uint8_t* control_list(const SetupState& state, const uint8_t* base,
                                     uint32_t offset, uint32_t count) {
  // Precondition: base lies inside the layout, so this difference is at most layout_size.
  uint32_t at = (uint32_t)(base - state.layout);
  // Offset zero means no list. The test is written as a subtraction so that at + offset cannot
  // wrap around.
  if (!offset || offset > state.layout_size - at) return nullptr;
  at += offset;
  // Dividing the remaining room avoids the overflow that count * kControlRecordSize could cause.
  // Example: layout_size 1000, at 900 leaves 100 bytes, and 100 / 32 = 3, so a count of 4 is
  // rejected.
  if (count > (state.layout_size - at) / kControlRecordSize) return nullptr;
  return state.layout + at;
}

uint32_t language_flags2(const SetupState& state) {
  const uint8_t* record = state.current_language_record;
  // Without a language record no flag is set.
  return record ? get_u32(record + kLangFlags2) : 0;
}

// Entry `index` of the page sequence, kSequenceEnd past its end.
NOINLINE int sequence_entry(const SetupState& state, int index) {
  const uint8_t* record = state.current_language_record;
  // The sequence is one byte per entry in the language record; both negative and too-large indexes
  // read as its end.
  if (!record || index < 0 || index >= (int)kPageSequenceSize) return kSequenceEnd;
  return record[kLangPageSequence + index];
}

NOINLINE HBRUSH solid_brush(uint32_t colour, int system_colour) {
  // kNoColour selects the system colour, so layouts can leave colours at the default.
  return CreateSolidBrush(colour == kNoColour ? GetSysColor(system_colour) : colour);
}
// Nulls the handle after deleting it, so the per-page rebuild in dress_frame and the later
// WM_NCDESTROY never delete the same brush or font twice.
NOINLINE void delete_object(void*& object) {
  if (object) DeleteObject((HGDIOBJ)object);
  object = nullptr;
}

NOINLINE void place(void* window, int x, int y, int width, int height, UINT flags) {
  // Z-order and activation are never changed; callers add flags such as SWP_SHOWWINDOW.
  SetWindowPos((HWND)window, NULL, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | flags);
}

SetupState* attach_state(HWND window, LPARAM lparam) {
  // Called only for WM_INITDIALOG. Until then window_state returns null and every procedure
  // returns FALSE.
  SetWindowLongPtrA(window, GWLP_USERDATA, lparam);
  return (SetupState*)lparam;
}

INT_PTR colour_answer(SetupState& state, HWND window, UINT message, WPARAM wparam) {
  return answer_colour_message(state, window, message, (HDC)wparam);
}
bool is_colour_message(UINT message) {
  // The range covers all seven WM_CTLCOLOR* messages, from message boxes through static controls.
  return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

// Frame position: the pop-up form is centred on the screen centre and kept
// inside the full-screen main window; the plain form fills the main
// window's client area.
void position_frame(SetupState& state, HWND frame) {
  int width = layout_int(state, kLayoutClientWidth), height = layout_int(state, kLayoutClientHeight);
  // kLayoutFullScreen selects the captioned pop-up form. Otherwise the frame is a child window
  // placed at the origin.
  if (!(get_u32(state.layout + kLayoutFlags) & kLayoutFullScreen)) {
    place(frame, 0, 0, width, height, 0);
    return;
  }
  RECT r = {0, 0, width, height};
  // Grows the client size to the outer size, so the caption and modal border are added to the
  // layout's client area.
  AdjustWindowRectEx(&r, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, FALSE,
                     WS_EX_DLGMODALFRAME);
  width = r.right - r.left;
  height = r.bottom - r.top;
  int cx = state.screen_centre_x, cy = state.screen_centre_y;
  // A centre of (0, 0) means none was given, so the screen's middle is used.
  if (!cx && !cy) {
    cx = state.screen_width / 2;
    cy = state.screen_height / 2;
  }
  RECT limit = {0, 0, state.screen_width, state.screen_height};
  // Only the main window rectangle's width and height bound the frame; its origin is not added.
  if (state.main_window) GetWindowRect((HWND)state.main_window, &limit);
  int x = cx - width / 2, y = cy - height / 2;
  int max_x = limit.right - limit.left - width, max_y = limit.bottom - limit.top - height;
  // Clamps right and bottom first, then left and top at 0. Example: screen 1024 wide, frame 700
  // and centre 900 give x = 550, which is clamped to 324; a frame wider than the limit ends at x =
  // 0.
  if (x > max_x) x = max_x;
  if (y > max_y) y = max_y;
  place(frame, x < 0 ? 0 : x, y < 0 ? 0 : y, width, height, 0);
}

void create_frame_children(SetupState& state, HWND frame) {
  LOGFONTA font;
  memcpy(&font, state.layout + kLayoutFont, kLogFontSize);
  // Forces a terminating NUL in the face name copied from the package before the font is created.
  font.lfFaceName[LF_FACESIZE - 1] = 0;
  state.layout_font = CreateFontIndirectA(&font);
  // The side panel and banner share a template and procedure; panel_proc tells them apart only by
  // comparing handles stored here. The button bar stores its own handle during its WM_INITDIALOG.
  state.side_panel = CreateDialogParamA(instance(), MAKEINTRESOURCEA(kTemplateHiddenChild), frame,
                                        panel_proc, (LPARAM)&state);
  state.banner = CreateDialogParamA(instance(), MAKEINTRESOURCEA(kTemplateHiddenChild), frame,
                                    panel_proc, (LPARAM)&state);
  CreateDialogParamA(instance(), MAKEINTRESOURCEA(kTemplateChild), frame, button_bar_proc,
                     (LPARAM)&state);
  // Posted so that the frame's caption is drawn as active.
  PostMessageA(frame, WM_NCACTIVATE, TRUE, 0);
}

}  // namespace

SetupState* window_state(HWND window) {
  return (SetupState*)GetWindowLongPtrA(window, GWLP_USERDATA);
}

INT_PTR set_message_result(HWND dialog) {
  SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
  return TRUE;
}

INT_PTR CALLBACK frame_proc(HWND frame, UINT message, WPARAM wparam, LPARAM lparam) {
  SetupState* state = message == WM_INITDIALOG ? attach_state(frame, lparam) : window_state(frame);
  if (!state) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      // Stored first, because run_page refuses to show pages without a frame.
      state->wizard_frame = frame;
      if (state->layout) {
        position_frame(*state, frame);
        create_frame_children(*state, frame);
      }
      return FALSE;
    case WM_COMMAND:
      // Enter and Escape arrive here as Next and Cancel.
      if (state->button_bar) PostMessageA((HWND)state->button_bar, WM_COMMAND, wparam, lparam);
      return TRUE;
    case WM_SYSCOMMAND:
      // The low four bits of the system command are reserved by the system, hence the mask.
      // Minimizing acts on the main window instead of the frame.
      if ((wparam & 0xFFF0) == SC_MINIMIZE && state->main_window) {
        ShowWindow((HWND)state->main_window, SW_MINIMIZE);
        return TRUE;
      }
      if ((wparam & 0xFFF0) == SC_CLOSE) {
        // The close box goes the same way as the Cancel button, including the exit confirmation.
        // Without a bar, the page loop simply ends.
        if (state->button_bar) PostMessageA((HWND)state->button_bar, WM_COMMAND, kControlCancel, 0);
        else state->page_result = kPageResultEnd;
        return TRUE;
      }
      return FALSE;
    case WM_NCDESTROY:
      delete_object(state->layout_font);
      // Cleared only when this is the recorded frame, so a newer frame's handle is kept.
      if (state->wizard_frame == frame) state->wizard_frame = nullptr;
      return FALSE;
  }
  return handle_notify(*state, frame, message, wparam, lparam);
}

// Banner and side panel: hidden until a page record asks for them.
static INT_PTR CALLBACK panel_proc(HWND panel, UINT message, WPARAM wparam, LPARAM lparam) {
  SetupState* state = message == WM_INITDIALOG ? attach_state(panel, lparam) : window_state(panel);
  if (!state) return FALSE;
  // During the banner's own WM_INITDIALOG, state->banner is not yet assigned, so it is handled as
  // the side panel; that step only hides the window.
  bool banner = panel == state->banner;
  switch (message) {
    case WM_INITDIALOG:
      ShowWindow(panel, SW_HIDE);
      return FALSE;
    case WM_PAINT:
      if (banner) paint_banner(*state, panel);
      else paint_side_panel(*state, panel);
      return TRUE;
    case WM_NCDESTROY:
      if (banner) {
        delete_object(state->banner_brush);
        state->banner = nullptr;
      } else if (panel == state->side_panel) {
        delete_object(state->side_panel_brush);
        state->side_panel = nullptr;
      }
      return FALSE;
  }
  if (is_colour_message(message)) return colour_answer(*state, panel, message, wparam);
  return handle_notify(*state, panel, message, wparam, lparam);
}

// Acts on a button: Next and Back only while enabled (Enter reaches the
// frame as Next even when the button is disabled, as on the licence page
// before agreeing); Cancel also when disabled, as the close box sends it.
static void on_button(SetupState& state, int id) {
  HWND button = GetDlgItem((HWND)state.button_bar, id);
  if (id == kControlNext || id == kControlBack) {
    // A missing button does not block the result. Disabled buttons ignore Enter, because it
    // arrives through the frame as Next.
    if (!button || IsWindowEnabled(button)) state.page_result = id;
  } else if (id == kControlCancel) {
    // kCancelAtOnce ends without asking and without marking the run as cancelled.
    if (state.button_mask & kCancelAtOnce) {
      state.page_result = kPageResultEnd;
    } else if (!state.cancel_locked && confirm(state, kMsgConfirmExit, kErrCancelled)) {
      state.page_result = kPageResultEnd;
      state.cancelled = true;
    }
  }
}

static INT_PTR CALLBACK button_bar_proc(HWND bar, UINT message, WPARAM wparam, LPARAM lparam) {
  SetupState* state = message == WM_INITDIALOG ? attach_state(bar, lparam) : window_state(bar);
  if (!state) return FALSE;
  switch (message) {
    case WM_INITDIALOG: {
      const uint8_t* layout = state->layout;
      uint32_t colour = get_u32(layout + kLayoutButtonBarColour);
      int height = layout_int(*state, kLayoutButtonBarHeight);
      uint32_t count = get_u32(layout + kLayoutButtonBarCount);
      // Stored before the controls and captions are created, since set_standard_captions looks the
      // buttons up through state->button_bar.
      state->button_bar = bar;
      state->button_bar_brush = solid_brush(colour, COLOR_BTNFACE);
      const uint8_t* controls =
          control_list(*state, layout, get_u32(layout + kLayoutButtonBarControls), count);
      if (controls) create_controls(*state, bar, (int)count, controls, colour, kNoColour);
      state->next_button = GetDlgItem(bar, kControlNext);
      state->cancel_button = GetDlgItem(bar, kControlCancel);
      set_standard_captions(*state);
      // Docked at the bottom of the client area. Example: client height 400 and bar height 46 give
      // y = 354.
      place(bar, 0, layout_int(*state, kLayoutClientHeight) - height,
            layout_int(*state, kLayoutClientWidth), height, 0);
      return FALSE;
    }
    case WM_PAINT:
      paint_button_bar(*state, bar);
      return TRUE;
    case WM_COMMAND:
      // SendMessageA to a dialog returns its DWLP_MSGRESULT value, which is why pages call
      // set_message_result to claim a command.
      if (state->page_window &&
          SendMessageA((HWND)state->page_window, WM_COMMAND, wparam, lparam))
        return TRUE;
      // BN_CLICKED is zero, so the frame's forwarded Enter, Escape and close-box commands also
      // count as clicks.
      if (HIWORD(wparam) == BN_CLICKED) on_button(*state, LOWORD(wparam));
      return TRUE;
    case WM_NCDESTROY:
      delete_object(state->button_bar_brush);
      state->button_bar = state->next_button = state->cancel_button = nullptr;
      return FALSE;
  }
  if (is_colour_message(message)) return colour_answer(*state, bar, message, wparam);
  return handle_notify(*state, bar, message, wparam, lparam);
}

void create_controls(SetupState& state, HWND parent, int count, const uint8_t* records,
                     uint32_t background, uint32_t edit_colour) {
  // Size used for records whose right edge is kControlFill. Example: client 500x400 with bar
  // height 46 gives 484x344.
  int fill_width = layout_int(state, kLayoutClientWidth) - 16;
  int fill_height = layout_int(state, kLayoutClientHeight) -
                    layout_int(state, kLayoutButtonBarHeight) - 10;
  for (int i = 0; i < count; ++i) {
    const uint8_t* r = records + i * kControlRecordSize;
    const char* window_class;
    switch (get_u16(r + kControlKind)) {
      case kControlStatic: window_class = "STATIC"; break;
      case kControlEdit: window_class = "EDIT"; break;
      case kControlButton: case kControlCheckbox: case kControlRadio: case kControlGroup:
        window_class = "BUTTON";
        break;
      case kControlProgress: window_class = PROGRESS_CLASSA; break;
      case kControlRichText:
        window_class = state.rich_edit_2 ? "RichEdit20A" : "RICHEDIT";
        break;
      // Unknown control kinds are skipped without creating anything.
      default: continue;
    }
    int left = (int)record_u32(r, kControlLeft), top = (int)record_u32(r, kControlTop);
    int right = (int)record_u32(r, kControlRight), bottom = (int)record_u32(r, kControlBottom);
    int width = right - left, height = bottom - top;
    // When the right edge is kControlFill, the stored bottom is ignored as well.
    if (right == kControlFill) {
      width = fill_width;
      height = fill_height;
    }
    HWND control = CreateWindowExA(record_u32(r, kControlExStyle), window_class, "",
                                   record_u32(r, kControlStyle), left, top, width, height, parent,
                                   (HMENU)(UINT_PTR)get_u16(r + kControlId), instance(), NULL);
    if (!control) continue;
    if (state.layout_font) SendMessageA(control, WM_SETFONT, (WPARAM)state.layout_font, FALSE);
    // Only the two rich edit class names begin with 'R', so everything after this applies to rich
    // text controls alone.
    if (window_class[0] != 'R') continue;

    bool text_box = record_u32(r, kControlFlags) & kControlEditColour;
    subclass_rich_text(control);
    // Ordinary rich text blends into its parent's background. Text boxes take the page's edit
    // colour, or keep the control's default when none is given.
    if (!text_box)
      SendMessageA(control, EM_SETBKGNDCOLOR, 0,
                   background == kNoColour ? GetSysColor(COLOR_BTNFACE) : background);
    else if (edit_colour != kNoColour)
      SendMessageA(control, EM_SETBKGNDCOLOR, 0, edit_colour);
    LPARAM events = 0;
    // Link notifications and automatic URL detection need the version 2 rich edit class.
    if (state.rich_edit_2) {
      SendMessageA(control, EM_AUTOURLDETECT, TRUE, 0);
      events = ENM_LINK;
    }
    // Only text that is not a text box reports selection changes.
    if (!text_box) events |= ENM_SELCHANGE;
    SendMessageA(control, EM_SETEVENTMASK, 0, events);
  }
}

void destroy_controls(HWND window) {
  while (HWND child = GetWindow(window, GW_CHILD)) DestroyWindow(child);
}

INT_PTR CALLBACK page_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  SetupState* state = message == WM_INITDIALOG ? attach_state(page, lparam) : window_state(page);
  if (!state) return FALSE;
  const uint8_t* record = current_record(*state);
  switch (message) {
    case WM_INITDIALOG: {
      // Without a page record, the page gets no controls, brushes or placement.
      if (!record) return FALSE;
      uint32_t colour = record_u32(record, kPageColour);
      uint32_t edit_colour = record_u32(record, kPageEditColour);
      state->page_brush = solid_brush(colour, COLOR_BTNFACE);
      state->edit_brush = solid_brush(edit_colour, COLOR_WINDOW);
      uint32_t count = get_u16(record + kPageControlCount);
      const uint8_t* controls = control_list(*state, record, record_u32(record, kPageControls), count);
      if (controls) create_controls(*state, page, (int)count, controls, colour, edit_colour);
      // Set after the controls exist, so commands forwarded by the button bar reach a complete
      // page.
      state->page_window = page;
      // Sizes from the package: unsigned arithmetic, so that hostile values
      // wrap instead of overflowing.
      uint32_t side = record_u32(record, kPageSideWidth);
      uint32_t banner = record_u32(record, kPageBannerHeight);
      // Fills the area right of the side panel and below the banner. Example: client 500x400, bar
      // 46, side 164, banner 0 give (164, 0) at 336x354.
      place(page, (int)side, (int)banner, (int)(layout_int(*state, kLayoutClientWidth) - side),
            (int)(layout_int(*state, kLayoutClientHeight) -
                  layout_int(*state, kLayoutButtonBarHeight) - banner),
            0);
      return FALSE;
    }
    case WM_NCDESTROY:
      delete_object(state->page_brush);
      delete_object(state->edit_brush);
      // Cleared only when this is the current page, so a newer page's handle is kept.
      if (state->page_window == page) state->page_window = nullptr;
      return FALSE;
  }
  if (is_colour_message(message)) return colour_answer(*state, page, message, wparam);
  return handle_notify(*state, page, message, wparam, lparam);
}

void set_buttons(SetupState& state, uint32_t mask) {
  state.button_mask = mask;
  for (int i = 0; i < 3; ++i)
    EnableWindow(GetDlgItem((HWND)state.button_bar, kButtonIds[i]), (mask >> i) & 1);
}

// Back, Next and Cancel: captions (8, 0) to (8, 2).
static void set_standard_captions(SetupState& state) {
  // 1 << i gives kButtonBack, kButtonNext and kButtonCancel in turn.
  for (int i = 0; i < 3; ++i) set_button_caption(state, 1 << i, kCaptionBack + i);
}

void set_button_caption(SetupState& state, int button, int index) {
  // Combined masks such as kButtonsAll match no single button and change nothing.
  int bit = button == kButtonBack     ? 0
            : button == kButtonNext   ? 1
            : button == kButtonCancel ? 2
                                      : -1;
  if (bit >= 0)
    set_markup_text(state, GetDlgItem((HWND)state.button_bar, kButtonIds[bit]),
                    string_at(state, kGroupCaptions, index));
}

void init_page(SetupState& state, HWND page, uint32_t mask) {
  int p = state.current_page;
  state.page_window = page;

  const char* installer_title = string_at(state, kGroupMessages, kMsgTitle);
  const char* title = string_at(state, p, kEntryTitle);
  // The main window always falls back to the installer title, so an earlier page's title does not
  // linger.
  SetWindowTextA((HWND)state.main_window, installer_title);
  if (*title) {
    bool title_in_caption = language_flags2(state) & kLangTitleInCaption;
    if (get_u32(state.layout + kLayoutFlags) & kLayoutFullScreen) {
      SetWindowTextA((HWND)state.wizard_frame, title_in_caption ? title : installer_title);
    } else if (title_in_caption) {
      char caption[kFormatted];
      // wsprintfA stops at 1024 characters, which kFormatted holds along with the NUL.
      wsprintfA(caption, "%s - %s", installer_title, title);
      SetWindowTextA((HWND)state.main_window, caption);
    }
  }
  // Page texts 1 to 4 go to the controls kControlText to kControlText + 3.
  for (int i = 0; i < 4; ++i)
    set_markup_text(state, GetDlgItem(page, kControlText + i),
                    string_at(state, p, kEntryText1 + i));
  set_standard_captions(state);

  // A page shown on its own cancels without confirmation.
  if (state.forced_page != kNoForcedPage) mask |= kCancelAtOnce;
  // Back is never enabled on the first page of the sequence. Example: kButtonsAll at index 0
  // becomes Next and Cancel, 0x6.
  if (state.sequence_index == 0) mask &= ~(uint32_t)kButtonBack;
  set_buttons(state, mask);
}

// The banner and side panel of the page record: rebuilt for every page.
static void dress_frame(SetupState& state, const uint8_t* record) {
  int width = layout_int(state, kLayoutClientWidth);
  int height = layout_int(state, kLayoutClientHeight) - layout_int(state, kLayoutButtonBarHeight);
  uint32_t side = record_u32(record, kPageSideWidth);  // unsigned: see above
  int banner_height = (int)record_u32(record, kPageBannerHeight);
  HWND banner = (HWND)state.banner, side_panel = (HWND)state.side_panel;

  // The old banner brush and controls are dropped before this page's record is read, so nothing
  // carries over between pages.
  delete_object(state.banner_brush);
  destroy_controls(banner);
  if (banner_height) {
    uint32_t colour = record_u32(record, kPageBannerColour);
    state.banner_brush = solid_brush(colour, COLOR_BTNFACE);
    uint32_t count = get_u16(record + kPageBannerCount);
    const uint8_t* controls =
        control_list(state, record, record_u32(record, kPageBannerControls), count);
    if (controls) create_controls(state, banner, (int)count, controls, colour, kNoColour);
    const char* title = string_at(state, state.current_page, kEntryTitle);
    char bold[kFormatted];
    // A title that already starts with a tag is used as it stands; otherwise it is wrapped in bold
    // tags.
    wsprintfA(bold, *title == '<' ? "%s" : "<b>%s</b>", title);
    set_markup_text(state, GetDlgItem(banner, kControlTitle), bold);
    set_markup_text(state, GetDlgItem(banner, kControlSubtitle),
                    string_at(state, state.current_page, kEntrySubtitle));
    // The banner starts right of the side panel and spans the rest of the width.
    place(banner, side, 0, width - side, banner_height, SWP_SHOWWINDOW);
    UpdateWindow(banner);
  } else {
    ShowWindow(banner, SW_HIDE);
  }

  delete_object(state.side_panel_brush);
  if (side) {
    state.side_panel_brush = solid_brush(record_u32(record, kPageSideColour), COLOR_BTNFACE);
    place(side_panel, 0, 0, side, height, SWP_SHOWWINDOW);
    UpdateWindow(side_panel);
  } else {
    ShowWindow(side_panel, SW_HIDE);
  }
  // Invalidated after both panels are placed, so they repaint with this page's brushes.
  if (banner_height) InvalidateRect(banner, NULL, TRUE);
  if (side) InvalidateRect(side_panel, NULL, TRUE);
}

int run_page(SetupState& state, DLGPROC procedure) {
  const uint8_t* record = current_record(state);
  // The page sequence names a page the layout does not hold: a damaged
  // package, which must not end the wizard as a success.
  if (!record && state.forced_page == kNoForcedPage && !state.error_code)
    set_error(state, kErrInvalidData, nullptr);
  // A missing record, procedure or frame ends the wizard without creating a page.
  if (!record || !procedure || !state.wizard_frame) return kPageResultEnd;
  // Each page starts afresh, before the banner gets its links.
  free_link_tables(state);
  dress_frame(state, record);

  // Reset before the page is created, so any result set during its set-up is kept and stops the
  // loop at once.
  state.page_result = 0;
  HWND page = CreateDialogParamA(instance(), MAKEINTRESOURCEA(kTemplateChild),
                                 (HWND)state.wizard_frame, procedure, (LPARAM)&state);
  if (!page) return kPageResultEnd;
  bool redrawn = false;
  while (state.page_result == 0) {
    // Waits for messages only while no installation runs. During one, waiting messages are drained
    // and then a step is run.
    pump_messages(state, !state.installing);
    if (!state.installing || state.page_result != 0) continue;
    // A single full redraw before the first step, so the page is painted before long steps start.
    if (!redrawn) {
      RedrawWindow(page, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      redrawn = true;
    }
    // The finishing step moves the wizard on to the end page; a Cancel
    // that ended the step (a transfer stops at once) aborts below instead.
    if (!install_step(state) && state.page_result == 0) finish_installation(state);
  }
  // Cancelled while installing: stopped here, between steps, never from a
  // pump inside a step.
  if (state.page_result == kPageResultEnd && state.installing) {
    abort_installation(state);
    state.cancelled = true;
  }
  DestroyWindow(page);
  return state.page_result ? state.page_result : kPageResultEnd;
}

// Windows not yet created or already destroyed are skipped.
static bool dialog_message(void* dialog, MSG* msg) {
  return dialog && IsDialogMessageA((HWND)dialog, msg);
}

void pump_messages(SetupState& state, bool blocking) {
  MSG msg;
  for (;;) {
    // Blocks at most for the first message, and only while no result is set; after that the queue
    // is drained without waiting.
    if (blocking && state.page_result == 0) {
      // GetMessageA returns -1 on failure, which ends the pump.
      if (GetMessageA(&msg, NULL, 0, 0) < 0) return;
    } else if (!PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      return;
    }
    blocking = false;
    if (msg.message == WM_QUIT) {
      // WM_QUIT ends the current page; draining goes on until the queue is empty.
      state.page_result = kPageResultEnd;
      continue;
    }
    // The wizard windows are tried in this order for keyboard navigation. The first that takes the
    // message ends its handling; others are translated and dispatched.
    if (dialog_message(state.wizard_frame, &msg) || dialog_message(state.page_window, &msg) ||
        dialog_message(state.button_bar, &msg) || dialog_message(state.banner, &msg) ||
        dialog_message(state.side_panel, &msg))
      continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// The non-blocking form, which run_wizard installs as the pump_messages callback.
static void pump_waiting(SetupState& state) { pump_messages(state, false); }

// Installs everything between two pages, delivering messages between the
// steps. A cancel confirmed meanwhile (or a missing disk given up) stops
// the run.
static void run_whole_installation(SetupState& state) {
  if (!start_installation(state)) return;
  // Cleared, so the Next that led here does not count as an end.
  state.page_result = 0;
  // Stops when the steps run out, installing is cleared, or a confirmed Cancel sets
  // kPageResultEnd.
  while (state.installing && state.page_result != kPageResultEnd && install_step(state))
    pump_messages(state, false);
  if (state.page_result == kPageResultEnd && state.installing) abort_installation(state);
  if (state.installing) finish_installation(state);
}

// A relaunch copy asks for the disk file it misses: OK tries again, Cancel
// asks whether to stop the installation.
static bool ask_for_disk(SetupState& state, int disk) {
  char text[kFormatted];
  format_with_number(text, string_at(state, kGroupMessages, kMsgInsertDisk), disk);
  // OK retries. Cancel stops only once the user confirms; declining the confirmation also retries.
  return show_message(state, text, kStyleOkCancel, kMsgInsertDisk) == kIdOk ||
         !confirm(state, kMsgConfirmCancelRun, 0);
}

void run_wizard(SetupState& state) {
  // Fills only callbacks left unset, so ones supplied beforehand are kept.
  if (!state.callbacks.ask_for_disk) state.callbacks.ask_for_disk = ask_for_disk;
  if (!state.callbacks.pump_messages) state.callbacks.pump_messages = pump_waiting;
  if (!state.callbacks.abort_installation) state.callbacks.abort_installation = abort_installation;
  // A forced page is shown once, outside the sequence, and Back, Next and their results are
  // ignored.
  if (state.forced_page != kNoForcedPage) {
    state.current_page = state.forced_page;
    run_page(state, page_procedure(state.current_page));
    state.current_page = -1;
    return;
  }
  state.sequence_index = 0;
  for (;;) {
    state.current_page = sequence_entry(state, state.sequence_index);
    if (state.current_page == kSequenceEnd) break;

    int left = state.current_page;
    int result = run_page(state, page_procedure(left));
    if (result == kPageResultNext) {
      int next = ++state.sequence_index;
      // When Next leads straight to the end page, not from the progress page, and the language
      // asks for it with no error so far, the installation runs here without a progress page.
      if (sequence_entry(state, next) == kPageEnd && left != kPageProgress &&
          (language_flags2(state) & kLangRunWithoutProgress) && state.error_code == 0) {
        run_whole_installation(state);
        state.sequence_index = next;
        // A cancelled or abandoned installation ends the wizard without showing the end page.
        if (state.page_result == kPageResultEnd) break;
      }
    } else if (result == kPageResultBack) {
      // Back on the first entry stays there.
      if (state.sequence_index > 0) --state.sequence_index;
    } else {
      break;
    }
  }
  // Leaving -1 makes current_record null once the wizard has finished.
  state.current_page = -1;
}
