// Page procedures. Each one starts with the common set-up (page_proc, then
// init_page with its buttons), does its own work, and hands on every
// message it does not handle. Button commands (Next 1, Cancel 2, Back 1045)
// reach a page first; answering with set_message_result keeps the button
// bar from acting on them.
#include "pages.h"

#include <commctrl.h>

#include "error_codes.h"
#include "install_run.h"
#include "markup.h"
#include "package_format.h"
#include "page_engine.h"
#include "string_table.h"

namespace {

const int kTextSize = 1024;

// Controls of particular pages.
enum {
  kLicenceAgree = 1002,
  kLicenceDecline = 1003,
  kDirectoryEdit = 1004,
  kDirectoryBrowse = 1005,
  kSpaceNeededLabel = 1017,
  kSpaceAvailableLabel = 1018,
  kProgressBar = 1009,
  kEndDocuments = 1014,
  kEndRunPrograms = 1015,
  kVersionFirst = 1021,
  kVersionLast = 1036,
};

// The common set-up of WM_INITDIALOG.
SetupState& start_page(HWND page, WPARAM wparam, LPARAM lparam, uint32_t mask) {
  page_proc(page, WM_INITDIALOG, wparam, lparam);
  SetupState& state = *(SetupState*)lparam;
  init_page(state, page, mask);
  return state;
}

void focus(void* window) { SetFocus((HWND)window); }

bool is_button(WPARAM wparam, int id) { return LOWORD(wparam) == id; }

INT_PTR CALLBACK welcome_page(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_INITDIALOG) return page_proc(page, message, wparam, lparam);
  focus(start_page(page, wparam, lparam, 7).next_button);
  return FALSE;
}

INT_PTR CALLBACK information_page(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_INITDIALOG) return page_proc(page, message, wparam, lparam);
  SetupState& state = start_page(page, wparam, lparam, 7);
  const char* next = string_at(state, 1, 3);
  if (*next) set_markup_text(state, (HWND)state.next_button, next);
  focus(state.next_button);
  return FALSE;
}

// Built afresh each time it is shown: coming back with Back starts again
// at "do not agree".
INT_PTR CALLBACK licence_page(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetupState& state = start_page(page, wparam, lparam, 5);
    CheckRadioButton(page, kLicenceAgree, kLicenceDecline, kLicenceDecline);
    focus(state.cancel_button);
    return FALSE;
  }
  SetupState* state = window_state(page);
  if (message == WM_COMMAND && state &&
      (is_button(wparam, kLicenceAgree) || is_button(wparam, kLicenceDecline))) {
    uint32_t mask = state->button_mask & ~(uint32_t)kButtonNext;
    if (IsDlgButtonChecked(page, kLicenceAgree) == BST_CHECKED) mask |= kButtonNext;
    set_buttons(*state, mask);
  }
  return page_proc(page, message, wparam, lparam);
}

// Minimal directory page: the folder in its edit box, taken back on Next.
INT_PTR CALLBACK directory_page(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetupState& state = start_page(page, wparam, lparam, 7);
    char shown[kMaxPath];
    copy_path(shown, state.install_dir);
    remove_backslash(shown);
    SetDlgItemTextA(page, kDirectoryEdit, shown);
    add_backslash(state.install_dir);
    set_markup_text(state, GetDlgItem(page, kSpaceNeededLabel), string_at(state, 3, 6));
    set_markup_text(state, GetDlgItem(page, kSpaceAvailableLabel), string_at(state, 3, 7));
    SetDlgItemTextA(page, kDirectoryBrowse, "...");
    focus(state.install_dir[0] ? state.next_button : (void*)GetDlgItem(page, kDirectoryEdit));
    return FALSE;
  }
  SetupState* state = window_state(page);
  if (message == WM_COMMAND && state && is_button(wparam, kControlNext)) {
    GetDlgItemTextA(page, kDirectoryEdit, state->install_dir, kMaxPath);
    if (!state->install_dir[0]) {
      show_message(*state, string_at(*state, 7, 5), kStyleInfo);
      return set_message_result(page);
    }
    add_backslash(state->install_dir);
  }
  return page_proc(page, message, wparam, lparam);
}

INT_PTR CALLBACK confirmation_page(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetupState& state = start_page(page, wparam, lparam, 7);
    char folder[kMaxPath], text[kTextSize];
    copy_path(folder, state.install_dir);
    remove_backslash(folder);
    // The entry is a package text: only its "%s" is replaced, nothing else
    // is read as a format.
    format_with_argument(text, kTextSize, string_at(state, 4, 3), folder);
    set_markup_text(state, GetDlgItem(page, kControlText + 1), text);
    set_button_caption(state, 2, 3);
    focus(state.next_button);
    return FALSE;
  }
  SetupState* state = window_state(page);
  if (message == WM_COMMAND && state && is_button(wparam, kControlNext) &&
      state->write_protected_found) {
    const char* question = string_at(*state, 7, 7);
    if (*question && show_message(*state, question, kStyleQuestion) == kIdNo)
      return set_message_result(page);
  }
  return page_proc(page, message, wparam, lparam);
}

// Progress page: starts the run; the page loop performs its steps.
INT_PTR CALLBACK progress_page(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetupState& state = start_page(page, wparam, lparam, kButtonCancel);
    SendDlgItemMessageA(page, kProgressBar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    set_button_caption(state, 4, 5);
    focus(state.cancel_button);
    // A failed start goes on to the end page, which names the reason.
    if (state.forced_page == 0xFFFF && !start_installation(state)) state.page_result = 1;
    return FALSE;
  }
  SetupState* state = window_state(page);
  if (message == WM_COMMAND && state && is_button(wparam, kControlCancel) &&
      state->forced_page == 0xFFFF) {
    // The run stops once the step in progress is done (run_page): this may
    // be called from the message pump inside a step's read.
    if (!state->cancel_locked && confirm(*state, 13, 15)) {
      state->page_result = 2;
      state->cancelled = true;
    }
    return set_message_result(page);
  }
  return page_proc(page, message, wparam, lparam);
}

// The end page's failure text: (6, 5) with the message of error_code.
void show_failure(SetupState& state, HWND page) {
  char reason[kTextSize], text[kTextSize];
  ShowWindow(GetDlgItem(page, kControlText + 1), SW_HIDE);
  ShowWindow(GetDlgItem(page, kControlText + 2), SW_HIDE);
  if (state.error_code == kErrCancelled) {
    lstrcpynA(text, string_at(state, 7, kErrCancelled), kTextSize);
  } else {
    format_with_argument(reason, kTextSize, string_at(state, 7, state.error_code),
                         state.message_argument);
    format_with_argument(text, kTextSize, string_at(state, 6, 5), reason);
  }
  set_markup_text(state, GetDlgItem(page, kControlText), text);
  state.cancelled = true;
}

// End page: success or the reason of the failure; Next ends the wizard.
INT_PTR CALLBACK end_page(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetupState& state = *(SetupState*)lparam;
    if (*string_at(state, 6, 9)) state.restart_requested = 1;
    if (state.error_code) state.restart_requested = 0;
    start_page(page, wparam, lparam, kButtonNext | kCancelAtOnce);
    SetDlgItemTextA(page, kControlText + 3, "");
    ShowWindow(GetDlgItem(page, kEndDocuments), SW_HIDE);
    ShowWindow(GetDlgItem(page, kEndRunPrograms), SW_HIDE);
    if (state.error_code) show_failure(state, page);
    focus(state.next_button);
    return FALSE;
  }
  SetupState* state = window_state(page);
  if (message == WM_COMMAND && state &&
      (is_button(wparam, kControlNext) || is_button(wparam, kControlCancel))) {
    state->page_result = 2;
    return set_message_result(page);
  }
  return page_proc(page, message, wparam, lparam);
}

// One radio button per language record; choosing one switches the texts,
// captions and folder to that version at once.
INT_PTR CALLBACK version_page(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetupState& state = start_page(page, wparam, lparam, 7);
    for (int i = 0; i < state.language_count; ++i) {
      const char* name = record_text(state.languages[i], kLangVersionName);
      if (*name) SetDlgItemTextA(page, kVersionFirst + i, name);
    }
    CheckRadioButton(page, kVersionFirst, kVersionLast, kVersionFirst + state.current_language);
    focus(state.next_button);
    return FALSE;
  }
  SetupState* state = window_state(page);
  int id = LOWORD(wparam);
  if (message == WM_COMMAND && state && id >= kVersionFirst && id <= kVersionLast) {
    for (int i = 0; i < state->language_count; ++i) {
      if (IsDlgButtonChecked(page, kVersionFirst + i) == BST_CHECKED) {
        select_language(*state, i);
        init_page(*state, page, 7);
        break;
      }
    }
  }
  return page_proc(page, message, wparam, lparam);
}

}  // namespace

DLGPROC page_procedure(int page) {
  static const DLGPROC kProcedures[] = {
      welcome_page, information_page, licence_page, directory_page, confirmation_page,
      progress_page, end_page, nullptr, nullptr, nullptr, version_page,
  };
  return page >= 0 && page < (int)(sizeof kProcedures / sizeof kProcedures[0]) ? kProcedures[page]
                                                                                : nullptr;
}
