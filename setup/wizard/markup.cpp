#include "markup.h"

// Placeholder until the tag language lands: plain text, no links.
void set_markup_text(SetupState&, HWND control, const char* text) {
  if (control) SetWindowTextA(control, text);
}
void free_link_tables(SetupState& state) { state.link_table_count = 0; }
void subclass_rich_text(HWND) {}
LRESULT handle_notify(SetupState&, HWND, UINT, WPARAM, LPARAM) { return 0; }
