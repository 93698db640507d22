#include "launcher_window.h"

#include <commctrl.h>

#include <string>

#include "about_box.h"
#include "art_ids.h"
#include "common/system_libraries.h"
#include "game_interface.h"
#include "picture_strip.h"
#include "pictures.h"
#include "presentation.h"
#include "site_links.h"
#include "terminator.h"
#include "tuning_tool.h"
#include "window_parts.h"

const char kMainCaption[] = "Pitchwright 1.0 .:: Quillfen ::.";

namespace {

const char kWindowClass[] = "PitchwrightForm1";
enum { kWidth = 725, kHeight = 591 };
const char kCheatTooltip[] = "Custom your cheat. E.g: WINDOWED=1 OPTIONS/CAMERA=7";
const char kTuningTooltip[] = "Tuning Tool";

// Timers of the main window.
enum { kTimerTKEY = 1, kTimerTCOM, kTimerTADV, kTimerTA, kTimerTA2 };
enum { kPollMs = 100, kRotateMs = 3000, kFadeMs = 1 };

// Control ids: check boxes and lists by their number, the Tab stops of the
// picture buttons by their FBU index and those of the links by FLB index.
enum { kIdCheck = 1000, kIdCombo = 1100, kIdTX1 = 1201, kIdZMO, kIdHMO, kIdOT = 1210 };
enum { kIdFBU = 1300, kIdFLB = 1400 };

enum ControlKind { kCheck, kCombo, kEditCombo, kTextField, kModifierField, kSideButton };

struct ControlSpec {
  ControlKind kind;
  int number;  // Check/Combo number, OT index; 0 for TX1, 1 ZMO, 2 HMO
  const char* caption;
  int x, y, w;
  LabelStyle style;
};

const ControlSpec kControls[] = {
    {kTextField, 0, "", 79, 43, 278, kStylePlain},
    {kCheck, 2, "", 17, 92, 14, kStylePlain},
    {kCombo, 14, "Minutes", 18, 135, 153, kStyleRedBold},
    {kEditCombo, 7, "Resolution", 18, 181, 153, kStyleRedBold},
    {kCombo, 12, "Game Speed", 18, 229, 153, kStyleRedBold},
    {kCombo, 8, "Quality", 198, 134, 153, kStyleRedBold},
    {kCombo, 16, "Shader", 198, 182, 153, kStyleRedBold},
    {kCombo, 10, "Difficulty", 198, 232, 153, kStyleRedBold},
    {kCheck, 3, "Audio", 19, 265, 160, kStylePlain},
    {kCheck, 4, "Video", 19, 289, 160, kStylePlain},
    {kCheck, 5, "Windowed", 19, 313, 160, kStylePlain},
    {kCheck, 6, "Commentators", 19, 337, 160, kStylePlain},
    {kCheck, 7, "Disable Cinematic", 19, 361, 160, kStylePlain},
    {kCheck, 22, "Free Camera (Ins Rep)", 19, 385, 160, kStylePlain},
    {kCheck, 11, "Quick to Main Menu", 19, 409, 160, kStylePlain},
    {kCheck, 28, "3D Grass", 198, 265, 160, kStylePlain},
    {kCheck, 13, "Postprocessing Quality", 198, 289, 160, kStylePlain},
    {kCheck, 16, "Depth Of Field", 198, 313, 160, kStylePlain},
    {kCheck, 26, "Never Ending Game", 198, 337, 160, kStylePlain},
    {kCheck, 21, "Widescreen", 198, 361, 160, kStylePlain},
    {kCheck, 25, "No EXTRA time", 198, 385, 160, kStylePlain},
    {kCheck, 12, "Time Display", 198, 409, 160, kStylePlain},
    {kCheck, 8, "Offside", 17, 441, 162, kStylePlain},
    {kCheck, 9, "Injuries", 17, 465, 162, kStylePlain},
    {kCheck, 10, "Bookings", 17, 489, 162, kStylePlain},
    {kCheck, 18, "No 2nd Yellow Card", 19, 513, 160, kStylePlain},
    {kCheck, 17, "Perfect Goalie", 198, 444, 160, kStylePlain},
    {kCheck, 19, "No 1st time Red Card", 198, 465, 160, kStylePlain},
    {kCheck, 14, "Home Team Bar", 198, 489, 160, kStylePlain},
    {kCheck, 15, "Away Team Bar", 198, 513, 160, kStylePlain},
    {kCheck, 29, "Penalty MODE", 380, 64, 130, kStyleBlueBold},
    {kSideButton, 0, "", 379, 90, 16, kStylePlain},
    {kSideButton, 1, "", 531, 91, 16, kStylePlain},
    {kSideButton, 2, "", 684, 91, 16, kStylePlain},
    {kCombo, 1, "Home Team", 379, 122, 160, kStyleRedBold},
    {kCombo, 2, "Away Team", 549, 122, 160, kStyleRedBold},
    {kCombo, 3, "Home Kit", 379, 171, 153, kStyleRedBold},
    {kCombo, 4, "Away Kit", 549, 171, 153, kStyleRedBold},
    {kCombo, 5, "Stadium", 379, 223, 160, kStyleRedBold},
    {kCombo, 6, "Lighting", 547, 223, 81, kStyleRedBold},
    {kCombo, 9, "Camera", 372, 305, 153, kStyleRedBold},
    {kCheck, 70, "Enable MODIFIER", 540, 305, 160, kStyleRedBold},
    {kModifierField, 1, "ZOOM MODIFIER", 661, 327, 49, kStyleGreen},
    {kModifierField, 2, "HEIGHT MODIFIER", 661, 351, 49, kStyleGreen},
    {kCombo, 11, "Camera Zoom", 373, 355, 153, kStyleRedBold},
    {kCombo, 13, "Camera Height", 372, 404, 153, kStyleRedBold},
    {kCombo, 17, "GK Difficulty", 539, 406, 153, kStyleRedBold},
    {kCombo, 15, "Radar", 374, 455, 153, kStyleRedBold},
    {kCombo, 19, "Player Marker", 373, 501, 153, kStyleRedBold},
};
const int kControlCount = sizeof kControls / sizeof kControls[0];

// Texts painted on the background.
struct LabelSpec {
  const char* text;
  int x, y;
  LabelStyle style;
  bool bold;
};
const LabelSpec kLabels[] = {
    {".:: Press F12 to exit while playing FIFA ::.", 397, 6, kStyleYellowBold, true},
    {"CHEAT", 31, 45, kStyleRedBold, true},
    {"Save USER.INI", 33, 91, kStyleBlueBold, true},
    {"QUICK MATCH SETTING", 381, 39, kStyleRedBold, true},
};
const int kLabelCount = sizeof kLabels / sizeof kLabels[0];

// FBU picture buttons.
const PictureButton kButtons[] = {
    {99, "Minimise", 675, 5, 19, 18, IDB_MINIMISE, IDB_MINIMISE_HOVER, NULL, NULL},
    {0, "Close", 699, 5, 19, 18, IDB_CLOSE, IDB_CLOSE_HOVER, NULL, NULL},
    {1, "SAVE", 199, 85, 75, 22, IDB_SAVE, IDB_SAVE_HOVER, NULL, NULL},
    {2, "START", 277, 85, 75, 22, IDB_START, IDB_START_HOVER, NULL, NULL},
    {3, "Quick START", 587, 62, 75, 22, IDB_START, IDB_START_HOVER, NULL, NULL},
    {4, "Tuning Tool", 539, 489, 40, 40, IDB_TUNING, IDB_TUNING_HOVER, NULL, NULL},
};
enum { kButtonCount = sizeof kButtons / sizeof kButtons[0] };

// FLB: the links bar.
enum { kLinkCount = 6, kLinkY = 543 };
const int kLinkX[kLinkCount] = {10, 54, 96, 140, 193, 252};
const COLORREF kLinkRest = RGB(200, 255, 0), kLinkHover = RGB(255, 190, 0);

// The two invisible preset click areas right of the CHEAT field.
struct PresetArea {
  Preset preset;
  int x, y, w, h;
};
const PresetArea kPresets[] = {{kPresetImage3, 293, 63, 15, 15}, {kPresetImage2, 345, 63, 17, 16}};

enum HitKind { kHitNone, kHitButton, kHitLink, kHitPreset, kHitAdvert };
struct Hit {
  HitKind kind;
  int index;
};

// The picture buttons and links in the Tab order, each after the control
// with id `after` (0: after the stop before it). The window's own buttons
// come last, so the focus starts on CHEAT.
struct TabStopSpec {
  Hit part;  // button: position in kButtons
  int after;
};
const TabStopSpec kTabStops[] = {
    {{kHitButton, 2}, kIdCheck + 2},   // SAVE, after "Save USER.INI"
    {{kHitButton, 3}, 0},              // START
    {{kHitButton, 4}, kIdCheck + 29},  // quick START, after "Penalty MODE"
    {{kHitButton, 5}, kIdCombo + 19},  // tuning tool, after "Player Marker"
    {{kHitLink, 0}, 0}, {{kHitLink, 1}, 0}, {{kHitLink, 2}, 0},
    {{kHitLink, 3}, 0}, {{kHitLink, 4}, 0}, {{kHitLink, 5}, 0},
    {{kHitButton, 0}, 0},  // minimise
    {{kHitButton, 1}, 0},  // close
};
enum { kTabStopCount = sizeof kTabStops / sizeof kTabStops[0] };

struct Form1 {
  Launcher* launcher;
  HINSTANCE instance;
  HWND hwnd;
  HFONT font, bold, link_font;
  HBRUSH grey, yellow, green;
  HBITMAP background;
  Surface canvas;  // the whole window, painted off screen
  PictureButton fbu[kButtonCount];
  std::string link_caption[kLinkCount];
  RECT link_rect[kLinkCount];
  HWND control[kControlCount];
  HWND tab_stop[kTabStopCount];
  PictureStrip strip[2];  // 0 left (home, _com), 1 right (away, _adv)
  HWND tooltip;
  Hit hover;
  Hit pressed;
  HWND focus;    // the control that had the keyboard focus when the window lost it
  bool syncing;  // controls being set from the state: no change rules
  bool ending;   // the missing-files message shows: no close steps any more
};

Form1 g_form;
WNDPROC g_edit_proc;  // the system edit procedure under ZMO and HMO

// chk failed during SAVE: the message, then the end, without the close steps.
// The main window owns the box, so it stays disabled behind it; a close
// request that reaches it anyway must not run the close steps either.
void end_missing_files(Form1* w) {
  w->ending = true;
  MessageBoxA(w->hwnd, kMsgMissingFiles, kCaption, MB_OK | MB_ICONERROR);
  ExitProcess(0);
}

// ---- Keeping the controls and the state together ----

void sync_controls(Form1* w) {
  const MatchChoices& c = w->launcher->m.c;
  w->syncing = true;
  for (int i = 0; i < kControlCount; ++i) {
    const ControlSpec& s = kControls[i];
    HWND h = w->control[i];
    switch (s.kind) {
      case kCheck: {
        int v = c.check[s.number];
        SendMessageA(h, BM_SETCHECK, v == kTicked ? BST_CHECKED : v == kIndeterminate ? BST_INDETERMINATE : BST_UNCHECKED, 0);
        if (s.number == 16) EnableWindow(h, c.check16_enabled);
        break;
      }
      case kCombo:
        SendMessageA(h, CB_SETCURSEL, c.combo[s.number], 0);
        break;
      case kEditCombo:
        if (c.resolution != window_text(h)) SetWindowTextA(h, c.resolution.c_str());
        break;
      case kTextField:
        break;  // only the player changes TX1
      case kModifierField:
        EnableWindow(h, c.modifiers_enabled);
        break;
      case kSideButton:
        SendMessageA(h, BM_SETCHECK, c.side == s.number ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
    }
  }
  w->syncing = false;
}

void invalidate_strip(Form1* w, int side, const RECT* before) {
  RECT r = strip_rect(w->strip[side]);
  if (before) UnionRect(&r, &r, before);
  InvalidateRect(w->hwnd, &r, FALSE);
}

// A team choice fades its logo into the side's strip.
void fade_in_due_logos(Form1* w) {
  MatchState& m = w->launcher->m;
  for (int side = 0; side < 2; ++side) {
    if (!m.logo_due[side]) continue;
    m.logo_due[side] = false;
    draw_picture_file(w->strip[side].load, choose_logo(*w->launcher, side));
    SetTimer(w->hwnd, side == 0 ? kTimerTA : kTimerTA2, kFadeMs, NULL);
  }
}

void on_control_changed(Form1* w, int i, int code) {
  const ControlSpec& s = kControls[i];
  HWND h = w->control[i];
  MatchState& m = w->launcher->m;
  switch (s.kind) {
    case kCheck:
      if (code != BN_CLICKED) return;
      // A click ticks a cleared or greyed box and clears a ticked one.
      set_check(m, s.number, m.c.check[s.number] == kTicked ? kCleared : kTicked);
      break;
    case kCombo:
      if (code != CBN_SELCHANGE) return;
      set_combo(m, s.number, (int)SendMessageA(h, CB_GETCURSEL, 0, 0));
      break;
    case kEditCombo:
      if (code == CBN_SELCHANGE) {
        int sel = (int)SendMessageA(h, CB_GETCURSEL, 0, 0);
        const char* entry = combo_entry(s.number, sel);
        if (entry) set_resolution(m, entry);
      } else if (code == CBN_EDITCHANGE) {
        set_resolution(m, window_text(h));
      } else {
        return;
      }
      break;
    case kTextField:
      if (code != EN_CHANGE) return;
      m.c.tx1 = window_text(h);
      return;
    case kModifierField:
      if (code != EN_CHANGE) return;
      (s.number == 1 ? m.c.zmo : m.c.hmo) = window_text(h);
      return;  // SAVE recomposes the slots from the fields
    case kSideButton:
      if (code != BN_CLICKED) return;
      set_side(m, s.number);
      break;
  }
  sync_controls(w);
  fade_in_due_logos(w);
}

// ---- Actions ----

void run_save(Form1* w) {
  if (launcher_save(*w->launcher) != kLaunchOk) end_missing_files(w);
}

void run_start(Form1* w, bool quick) {
  if (launcher_start(*w->launcher, quick, w->hwnd) != kLaunchOk) end_missing_files(w);
  terminator_set_target(kGameExe);
}

void on_button(Form1* w, int index) {
  switch (index) {
    case 0:
      run_save(w);
      SendMessageA(w->hwnd, WM_CLOSE, 0, 0);
      break;
    case 1:
      run_save(w);
      break;
    case 2:
    case 3:
      run_start(w, index == 3);
      break;
    case 4:
      open_tuning_tool(w->instance, w->hwnd, w->launcher->LP);
      break;
    case 99:
      ShowWindow(w->hwnd, SW_MINIMIZE);
      break;
  }
}

void on_link(Form1* w, int index) {
  const std::string& LP = w->launcher->LP;
  switch (index) {
    case 0: shell_open(w->hwnd, "explorer.exe", " " + LP, LP); break;
    case 1: shell_open(w->hwnd, "explorer.exe", " " + LP + "data\\", LP + "data\\"); break;
    case 2: {
      std::string help = LP + "PTWK\\Pitchwright.pdf";
      if (file_present(help)) shell_open(w->hwnd, help, "", LP + "PTWK\\");
      else shell_open(w->hwnd, "notepad.exe", " readme.txt", w->launcher->folder);
      break;
    }
    case 3: shell_open(w->hwnd, kHomeAddress, "", w->launcher->folder); break;
    case 4: shell_open(w->hwnd, kFanSiteAddress, "", w->launcher->folder); break;
    case 5: show_about_box(w->instance, w->hwnd, kMainCaption, w->launcher->folder); break;
  }
}

void on_advert_click(Form1* w) {
  AdvertAction a = advert_action(w->launcher->LP, w->strip[1].link);
  if (a.kind == kAdvertWeb) shell_open(w->hwnd, a.target, "", w->launcher->folder);
  else if (a.kind == kAdvertProgram) shell_open(w->hwnd, a.target, "", a.folder);
}

void on_preset(Form1* w, int i) {
  apply_preset(w->launcher->m, kPresets[i].preset);
  sync_controls(w);
}

// ---- Mouse ----

Hit hit_test(Form1* w, POINT pt) {
  Hit h = {kHitNone, -1};
  int b = button_at(w->fbu, kButtonCount, pt);
  if (b >= 0) return Hit{kHitButton, b};
  for (int i = 0; i < kLinkCount; ++i)
    if (PtInRect(&w->link_rect[i], pt)) return Hit{kHitLink, i};
  for (int i = 0; i < 2; ++i)
    if (point_in(kPresets[i].x, kPresets[i].y, kPresets[i].w, kPresets[i].h, pt))
      return Hit{kHitPreset, i};
  RECT r = strip_rect(w->strip[1]);
  if (PtInRect(&r, pt)) return Hit{kHitAdvert, 0};
  return h;
}

// A link's focus frame runs around its text.
RECT link_focus_rect(const Form1* w, int i) {
  RECT r = w->link_rect[i];
  InflateRect(&r, 1, 1);
  return r;
}

void invalidate_hit(Form1* w, Hit h) {
  RECT r;
  if (h.kind == kHitButton) {
    const PictureButton& b = w->fbu[h.index];
    SetRect(&r, b.x, b.y, b.x + b.w, b.y + b.h);
  } else if (h.kind == kHitLink) {
    r = link_focus_rect(w, h.index);
  } else {
    return;
  }
  InvalidateRect(w->hwnd, &r, FALSE);
}

// Over a button or link: its hover look. Anywhere else: every one at rest.
void set_hover(Form1* w, Hit h) {
  if (h.kind == w->hover.kind && h.index == w->hover.index) return;
  invalidate_hit(w, w->hover);
  w->hover = h;
  invalidate_hit(w, h);
  TRACKMOUSEEVENT tme = {sizeof tme, TME_LEAVE, w->hwnd, 0};
  TrackMouseEvent(&tme);
}

void on_left_down(Form1* w, POINT pt) {
  w->pressed = hit_test(w, pt);
  if (w->pressed.kind != kHitNone) return;
  // The background moves the window, as a caption would.
  ReleaseCapture();
  SendMessageA(w->hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

// A click, or Enter or Space on the part's Tab stop.
void activate(Form1* w, Hit h) {
  switch (h.kind) {
    case kHitButton: on_button(w, w->fbu[h.index].index); break;
    case kHitLink: on_link(w, h.index); break;
    case kHitPreset: on_preset(w, h.index); break;
    case kHitAdvert: on_advert_click(w); break;
    case kHitNone: break;
  }
}

void on_left_up(Form1* w, POINT pt) {
  Hit h = hit_test(w, pt);
  Hit pressed = w->pressed;
  w->pressed = Hit{kHitNone, -1};
  if (h.kind == pressed.kind && h.index == pressed.index) activate(w, h);
}

bool on_set_cursor(Form1* w) {
  POINT pt;
  GetCursorPos(&pt);
  ScreenToClient(w->hwnd, &pt);
  Hit h = hit_test(w, pt);
  bool hand = h.kind == kHitButton || h.kind == kHitLink ||
              (h.kind == kHitAdvert && !w->strip[1].link.empty());
  if (!hand) return false;
  SetCursor(LoadCursor(NULL, IDC_HAND));
  return true;
}

// ---- Keyboard ----

// The part whose Tab stop has the keyboard focus.
Hit focused_part(const Form1* w) {
  HWND f = GetFocus();
  for (int i = 0; i < kTabStopCount; ++i)
    if (f && w->tab_stop[i] == f) return kTabStops[i].part;
  return Hit{kHitNone, -1};
}

void on_tab_stop(Form1* w, int i, int code) {
  if (code == BN_CLICKED) activate(w, kTabStops[i].part);
  else if (code == BN_SETFOCUS || code == BN_KILLFOCUS) invalidate_hit(w, kTabStops[i].part);
}

// ---- Timers ----

void on_timer(Form1* w, UINT_PTR id) {
  switch (id) {
    case kTimerTKEY:
      // System-wide state: F12 pressed in the game counts too. Any nonzero
      // result, a press since the last poll included, is a press.
      if (GetAsyncKeyState(VK_F12)) terminator_arm();
      break;
    case kTimerTCOM:
    case kTimerTADV: {
      int side = id == kTimerTCOM ? 0 : 1;
      RECT before = strip_rect(w->strip[side]);
      strip_rotate(w->strip[side]);
      invalidate_strip(w, side, &before);
      SetTimer(w->hwnd, side == 0 ? kTimerTA : kTimerTA2, kFadeMs, NULL);
      break;
    }
    case kTimerTA:
    case kTimerTA2: {
      int side = id == kTimerTA ? 0 : 1;
      if (strip_fade_step(w->strip[side])) KillTimer(w->hwnd, id);
      invalidate_strip(w, side, NULL);
      break;
    }
  }
}

// ---- Painting ----

void paint_label(HDC dc, const char* text, int x, int y, COLORREF colour) {
  SetTextColor(dc, colour);
  TextOutA(dc, x, y, text, lstrlenA(text));
}

void paint_dotted_line(HDC dc, int x0, int x1, int y) {
  for (int x = x0; x < x1; x += 3) SetPixel(dc, x, y, RGB(90, 90, 90));
}

void paint_window(Form1* w, HDC dc) {
  draw_resource_bitmap(dc, w->background, 0, 0);
  RECT divider = {366, 32, 368, 540};
  FillRect(dc, &divider, (HBRUSH)GetStockObject(DKGRAY_BRUSH));
  paint_dotted_line(dc, 12, 358, 435);
  paint_dotted_line(dc, 374, 714, 272);
  // The modifier frame.
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, 534, 296, 534 + 183, 296 + 84);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);

  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old_font = SelectObject(dc, w->bold);
  for (int i = 0; i < kLabelCount; ++i)
    paint_label(dc, kLabels[i].text, kLabels[i].x, kLabels[i].y, label_colour(kLabels[i].style));
  for (int i = 0; i < kControlCount; ++i) {
    const ControlSpec& s = kControls[i];
    if (s.kind == kCombo || s.kind == kEditCombo)
      paint_label(dc, s.caption, s.x, s.y - 17, label_colour(s.style));
  }
  SelectObject(dc, w->font);
  paint_label(dc, "ZOOM MODIFIER", 542, 330, label_colour(kStyleGreen));
  paint_label(dc, "HEIGHT MODIFIER", 542, 354, label_colour(kStyleGreen));

  Hit focused = focused_part(w);
  SelectObject(dc, w->link_font);
  for (int i = 0; i < kLinkCount; ++i) {
    bool hovered = w->hover.kind == kHitLink && w->hover.index == i;
    bool has_focus = focused.kind == kHitLink && focused.index == i;
    paint_label(dc, w->link_caption[i].c_str(), w->link_rect[i].left, w->link_rect[i].top,
                hovered || has_focus ? kLinkHover : kLinkRest);
    if (has_focus) paint_focus(dc, link_focus_rect(w, i));
  }
  SelectObject(dc, old_font);

  int hovered = w->hover.kind == kHitButton ? w->hover.index : -1;
  paint_buttons(dc, w->fbu, kButtonCount, hovered, focused.kind == kHitButton ? focused.index : -1);
  for (int side = 0; side < 2; ++side) {
    const PictureStrip& s = w->strip[side];
    if (s.show.dc) BitBlt(dc, s.x, s.y, s.show.width, s.show.height, s.show.dc, 0, 0, SRCCOPY);
  }
}

void on_paint(Form1* w) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w->hwnd, &ps);
  if (w->canvas.dc || w->canvas.resize(kWidth, kHeight)) {
    paint_window(w, w->canvas.dc);
    BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
           ps.rcPaint.bottom - ps.rcPaint.top, w->canvas.dc, ps.rcPaint.left, ps.rcPaint.top,
           SRCCOPY);
  }
  EndPaint(w->hwnd, &ps);
}

// Colours of the child controls: boxes on light grey, lists on light
// yellow, the modifier fields on light green.
LRESULT on_control_colour(Form1* w, UINT msg, HDC dc, HWND child) {
  for (int i = 0; i < kControlCount; ++i) {
    const ControlSpec& s = kControls[i];
    bool is_child = w->control[i] == child || IsChild(w->control[i], child);
    if (!is_child) continue;
    switch (s.kind) {
      case kCheck:
      case kSideButton:
        SetTextColor(dc, label_colour(s.style));
        SetBkColor(dc, RGB(224, 224, 224));
        return (LRESULT)w->grey;
      case kCombo:
      case kEditCombo:
        SetBkColor(dc, RGB(255, 255, 192));
        return (LRESULT)w->yellow;
      case kModifierField:
        SetBkColor(dc, RGB(192, 255, 192));
        return (LRESULT)w->green;
      case kTextField:
        break;
    }
  }
  if (msg == WM_CTLCOLORLISTBOX) {  // the drop-down part of a list
    SetBkColor(dc, RGB(255, 255, 192));
    return (LRESULT)w->yellow;
  }
  return DefWindowProcA(w->hwnd, msg, (WPARAM)dc, (LPARAM)child);
}

void on_close(Form1* w) {
  if (w->ending) return;
  KillTimer(w->hwnd, kTimerTKEY);
  terminator_close();
  close_about_box();
  close_tuning_tool();
  launcher_close(*w->launcher);
  DestroyWindow(w->hwnd);
}

LRESULT CALLBACK form1_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Form1* w = &g_form;
  switch (msg) {
    case WM_COMMAND:
      if (w->syncing) return 0;
      // Enter (the keyboard's default button) starts the match; on a
      // picture button or link, the Tab stop takes it.
      if (!lp && LOWORD(wp) == IDOK) {
        run_start(w, false);
        return 0;
      }
      if (!lp) return 0;
      for (int i = 0; i < kControlCount; ++i)
        if (w->control[i] == (HWND)lp) on_control_changed(w, i, HIWORD(wp));
      for (int i = 0; i < kTabStopCount; ++i)
        if (w->tab_stop[i] == (HWND)lp) on_tab_stop(w, i, HIWORD(wp));
      return 0;
    case WM_PAINT:
      on_paint(w);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
      return on_control_colour(w, msg, (HDC)wp, (HWND)lp);
    case WM_MOUSEMOVE: {
      POINT pt = {(short)LOWORD(lp), (short)HIWORD(lp)};
      set_hover(w, hit_test(w, pt));
      return 0;
    }
    case WM_MOUSELEAVE:
      set_hover(w, Hit{kHitNone, -1});
      return 0;
    case WM_LBUTTONDOWN: {
      POINT pt = {(short)LOWORD(lp), (short)HIWORD(lp)};
      on_left_down(w, pt);
      return 0;
    }
    case WM_LBUTTONUP: {
      POINT pt = {(short)LOWORD(lp), (short)HIWORD(lp)};
      on_left_up(w, pt);
      return 0;
    }
    case WM_SETCURSOR:
      if ((HWND)wp == hwnd && LOWORD(lp) == HTCLIENT && on_set_cursor(w)) return TRUE;
      break;
    case WM_TIMER:
      on_timer(w, wp);
      return 0;
    case WM_ACTIVATE:
      on_activate_keep_focus(hwnd, wp, &w->focus);
      return 0;
    case WM_CLOSE:
      // Any close request runs the close steps; the close button ran SAVE first.
      on_close(w);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // Log-off and shutdown close the launcher too. The process may be
      // ended as soon as this returns, so the close steps run now.
      if (wp) on_close(w);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// ZMO and HMO take digits, "-", "." and backspace only.
LRESULT CALLBACK modifier_field_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CHAR && !modifier_key_accepted((int)wp)) return 0;
  return CallWindowProcA(g_edit_proc, hwnd, msg, wp, lp);
}

// ---- Creation ----

HWND create_control(Form1* w, const ControlSpec& s, int id) {
  const MatchState& m = w->launcher->m;
  const char* cls = "BUTTON";
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  int h = 20;
  const char* text = s.caption;
  switch (s.kind) {
    case kCheck: style |= BS_3STATE; h = 17; break;
    case kSideButton: style |= BS_RADIOBUTTON; h = 16; break;
    case kCombo: cls = "COMBOBOX"; style |= CBS_DROPDOWNLIST | WS_VSCROLL; h = 240; break;
    case kEditCombo: cls = "COMBOBOX"; style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL; h = 240; break;
    case kTextField:
      cls = "EDIT"; style |= WS_BORDER | ES_AUTOHSCROLL; text = m.c.tx1.c_str(); break;
    case kModifierField:
      cls = "EDIT"; style |= WS_BORDER | ES_CENTER | ES_AUTOHSCROLL;
      text = (s.number == 1 ? m.c.zmo : m.c.hmo).c_str(); break;
  }
  // Each control is a group of its own for the arrow keys, except the three
  // side buttons, which they move between. Only the ticked side button takes
  // Tab (BM_SETCHECK keeps that so): focus on another one would choose it.
  if (s.kind != kSideButton || s.number == 0) style |= WS_GROUP;
  HWND c = CreateWindowExA(0, cls, text, style, s.x, s.y, s.w, h, w->hwnd, (HMENU)(INT_PTR)id,
                           w->instance, NULL);
  if (!c) return NULL;
  bool bold = s.style != kStylePlain && (s.kind == kCheck || s.kind == kSideButton);
  SendMessageA(c, WM_SETFONT, (WPARAM)(bold ? w->bold : w->font), FALSE);
  if (s.kind == kCombo || s.kind == kEditCombo) {
    SendMessageA(c, CB_SETITEMHEIGHT, (WPARAM)-1, 18);  // 24 pixels with the frame
    const Catalogues& cat = *m.cat;
    const TextList* names = s.number == 1 || s.number == 2 ? &cat.team_names
                            : s.number == 5               ? &cat.stad_names
                                                          : NULL;
    int n = combo_length(m, s.number);
    for (int i = 0; i < n; ++i) {
      const char* entry = names ? (*names)[i].c_str() : combo_entry(s.number, i);
      SendMessageA(c, CB_ADDSTRING, 0, (LPARAM)(entry ? entry : ""));
    }
  }
  if (s.kind == kModifierField) g_edit_proc = (WNDPROC)SetWindowLongPtrA(c, GWLP_WNDPROC, (LONG_PTR)modifier_field_proc);
  return c;
}

// Tab follows the order of the child windows, so each stop goes in right
// after its control.
void create_tab_stops(Form1* w) {
  HWND previous = NULL;
  for (int i = 0; i < kTabStopCount; ++i) {
    const TabStopSpec& s = kTabStops[i];
    int part = s.part.index, id, x, y;
    const char* name;
    if (s.part.kind == kHitButton) {
      const PictureButton& b = w->fbu[part];
      id = kIdFBU + b.index, x = b.x, y = b.y, name = b.name;
    } else {
      id = kIdFLB + part, x = w->link_rect[part].left, y = w->link_rect[part].top;
      name = w->link_caption[part].c_str();
    }
    HWND stop = create_tab_stop(w->hwnd, id, name, x, y);
    HWND after = s.after ? GetDlgItem(w->hwnd, s.after) : previous;
    SetWindowPos(stop, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    w->tab_stop[i] = previous = stop;
  }
}

void create_controls(Form1* w) {
  for (int i = 0; i < kControlCount; ++i) {
    const ControlSpec& s = kControls[i];
    int id = s.kind == kCheck ? kIdCheck + s.number
             : s.kind == kCombo || s.kind == kEditCombo ? kIdCombo + s.number
             : s.kind == kSideButton ? kIdOT + s.number
             : s.kind == kTextField ? kIdTX1 : kIdZMO + s.number - 1;
    w->control[i] = create_control(w, s, id);
  }
  sync_controls(w);

  HDC dc = GetDC(w->hwnd);
  HGDIOBJ old = SelectObject(dc, w->link_font);
  static const char* const kCaptions[kLinkCount] = {"> Root", "> Data", "> Help", "> Home", "", "> About"};
  for (int i = 0; i < kLinkCount; ++i) {
    w->link_caption[i] = i == 4 ? std::string("> ") + kFanSiteShortName : kCaptions[i];
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, w->link_caption[i].c_str(), (int)w->link_caption[i].size(), &size);
    SetRect(&w->link_rect[i], kLinkX[i], kLinkY, kLinkX[i] + size.cx, kLinkY + size.cy);
  }
  SelectObject(dc, old);
  ReleaseDC(w->hwnd, dc);
  create_tab_stops(w);

  w->tooltip = create_tooltip(w->hwnd);
  for (int i = 0; i < kControlCount; ++i)
    if (kControls[i].kind == kTextField)
      add_tooltip_control(w->tooltip, w->hwnd, w->control[i], kCheatTooltip);
  for (int i = 0; i < kButtonCount; ++i)
    if (w->fbu[i].index == 4) {
      const PictureButton& b = w->fbu[i];
      RECT r = {b.x, b.y, b.x + b.w, b.y + b.h};
      add_tooltip_rect(w->tooltip, w->hwnd, 1, r, kTuningTooltip);
    }
}

// At start-up: the pictures of the buttons and both strips, each
// showing the first entry of its folder, and the timers.
void start_presentation(Form1* w) {
  const std::string& LP = w->launcher->LP;
  strip_init(w->strip[0], 6, 564, 200, 20, LP + "PTWK\\_com\\", false);
  strip_init(w->strip[1], 368, 564, 350, 20, LP + "PTWK\\_adv\\", true);
  strip_show_entry(w->strip[0], 0);
  strip_show_entry(w->strip[1], 0);
  SetTimer(w->hwnd, kTimerTKEY, kPollMs, NULL);
  SetTimer(w->hwnd, kTimerTCOM, kRotateMs, NULL);
  SetTimer(w->hwnd, kTimerTADV, kRotateMs, NULL);
  SetTimer(w->hwnd, kTimerTA, kFadeMs, NULL);
  SetTimer(w->hwnd, kTimerTA2, kFadeMs, NULL);
  // The teams restored at start-up fade their logos in over the first
  // pictures, once; the rotation replaces them at its first turn.
  fade_in_due_logos(w);
}

}  // namespace

bool create_launcher_window(HINSTANCE instance, Launcher* launcher) {
  Form1* w = &g_form;
  w->launcher = launcher;
  w->instance = instance;
  w->hover = w->pressed = Hit{kHitNone, -1};
  // The common controls from the system folder, never a file of that name
  // in the game's folder.
  typedef BOOL(WINAPI * InitFn)(const INITCOMMONCONTROLSEX*);
  InitFn init = (InitFn)system_library_entry("comctl32.dll", "InitCommonControlsEx");
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
  if (init) init(&icc);
  terminator_init(instance);

  WNDCLASSA wc = {};
  wc.lpfnWndProc = form1_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(NULL, IDC_ARROW);
  wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(IDI_PITCHWRIGHT));
  wc.lpszClassName = kWindowClass;
  if (!RegisterClassA(&wc)) return false;

  w->font = make_font(13, false);
  w->bold = make_font(13, true);
  w->link_font = make_font(12, true);
  w->grey = CreateSolidBrush(RGB(224, 224, 224));
  w->yellow = CreateSolidBrush(RGB(255, 255, 192));
  w->green = CreateSolidBrush(RGB(192, 255, 192));
  w->background = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_BACKGROUND));
  for (int i = 0; i < kButtonCount; ++i) w->fbu[i] = kButtons[i];
  load_button_pictures(instance, w->fbu, kButtonCount);

  int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
  // No border, no title bar; the system menu and minimise box give the task
  // bar entry its minimise.
  w->hwnd = CreateWindowExA(WS_EX_APPWINDOW, kWindowClass, kMainCaption,
                            WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX, x, y, kWidth,
                            kHeight, NULL, NULL, instance, NULL);
  if (!w->hwnd) return false;
  create_controls(w);
  start_presentation(w);
  ShowWindow(w->hwnd, SW_SHOWNORMAL);
  UpdateWindow(w->hwnd);
  return true;
}

void show_launcher_error(const char* message) {
  MessageBoxA(NULL, message, kCaption, MB_OK | MB_ICONERROR);
}

bool launcher_dialog_keys(MSG* msg) {
  if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return false;
  HWND top = GetAncestor(msg->hwnd, GA_ROOT);
  return top && IsDialogMessageA(top, msg);
}
