// Texts with inline tags: bold, italic, underline, strike-out, font size,
// five colours and links. Every text the wizard shows goes through
// set_markup_text; rich text controls get the formatting and their links.
#pragma once
#include <stdint.h>

#include "core/setup_state.h"

#ifdef _WIN32
#include <windows.h>

// Sets the control's text without its tags; a rich text control also gets
// the formatting and its links. Nothing happens for a null control.
void set_markup_text(SetupState& state, HWND control, const char* text);
// Takes `links` (a link list of markup_parse.h, or null for none) for the
// control, replacing and freeing its earlier list; past the registry's 50
// controls the list is freed.
void set_link_table(SetupState& state, HWND control, void* links);
// The target of the control's first link at exactly `position`, or null.
const char* find_link(SetupState& state, HWND control, uint32_t position);
// Frees the link lists of every control (each page starts afresh).
void free_link_tables(SetupState& state);
// Subclasses a freshly created rich text control with rich_text_proc; the
// previous procedure is kept in the control's user data.
void subclass_rich_text(HWND control);
// Every wizard window procedure hands the messages it does not handle
// here: selection suppression and link clicks of rich text controls. The
// wizard's procedures know the state; the controls' own procedure does not,
// which is why clicks are handled at the parent. Always answers 0.
LRESULT handle_notify(SetupState& state, HWND window, UINT message, WPARAM wparam, LPARAM lparam);
#endif
