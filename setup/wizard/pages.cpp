// Page procedures. Each one starts with the common set-up (page_proc, then
// init_page with its buttons), does its own work, and hands on every
// message it does not handle. Button commands (Next 1, Cancel 2, Back 1045)
// reach a page first; answering with set_message_result keeps the button
// bar from acting on them.
#include "wizard/pages.h"

#include <commctrl.h>
#include <shlobj.h>

#include "actions/event_programs.h"
#include "actions/install_run.h"
#include "actions/page_figures.h"
#include "actions/target_checks.h"
#include "core/error_codes.h"
#include "core/file_record.h"
#include "core/package_format.h"
#include "core/string_table.h"
#include "wizard/markup.h"
#include "wizard/page_engine.h"

namespace {

// Every local text buffer here has this size. It is also the size that format_with_number's out
// must have, and both append and format_with_argument bound their writes by it.
const int kTextSize = 1024;

// The common set-up of WM_INITDIALOG.
SetupState& start_page(HWND page, WPARAM wparam, LPARAM lparam, uint32_t mask) {
  // The engine's procedure handles WM_INITDIALOG before the page does its own set-up. The lparam
  // of that message is the SetupState the page was created with.
  page_proc(page, WM_INITDIALOG, wparam, lparam);
  SetupState& state = *(SetupState*)lparam;
  init_page(state, page, mask);
  return state;
}

// The state keeps its button handles as void*, so this helper takes them as they are.
void focus(void* window) { SetFocus((HWND)window); }

// Only the control id in the low word is compared. Every notification from that control therefore
// counts as a click, whatever code it carries in the high word.
bool is_button(WPARAM wparam, int id) { return LOWORD(wparam) == id; }

#define NOINLINE __attribute__((noinline))

HWND control(HWND page, int id) { return GetDlgItem(page, id); }
// The text goes through set_markup_text, so package markup applies. Passing "" clears the control.
NOINLINE void show(SetupState& state, HWND page, int id, const char* text) {
  set_markup_text(state, control(page, id), text);
}
// Entry (group, index) in control `id`.
NOINLINE void show_entry(SetupState& state, HWND page, int id, int group, int index) {
  show(state, page, id, string_at(state, group, index));
}
// The flags are the first 16-bit value of the current language record. With no record the result
// is 0, which turns off every feature tested against it: the folder becomes read-only and no end
// options are shown.
uint16_t language_flags(const SetupState& state) {
  const uint8_t* record = state.current_language_record;
  return record ? get_u16(record) : 0;
}
// Message (7, index).
NOINLINE int tell(SetupState& state, int index, unsigned style) {
  // The message index is also given to show_message as its id. The answer is returned so callers
  // can compare it with kIdYes or kIdNo.
  return show_message(state, string_at(state, kGroupMessages, index), style, index);
}
// A child's rectangle in the page's client coordinates; false (and r
// unchanged) when the layout has no such control.
NOINLINE bool child_rect(HWND page, int id, RECT& r) {
  HWND c = control(page, id);
  if (!c) return false;
  GetWindowRect(c, &r);
  // The RECT is laid out as two POINTs, so mapping 2 points converts both corners from screen to
  // page client coordinates at once.
  MapWindowPoints(NULL, page, (POINT*)&r, 2);
  return true;
}

INT_PTR CALLBACK welcome_page(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_INITDIALOG) return page_proc(page, message, wparam, lparam);
  focus(start_page(page, wparam, lparam, kButtonsAll).next_button);
  // Returning FALSE tells the dialog manager that focus has already been set, so it does not move
  // focus to the first control.
  return FALSE;
}

INT_PTR CALLBACK information_page(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_INITDIALOG) return page_proc(page, message, wparam, lparam);
  SetupState& state = start_page(page, wparam, lparam, kButtonsAll);
  // A non-empty entry replaces the Next button's caption. An empty one keeps the caption that
  // init_page gave it.
  const char* next = string_at(state, kPageInformation, kEntryText2);
  if (*next) set_markup_text(state, (HWND)state.next_button, next);
  focus(state.next_button);
  return FALSE;
}

// Built afresh each time it is shown: coming back with Back starts again
// at "do not agree".
INT_PTR CALLBACK licence_page(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    // Next waits for "agree".
    SetupState& state = start_page(page, wparam, lparam, kButtonBack | kButtonCancel);
    // Each time the page is built it starts at decline, and its button mask has no Next.
    CheckRadioButton(page, kLicenceAgree, kLicenceDecline, kLicenceDecline);
    focus(state.cancel_button);
    return FALSE;
  }
  SetupState* state = window_state(page);
  if (message == WM_COMMAND && state &&
      (is_button(wparam, kLicenceAgree) || is_button(wparam, kLicenceDecline))) {
    // Any command of "agree" counts: a plain radio button is never checked.
    uint32_t mask = state->button_mask & ~(uint32_t)kButtonNext;
    // Next is first cleared from the current mask and then added back only for agree. Decline
    // therefore removes Next, and Back and Cancel stay as they were in both cases.
    if (is_button(wparam, kLicenceAgree)) mask |= kButtonNext;
    set_buttons(*state, mask);
  }
  // The radio command still reaches page_proc after the buttons have been updated.
  return page_proc(page, message, wparam, lparam);
}

void show_megabytes(SetupState& state, HWND page, int id, uint32_t megabytes) {
  char text[kTextSize];
  format_with_number(text, string_at(state, kPageDirectory, kEntryMegabytes), megabytes);
  show(state, page, id, text);
}

// The cluster size that free_disk_space reports is passed, together with the current file list, to
// needed_megabytes. The figures are recomputed on page init, on each change of the edit's text and
// after a browse.
void update_space_figures(SetupState& state, HWND page) {
  uint32_t cluster_kib;
  uint32_t free_kib = free_disk_space(state.install_dir, &cluster_kib);
  show_megabytes(state, page, kSpaceAvailable, available_megabytes(free_kib));
  show_megabytes(state, page, kSpaceNeeded,
                 needed_megabytes(state.current_file_list, state.current_file_count, cluster_kib));
}

// start is the lParam of BROWSEINFOA, which is the caller's path buffer. On init, OK is enabled
// only for a non-empty start that enter_directory accepts, and the dialog then selects that path.
// On a selection change, OK is enabled only when the item has a file-system path. Other messages
// leave OK alone.
int CALLBACK browse_callback(HWND dialog, UINT message, LPARAM lparam, LPARAM start) {
  char path[MAX_PATH];
  BOOL ok;
  if (message == BFFM_INITIALIZED) {
    // The && stops at an empty start, so enter_directory is never called with "".
    ok = *(const char*)start && enter_directory((const char*)start);
    if (ok) SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, start);
  } else if (message == BFFM_SELCHANGED) {
    ok = SHGetPathFromIDListA((LPITEMIDLIST)lparam, path) && *path;
  } else {
    return 0;
  }
  SendMessageA(dialog, BFFM_ENABLEOK, 0, ok);
  return 0;
}

// The shell's folder dialog, starting at `path` when it exists; the chosen
// folder replaces it. True when the user chose one.
bool browse_for_directory(SetupState& state, HWND owner, char* path) {
  IMalloc* allocator;
  // The shell allocator is needed to free the item list that SHBrowseForFolderA returns.
  if (SHGetMalloc(&allocator) != S_OK) return false;
  // path serves three roles: it is the start folder handed to the callback, the buffer the dialog
  // writes the chosen display name into, and finally the buffer SHGetPathFromIDListA writes the
  // full path into. The caller passes a buffer of kMaxPath.
  BROWSEINFOA info = {owner, NULL, path, string_at(state, kGroupMessages, kMsgBrowseTitle),
                      BIF_NEWDIALOGSTYLE, browse_callback, (LPARAM)path, 0};
  LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
  bool found = false;
  if (chosen) {
    found = SHGetPathFromIDListA(chosen, path);
    // The item list is freed even when it cannot be turned into a path, and in that case the
    // result is false.
    allocator->Free(chosen);
  }
  allocator->Release();
  return found;
}

// Next: the folder is made and checked; a message or a declined question
// keeps the wizard on the page.
bool directory_accepted(SetupState& state, HWND page) {
  // The edit's text goes straight into install_dir, so the state holds what was typed even when
  // the folder is then rejected.
  GetDlgItemTextA(page, kDirectoryEdit, state.install_dir, kMaxPath);
  int invalid = validate_directory(state);
  // Zero means valid. A positive result is the index of the message to show, and a negative result
  // rejects the folder without any message here.
  if (invalid) {
    if (invalid > 0) tell(state, invalid, kStyleInfo);
    return false;
  }
  if (!find_required_file(state)) {
    tell(state, kErrRequiredFileMissing, kStyleInfo);
    return false;
  }
  // While check_target runs, the first text shows the checking message and the next two are blank.
  // The loop below then puts back the page's own entries: for i = 1, control kControlText+1 gets
  // entry kEntryText1+1, and so on up to i = 3.
  show_entry(state, page, kControlText + 1, kGroupMessages, kMsgChecking);
  show(state, page, kControlText + 2, "");
  show(state, page, kControlText + 3, "");
  int found = check_target(state);
  for (int i = 1; i < 4; ++i)
    show_entry(state, page, kControlText + i, kPageDirectory, kEntryText1 + i);
  // A folder too deep for the package's paths: another one must be chosen.
  if (found & kTargetTooLong) {
    tell(state, kErrInvalidDirectory, kStyleInfo);
    return false;
  }
  // A lack of space is asked as a question: Yes goes on, and any other answer keeps the wizard on
  // the page. The tests run in a fixed order, too long first, then space, then in use.
  if ((found & kTargetNoSpace) &&
      tell(state, kErrNotEnoughSpace, kStyleQuestion) != kIdYes)
    return false;
  // The in-use message has message_argument filled into its %s. Whatever the answer to it, the
  // wizard stays on the page.
  if (found & kTargetInUse) {
    char text[kTextSize];
    format_with_argument(text, kTextSize, string_at(state, kGroupMessages, kErrFileInUse),
                         state.message_argument);
    show_message(state, text, MB_ICONQUESTION, kErrFileInUse);
    return false;
  }
  // target_checked becomes true only after every test above has passed.
  state.target_checked = true;
  return true;
}

INT_PTR CALLBACK directory_page(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetupState& state = start_page(page, wparam, lparam, kButtonsAll);
    char shown[kMaxPath];
    // The edit shows the folder without a trailing backslash, while install_dir itself keeps one.
    copy_path(shown, state.install_dir);
    remove_backslash(shown);
    SetDlgItemTextA(page, kDirectoryEdit, shown);
    add_backslash(state.install_dir);
    // Both flags are cleared each time the page is shown, so coming back to it with Back means
    // Next has to pass the checks again.
    state.required_file_found = state.target_checked = false;
    show_entry(state, page, kSpaceNeededLabel, kPageDirectory, kEntrySpaceNeededLabel);
    show_entry(state, page, kSpaceAvailableLabel, kPageDirectory, kEntrySpaceAvailableLabel);
    update_space_figures(state, page);
    HWND edit = control(page, kDirectoryEdit);
    SetDlgItemTextA(page, kDirectoryBrowse, "...");
    // Focus goes to Next when a folder is already set, and to the edit when it is empty.
    void* first = state.install_dir[0] ? state.next_button : (void*)edit;
    // Without kLangFolderChangeable, the edit is read-only, Browse is disabled, and focus always
    // goes to Next.
    if (!(language_flags(state) & kLangFolderChangeable)) {
      SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
      EnableWindow(control(page, kDirectoryBrowse), FALSE);
      first = state.next_button;
    }
    focus(first);
    return FALSE;
  }
  SetupState* state = window_state(page);
  if (message != WM_COMMAND || !state) return page_proc(page, message, wparam, lparam);
  int id = LOWORD(wparam);
  char* dir = state->install_dir;
  // Any notification from the edit re-reads its text. The folder and the space figures are updated
  // only when the text differs from install_dir.
  if (id == kDirectoryEdit) {
    char typed[kMaxPath];
    GetDlgItemTextA(page, kDirectoryEdit, typed, kMaxPath);
    if (!same_text(typed, dir)) {
      copy_path(dir, typed);
      update_space_figures(*state, page);
    }
  } else if (id == kDirectoryBrowse) {
    // Browsing starts from whatever is in the edit, and that text is also taken into install_dir.
    GetDlgItemTextA(page, kDirectoryEdit, dir, kMaxPath);
    char chosen[kMaxPath];
    copy_path(chosen, dir);
    if (browse_for_directory(*state, page, chosen)) {
      copy_path(dir, chosen);
      remove_backslash(dir);
      const char* name = record_text(state->current_language_record, kLangProductName);
      int length = lstrlenA(dir), name_length = lstrlenA(name);
      // The product name is appended only when the flag is set, the name is not empty, and the
      // folder does not already end with it. For example, "C:\Programs" with name "App" becomes
      // "C:\Programs\App", while "C:\Programs\App" stays as it is. The length test keeps dir +
      // length - name_length from pointing before dir.
      if ((language_flags(*state) & kLangAppendProductName) && name_length &&
          (length < name_length || !same_text(dir + length - name_length, name))) {
        add_backslash(dir);  // a drive root has its backslash already
        append_path(dir, name);
      }
      SetDlgItemTextA(page, kDirectoryEdit, dir);
      update_space_figures(*state, page);
    }
  } else if (id == kControlNext && state->forced_page == kNoForcedPage &&
             !directory_accepted(*state, page)) {
    return set_message_result(page);
  }
  // Every other command, including an accepted Next, goes on to page_proc.
  return page_proc(page, message, wparam, lparam);
}

INT_PTR CALLBACK confirmation_page(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetupState& state = start_page(page, wparam, lparam, kButtonsAll);
    char folder[kMaxPath], text[kTextSize];
    // The folder is shown to the user without its trailing backslash.
    copy_path(folder, state.install_dir);
    remove_backslash(folder);
    // The entry is a package text: only its "%s" is replaced, nothing else
    // is read as a format.
    format_with_argument(text, kTextSize, string_at(state, kPageConfirmation, kEntryText2), folder);
    set_markup_text(state, GetDlgItem(page, kControlText + 1), text);
    // On this page the Next button carries the Start caption.
    set_button_caption(state, kButtonNext, kCaptionStart);
    focus(state.next_button);
    return FALSE;
  }
  SetupState* state = window_state(page);
  // The question is asked only when write_protected_found is set and the question text is not
  // empty. No cancels the Next, and any other answer lets the run begin.
  if (message == WM_COMMAND && state && is_button(wparam, kControlNext) &&
      state->write_protected_found) {
    const int kAsk = kMsgOverwriteReadOnly;
    const char* question = string_at(*state, kGroupMessages, kAsk);
    if (*question && show_message(*state, question, kStyleQuestion, kAsk) == kIdNo)
      return set_message_result(page);
  }
  return page_proc(page, message, wparam, lparam);
}

// Progress output of the run; installed while the progress page exists.
void set_progress(SetupState& state, int percent) {
  // The unsigned cast catches negatives as well. For example, -5 becomes a huge unsigned value and
  // is shown as 100, and 150 is also shown as 100.
  if ((unsigned)percent > 100) percent = 100;
  HWND page = (HWND)state.page_window;
  char text[16];
  // The result is, for example, "42%", which fits the 16-byte buffer for any value from 0 to 100.
  wsprintfA(text, "%d%%", percent);
  show(state, page, kPercent, text);
  SendDlgItemMessageA(page, kProgressBar, PBM_SETPOS, percent, 0);
}

void show_current_file(SetupState& state, const char* path) {
  char shown[2 * kMaxPath];
  // shorten_path works on this copy, so the caller's path is not changed.
  lstrcpynA(shown, path, sizeof shown);
  shorten_path(shown, 30);
  show(state, (HWND)state.page_window, kCurrentFile, shown);
}

void show_run_texts(SetupState& state, const char* subtitle, const char* text) {
  // The subtitle goes to the banner window and the text goes to the page, so both must exist while
  // the run is reporting.
  show(state, (HWND)state.banner, kControlSubtitle, subtitle);
  show(state, (HWND)state.page_window, kControlText + 1, text);
}

NOINLINE void attach_progress_page(SetupState& state, HWND page, bool attach) {
  // The range 0 to 100 matches the values that set_progress clamps to.
  SendDlgItemMessageA(page, kProgressBar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  SetupCallbacks& c = state.callbacks;
  // On detach the three callbacks are set back to null, so the run stops writing into the page
  // once it is destroyed.
  c.show_progress = attach ? set_progress : nullptr;
  c.show_current_file = attach ? show_current_file : nullptr;
  c.show_run_texts = attach ? show_run_texts : nullptr;
}

// Progress page: starts the run; the page loop performs its steps.
INT_PTR CALLBACK progress_page(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    // Only Cancel is offered on this page, and its caption is set to the Cancel caption.
    SetupState& state = start_page(page, wparam, lparam, kButtonCancel);
    attach_progress_page(state, page, true);
    set_button_caption(state, kButtonCancel, kCaptionCancel);
    focus(state.cancel_button);
    // When a page is forced, the page is only shown and no run is started.
    if (state.forced_page != kNoForcedPage) return FALSE;
    // A failed start goes on to the end page, which names the reason.
    if (!start_installation(state))
      state.page_result = kPageResultNext;
    else if (state.downloading)
      show_run_texts(state, string_at(state, kPageProgress, kEntryDownloadSubtitle),
                     string_at(state, kPageProgress, kEntryDownloadText));
    return FALSE;
  }
  SetupState* state = window_state(page);
  // The WM_DESTROY still goes on to page_proc after the page has been detached.
  if (message == WM_DESTROY && state) attach_progress_page(*state, page, false);
  if (message == WM_COMMAND && state && is_button(wparam, kControlCancel) &&
      state->forced_page == kNoForcedPage) {
    // The run stops once the step in progress is done (run_page): this may
    // be called from the message pump inside a step's read.
    if (!state->cancel_locked && confirm(*state, kMsgConfirmCancelRun, kErrCancelled)) {
      state->page_result = kPageResultEnd;
      state->cancelled = true;
    }
    return set_message_result(page);
  }
  return page_proc(page, message, wparam, lparam);
}

// text must sit in a buffer of kTextSize. The copy is bounded by the room left after its current
// length.
NOINLINE void append(char* text, const char* more) {
  int n = lstrlenA(text);
  lstrcpynA(text + n, more, kTextSize - n);
}

// The reason of a failure: the message of error_code with its file, the
// system's own words for a Windows error, the decoder's number for invalid
// data.
void failure_reason(SetupState& state, char* reason) {
  int code = state.error_code;
  const char* argument = state.message_argument;
  reason[0] = 0;
  // A copy failure gives the file name, ": ", and the system's text for system_error. For example,
  // with argument "app.dll" the result starts "app.dll: ".
  if (code == kErrCopyFailed) {
    append(reason, argument);
    append(reason, ": ");
    int n = lstrlenA(reason);
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL,
                   state.system_error, 0, reason + n, 500, NULL);
    return;
  }
  char message[kTextSize];
  // For every code other than a copy failure, the message of that code is used with the argument
  // filled in.
  format_with_argument(message, kTextSize, string_at(state, kGroupMessages, code), argument);
  // Invalid data puts the argument in front, followed by ": " only when the argument is not empty.
  if (code == kErrInvalidData) {
    append(reason, argument);
    if (*argument) append(reason, ": ");
  }
  append(reason, message);
  if (code == kErrInvalidData && state.last_stream_error) {
    // The stream error is written as four upper-case hex digits. For example, 31 gives " (error
    // 001F)".
    wsprintfA(message, " (error %4.4X)", state.last_stream_error);
    append(reason, message);
  }
}

// The failure text takes the room of the three texts.
void show_failure(SetupState& state, HWND page) {
  char reason[kTextSize], text[kTextSize];
  // Down to the lowest of the texts it replaces that the layout has.
  RECT r = {}, below;
  child_rect(page, kControlText, r);
  int bottom = r.bottom;
  // Each of the next two texts that exists moves bottom down to its own bottom and is then hidden.
  // For example, a first text spanning 10 to 30 with the third ending at 90 grows to a height of
  // 80.
  for (int id = kControlText + 1; id <= kControlText + 2; ++id) {
    if (child_rect(page, id, below)) bottom = below.bottom;
    ShowWindow(control(page, id), SW_HIDE);
  }
  SetWindowPos(control(page, kControlText), NULL, 0, 0, r.right - r.left, bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A cancel shows its message alone. Any other failure puts the reason into the %s of the page's
  // failure entry.
  if (state.error_code == kErrCancelled) {
    lstrcpynA(text, string_at(state, kGroupMessages, kErrCancelled), kTextSize);
  } else {
    failure_reason(state, reason);
    format_with_argument(text, kTextSize, string_at(state, kPageEnd, kEntryFailure), reason);
  }
  show(state, page, kControlText, text);
  // cancelled is set for every failure, not only for a cancel by the user.
  state.cancelled = true;
}

// Success: the end actions the version offers; the check box takes the
// button's place when the button is not shown and its text is free.
void show_success(SetupState& state, HWND page) {
  uint16_t flags = language_flags(state);
  HWND documents = control(page, kEndDocuments), programs = control(page, kEndRunPrograms);
  const char* open_caption = string_at(state, kPageEnd, kEntryDocumentsButton);
  const char* run_caption = string_at(state, kPageEnd, kEntryProgramsCheckBox);
  // The documents button is shown only when the flag is set and its caption is not empty.
  bool button = (flags & kLangEndOption1) && *open_caption;
  if (button) {
    set_markup_text(state, documents, open_caption);
    ShowWindow(documents, SW_SHOW);
  }
  // The programs check box needs no pending restart, the flag, and a non-empty caption.
  if (!state.restart_requested && (flags & kLangEndOption2) && *run_caption) {
    set_markup_text(state, programs, run_caption);
    ShowWindow(programs, SW_SHOW);
    // When no documents button is shown and entry text 2 is empty, the check box moves up to the
    // button's top while keeping its own left. Text 1 then takes entry text 3, and text 2 is
    // cleared.
    if (!button && !*string_at(state, kPageEnd, kEntryText2)) {
      RECT target, own;
      if (child_rect(page, kEndDocuments, target) && child_rect(page, kEndRunPrograms, own))
        SetWindowPos(programs, NULL, own.left, target.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      show_entry(state, page, kControlText + 1, kPageEnd, kEntryText3);
      show(state, page, kControlText + 2, "");
    }
  }
  show(state, page, kControlText + 3, "");
  // The end page's event programs run on every success.
  run_event_programs(state, kEventEndPage, kKindAll, true);
}

// End page: success or the reason of the failure; Next ends the wizard.
INT_PTR CALLBACK end_page(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    // The state is read from lparam directly because the scan and the restart decision below have
    // to come before start_page.
    SetupState& state = *(SetupState*)lparam;
    // A file that could not be replaced fails the run like any error, so
    // it is looked for before the restart is decided.
    uint8_t* record = state.current_file_list;
    // The loop steps through the list by each record's own length field. It stops after
    // current_file_count records, or at once when there is no list.
    for (uint32_t i = 0; record && i < state.current_file_count;
         ++i, record += record_u32(record, kRecLength))
      if (!state.error_code && record_state(record) == kOutcomeFailed)
        state.error_code = kErrCannotReplace;
    if (*string_at(state, kPageEnd, kEntryAlwaysRestart)) state.restart_requested = kRestartNeeded;
    // The order matters here: a non-empty always-restart text asks for a restart, but any error,
    // including the one just set, takes it back.
    if (state.error_code) state.restart_requested = kRestartNone;
    start_page(page, wparam, lparam, kButtonNext | kCancelAtOnce);
    show(state, page, kControlText + 3, "");
    ShowWindow(control(page, kEndDocuments), SW_HIDE);
    // The check box gets its saved state before it is hidden. show_success may show it again.
    CheckDlgButton(page, kEndRunPrograms, state.run_programs_at_end ? BST_CHECKED : BST_UNCHECKED);
    ShowWindow(control(page, kEndRunPrograms), SW_HIDE);
    if (state.error_code) show_failure(state, page);
    else show_success(state, page);
    focus(state.next_button);
    return FALSE;
  }
  SetupState* state = window_state(page);
  int id = LOWORD(wparam);
  if (message != WM_COMMAND || !state) return page_proc(page, message, wparam, lparam);
  // Next and Cancel both end the wizard. The documents button runs the on-request document
  // programs, and the check box stores its state. Each of these is answered here.
  if (id == kControlNext || id == kControlCancel) state->page_result = kPageResultEnd;
  else if (id == kEndDocuments) run_event_programs(*state, kEventOnRequest, kKindDocuments, true);
  else if (id == kEndRunPrograms)
    state->run_programs_at_end = IsDlgButtonChecked(page, kEndRunPrograms) == BST_CHECKED;
  else return page_proc(page, message, wparam, lparam);
  return set_message_result(page);
}

// One radio button per language record; choosing one switches the texts,
// captions and folder to that version at once.
INT_PTR CALLBACK version_page(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetupState& state = start_page(page, wparam, lparam, kButtonsAll);
    // There is one radio button per language record, starting at kVersionFirst. An empty version
    // name leaves the template's own text on its button.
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
  // The first checked button among the language_count buttons picks the language. init_page then
  // applies the new language's texts, and the command still goes on to page_proc.
  if (message == WM_COMMAND && state && id >= kVersionFirst && id <= kVersionLast) {
    for (int i = 0; i < state->language_count; ++i) {
      if (IsDlgButtonChecked(page, kVersionFirst + i) == BST_CHECKED) {
        select_language(*state, i);
        init_page(*state, page, kButtonsAll);
        break;
      }
    }
  }
  return page_proc(page, message, wparam, lparam);
}

INT_PTR CALLBACK restart_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // Before WM_INITDIALOG there may be no state, and such messages return FALSE at the end.
  SetupState* state = window_state(dialog);
  if (message == WM_INITDIALOG) {
    // The state pointer is kept in the dialog's user data.
    SetWindowLongPtrA(dialog, GWLP_USERDATA, lparam);
    state = (SetupState*)lparam;
    // Every child control gets the layout font.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      SendMessageA(c, WM_SETFONT, (WPARAM)state->layout_font, FALSE);
    SetWindowTextA(dialog, string_at(*state, kGroupMessages, kMsgTitle));
    show_entry(*state, dialog, IDOK, kGroupCaptions, kCaptionRestart);
    show_entry(*state, dialog, IDCANCEL, kGroupCaptions, kCaptionExit);
    show_entry(*state, dialog, kControlText, kPageEnd, kEntryRestartQuestion);
    return TRUE;
  }
  // OK and Cancel close the dialog with their own id, and ask_for_restart tests that id against
  // IDOK.
  if (message == WM_COMMAND && (wparam == IDOK || wparam == IDCANCEL)) {
    EndDialog(dialog, wparam);
    return TRUE;
  }
  // All other messages go to handle_notify when a state exists.
  return state ? handle_notify(*state, dialog, message, wparam, lparam) : FALSE;
}

}  // namespace

void format_with_number(char* out, const char* text, uint32_t number) {
  char format[kTextSize], digits[12];
  lstrcpynA(format, text, kTextSize);
  // Every "%d" becomes "%s", so the number is inserted as text by format_with_argument. For
  // example, "Needs %d MB" with 42 gives "Needs 42 MB". The text is cut at 1023 characters.
  for (char* p = format; *p; ++p)
    if (p[0] == '%' && p[1] == 'd') p[1] = 's';
  wsprintfA(digits, "%u", number);
  format_with_argument(out, kTextSize, format, digits);
}

void ask_for_restart(SetupState& state) {
  // Cancel, closing the dialog, or an empty question text all leave restart_requested as it was.
  if (*string_at(state, kPageEnd, kEntryRestartQuestion) &&
      DialogBoxParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(kRestartDialog),
                      (HWND)state.wizard_frame, restart_dialog, (LPARAM)&state) == IDOK &&
      !state.uninstall_mode)
    state.restart_requested = kRestartAccepted;
}

DLGPROC page_procedure(int page) {
  // The table is indexed by page number. Numbers 7 to 9 have no procedure, and 10 is the version
  // page.
  static const DLGPROC kProcedures[] = {
      welcome_page, information_page, licence_page, directory_page, confirmation_page,
      progress_page, end_page, nullptr, nullptr, nullptr, version_page,
  };
  // Numbers outside the table get null as well. For example, 3 gives directory_page, while 8 and
  // 11 give null.
  return page >= 0 && page < (int)(sizeof kProcedures / sizeof kProcedures[0]) ? kProcedures[page]
                                                                                : nullptr;
}
