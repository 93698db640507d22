#include "wizard/markup.h"

#include <richedit.h>
#include <string.h>

#include "actions/event_programs.h"
#include "core/install_variables.h"
#include "core/memory.h"
#include "core/package_format.h"
#include "wizard/markup_parse.h"

namespace {

static_assert(sizeof(CHARFORMATA) == 60, "the rich edit interface's CHARFORMATA");

const uint32_t kSpanEffects[kMarkupKinds] = {
    CFM_BOLD, CFM_ITALIC, CFM_UNDERLINE, CFM_STRIKEOUT, CFM_LINK, CFM_SIZE,
    0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000};  // colours: COLORREF

LRESULT send(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  return SendMessageA(window, message, wparam, lparam);
}

void apply_format(HWND control, uint32_t start, uint32_t end, uint32_t kind, uint32_t value) {
  CHARRANGE range = {(LONG)start, (LONG)end};
  send(control, EM_EXSETSEL, 0, (LPARAM)&range);
  CHARFORMATA format;
  memset(&format, 0, sizeof(format));
  format.cbSize = sizeof(format);
  if (kind == kMarkupFontSize) {
    format.dwMask = CFM_SIZE;
    format.yHeight = (LONG)(value * 20);  // points to twips
  } else if (kind > kMarkupFontSize) {
    format.dwMask = CFM_COLOR;
    format.crTextColor = value;
  } else {
    format.dwMask = format.dwEffects = value;
  }
  send(control, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&format);
}

// Page text colour for controls on the page, banner text colour for the
// banner's; -1 when the record names none or the control stands elsewhere.
uint32_t default_colour(SetupState& state, HWND control) {
  if (state.current_page < 0 || state.current_page >= kPageTableUsed) return kNoColour;
  const uint8_t* record = state.page_records[state.current_page];
  HWND parent = GetParent(control);
  if (!record || !parent) return kNoColour;
  if (parent == (HWND)state.page_window) return get_u32(record + kPageTextColour);
  if (parent == (HWND)state.banner) return get_u32(record + kPageBannerTextColour);
  return kNoColour;
}

// Cut to 8 characters, any version's class name reads "RichEdit".
bool is_rich_text(HWND control, int name_length) {
  char name[16];
  name[0] = 0;
  GetClassNameA(control, name, name_length + 1);
  return same_text(name, "RichEdit20A") || same_text(name, "RICHEDIT");
}

LRESULT CALLBACK rich_text_proc(HWND control, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC previous = (WNDPROC)GetWindowLongPtrA(control, GWLP_USERDATA);
  if (message == WM_SETFOCUS && (send(control, EM_GETEVENTMASK) & ENM_SELCHANGE)) return 0;
  if ((message == WM_PAINT || message == WM_ERASEBKGND) && !IsWindowEnabled(control)) {
    // Labels are disabled so they take no focus; paint them as enabled.
    EnableWindow(control, TRUE);
    LRESULT result = CallWindowProcA(previous, control, message, wparam, lparam);
    EnableWindow(control, FALSE);
    if (message == WM_PAINT) ValidateRect(control, nullptr);
    return result;
  }
  return CallWindowProcA(previous, control, message, wparam, lparam);
}

}  // namespace

void set_markup_text(SetupState& state, HWND control, const char* text) {
  MarkupText markup;
  if (!control || !parse_markup(text, markup)) return;
  SetWindowTextA(control, markup.text);
  if (is_rich_text(control, 15)) {
    uint32_t colour = default_colour(state, control);
    // Formatting moves the selection; keep that from reaching the wizard.
    LRESULT mask = send(control, EM_GETEVENTMASK);
    if (mask & ENM_SELCHANGE) send(control, EM_SETEVENTMASK, 0, mask & ~ENM_SELCHANGE);
    if (colour != kNoColour) apply_format(control, 0, 0x7FFFFFFF, kMarkupBlack, colour);
    for (uint32_t i = 0; i < markup.span_count; ++i) {
      const MarkupSpan& span = markup.spans[i];
      uint32_t value = span.kind == kMarkupFontSize ? span.font_size : kSpanEffects[span.kind];
      apply_format(control, span.start, span.end, span.kind, value);
    }
    // Each range was scrolled into view; the caret at the start scrolls a
    // long text back to its top.
    send(control, EM_SETSEL, 0, 0);
    if (mask & ENM_SELCHANGE) send(control, EM_SETEVENTMASK, 0, mask);
    // A control's earlier links go with its earlier text.
    set_link_table(state, control, markup.links);
    if (markup.links) {
      markup.links = nullptr;
      EnableWindow(control, TRUE);
    } else {
      // A plain read-only label takes neither focus nor clicks.
      LONG style = GetWindowLongA(control, GWL_STYLE);
      if ((style & ES_READONLY) &&
          !(style & (WS_VSCROLL | WS_HSCROLL | ES_AUTOHSCROLL | ES_AUTOVSCROLL)))
        EnableWindow(control, FALSE);
    }
  }
  free_markup(markup);
}

void set_link_table(SetupState& state, HWND control, void* links) {
  int i = 0, count = state.link_table_count;
  while (i < count && state.link_tables[i].control != control) ++i;
  // Without links a control needs no place of its own; one it has keeps
  // its place with an empty list.
  if (i == 50 || (i == count && !links)) {
    mem_release(links);
    return;
  }
  if (i == count) state.link_table_count = count + 1;
  mem_free(state.link_tables[i].list);
  state.link_tables[i].control = control;
  state.link_tables[i].list = links;
}

const char* find_link(SetupState& state, HWND control, uint32_t position) {
  for (int i = 0; i < state.link_table_count; ++i)
    if (state.link_tables[i].control == control)
      return find_link_entry((const uint8_t*)state.link_tables[i].list, position);
  return nullptr;
}

void free_link_tables(SetupState& state) {
  for (int i = 0; i < state.link_table_count; ++i) {
    mem_free(state.link_tables[i].list);
    state.link_tables[i].control = nullptr;
  }
  state.link_table_count = 0;
}

void subclass_rich_text(HWND control) {
  SetWindowLongPtrA(control, GWLP_USERDATA, GetWindowLongPtrA(control, GWLP_WNDPROC));
  SetWindowLongPtrA(control, GWLP_WNDPROC, (LONG_PTR)rich_text_proc);
}

LRESULT handle_notify(SetupState& state, HWND, UINT message, WPARAM, LPARAM lparam) {
  if (message != WM_NOTIFY) return 0;
  const NMHDR* header = (const NMHDR*)lparam;
  HWND control = header->hwndFrom;
  if (!is_rich_text(control, 8)) return 0;
  if (header->code == EN_SELCHANGE) {
    send(control, EM_SETSEL, (WPARAM)-1, 0);
    send(control, EM_HIDESELECTION, TRUE, 0);
  } else if (header->code == EN_LINK) {
    const ENLINK* link = (const ENLINK*)lparam;
    if (link->msg != WM_LBUTTONUP || link->chrg.cpMin < 0) return 0;
    char target[500];
    target[0] = 0;
    if (const char* entry = find_link(state, control, (uint32_t)link->chrg.cpMin)) {
      expand_install_variables(state, target, entry, sizeof(target));
    } else {
      // No entry: an address the control detected, or a link without target.
      TEXTRANGEA range = {link->chrg, target};
      if (range.chrg.cpMax < range.chrg.cpMin || range.chrg.cpMax - range.chrg.cpMin > 499)
        range.chrg.cpMax = range.chrg.cpMin + 499;
      send(control, EM_GETTEXTRANGE, 0, (LPARAM)&range);
    }
    size_t length = strlen(target);
    const char* type = length >= 4 && target[length - 4] == '.' ? target + length - 4 : ".htm";
    open_document(state, target, type);
  }
  return 0;
}
