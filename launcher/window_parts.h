// Pieces shared by the launcher's windows: picture buttons with their hover
// pictures, painted labels, fonts and shell opens.
#pragma once
#include <windows.h>

#include <string>

// FBU(i): a picture button painted by its window. `normal` is NBU(i), the
// picture taken at start, `hover` is HBU(i).
struct PictureButton {
  int index;  // FBU index: 0 close, 1 SAVE, 2 and 3 START, 4 tuning tool, 99 minimise
  const char* name;  // its Tab stop's, for tools that read the focus aloud
  int x, y, w, h;
  int normal_id, hover_id;  // bitmap resources
  HBITMAP normal, hover;
};

// Loads the pictures and takes the size from the normal one.
void load_button_pictures(HINSTANCE instance, PictureButton* buttons, int count);
void free_button_pictures(PictureButton* buttons, int count);
// Position in the array of the button under pt, or -1.
int button_at(const PictureButton* buttons, int count, POINT pt);
// The hovered button and the one with the keyboard focus (-1: none) show
// their hover pictures; the focused one also its focus frame.
void paint_buttons(HDC dc, const PictureButton* buttons, int count, int hovered, int focused);

// A place in the Tab order for something the window paints itself (a picture
// button, a link). It has no area, so the mouse and the painting stay the
// window's; placed at (x, y) for tools that follow the focus. It tells the
// window as a BS_NOTIFY button does: BN_SETFOCUS and BN_KILLFOCUS, so the
// window paints or removes the focus look, and BN_CLICKED for Enter and for
// Space (on release), so it runs what a click runs.
HWND create_tab_stop(HWND parent, int id, const char* name, int x, int y);
// The dotted focus frame along the inside of r, inverted, so it shows on
// light and dark artwork alike.
void paint_focus(HDC dc, RECT r);

// Label colours.
enum LabelStyle { kStyleRedBold, kStyleBlueBold, kStyleGreen, kStyleYellowBold, kStylePlain };
COLORREF label_colour(LabelStyle style);

// Arial 9.75 point (13 pixels) and its bold form; Arial 9 bold for links.
HFONT make_font(int pixel_height, bool bold);

// Shell opens: the default operation, a normal window; results unexamined.
void shell_open(HWND owner, const std::string& file, const std::string& params,
                const std::string& folder);

bool point_in(int x, int y, int w, int h, POINT pt);

// The whole text of a window or control, however long.
std::string window_text(HWND h);

// WM_ACTIVATE of a window with controls, handled as a dialog does: leaving,
// it keeps the focused control in *focus; coming back, that control (else
// the first one Tab reaches) gets the keyboard focus, not the bare window.
void on_activate_keep_focus(HWND window, WPARAM wp, HWND* focus);

// A tooltip window with one tool per rectangle or control of owner.
HWND create_tooltip(HWND owner);
void add_tooltip_rect(HWND tip, HWND owner, UINT id, RECT r, const char* text);
void add_tooltip_control(HWND tip, HWND owner, HWND control, const char* text);
