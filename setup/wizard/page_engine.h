// The wizard: frame, banner, side panel, button bar and pages, all built at
// run time from the layout block, and the loop that drives the installation
// between message pumps.
#pragma once
#include "core/package_format.h"
#include "core/setup_state.h"

// Shows the pages of the current language's sequence until the user
// finishes or cancels.
void run_wizard(SetupState& state);

#ifdef _WIN32
#include <windows.h>

// Dialog templates of the wizard's windows (empty; controls come from the
// layout): 112 child frame or page, 113 captioned pop-up frame, 132 hidden
// child (banner, side panel).
enum { kTemplateChild = 112, kTemplatePopupFrame = 113, kTemplateHiddenChild = 132 };

// button_mask bits.
enum {
  kButtonBack = 0x1,
  kButtonNext = 0x2,
  kButtonCancel = 0x4,
  kButtonsAll = kButtonBack | kButtonNext | kButtonCancel,
  kCancelAtOnce = 0x100,
};

// The frame's dialog procedure; the main window creates the frame from
// template 112 or 113 with this procedure and &state as its parameter.
INT_PTR CALLBACK frame_proc(HWND frame, UINT message, WPARAM wparam, LPARAM lparam);
// Delivers waiting messages; blocking waits for at least one.
void pump_messages(SetupState& state, bool blocking);

// Shows current_page with `procedure`; the page result (kPageResultEnd
// when the page cannot be shown).
int run_page(SetupState& state, DLGPROC procedure);
// Creates the controls of `count` 32-byte control records; colours are
// COLORREFs, -1 for the system default.
void create_controls(SetupState& state, HWND parent, int count, const uint8_t* records,
                     uint32_t background, uint32_t edit_colour);
void destroy_controls(HWND window);

// The common page procedure: every page procedure calls it first with
// WM_INITDIALOG (lparam: &state) and hands it what it does not handle.
INT_PTR CALLBACK page_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
// The state of a page (or any wizard window) after its WM_INITDIALOG; null
// before.
SetupState* window_state(HWND window);
// Common set-up of every page after page_proc's WM_INITDIALOG: texts,
// captions and buttons from `mask`.
void init_page(SetupState& state, HWND page, uint32_t mask);
// Stores button_mask and enables Back, Next and Cancel from its bits.
void set_buttons(SetupState& state, uint32_t mask);
// Caption (8, index) for button kButtonBack, kButtonNext or kButtonCancel.
void set_button_caption(SetupState& state, int button, int index);
// Tells the button bar that the page handled its command.
INT_PTR set_message_result(HWND dialog);
#endif
