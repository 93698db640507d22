// Drives a running installer wizard from outside, the way a user would:
// finds its windows by class and control id, reads texts, states and
// character formats, presses buttons, answers message boxes and captures
// the screen. One command per run; results go to standard output, and a
// command that cannot be done ends with exit code 1 and a reason.
//
//   wait-page TEXT [MS]       until control 1046 or 1000 shows TEXT (substring)
//   text ID                   window text of control ID
//   state ID                  "enabled checked visible" as 0/1
//   set-text ID TEXT          replaces the text of an edit box, as typing would
//   click ID                  presses button ID (posted, so a modal box may follow)
//   msgbox [MS]               text of the installer's message box, when one shows
//   answer ID                 presses button ID of that message box
//   no-msgbox                 fails when a message box is showing
//   close-frame               the frame's close command (system menu)
//   format ID FROM TO         "effects mask height colour" of a rich text range
//   char-point ID INDEX       screen position of a character, for mouse clicks
//   first-line ID             first line a text box shows (0: its top)
//   focus                     control id of the focused control (0: none)
//   frame-window              X11-style decimal handle of the wizard frame
//   shot FILE.bmp             the main window as a 24-bit picture
//   wait-gone [MS]            until no installer window exists
//   hold FILE                 keeps FILE open without sharing until ended
//   box TITLE [MS]            text of a top-level message box titled TITLE
//                             (the uninstaller's), when one shows
//   box-answer TITLE ID       presses button ID of that message box
//   window TITLE [MS]         "visible enabled" of a top-level window titled
//                             TITLE that is not a message box, when one shows
#include <windows.h>
#include <richedit.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

HWND find_main() { return FindWindowA("SetupRunClass", NULL); }

bool has_class(HWND w, const char* name) {
  char c[64] = {};
  GetClassNameA(w, c, sizeof c);
  return lstrcmpiA(c, name) == 0;
}

struct Search {
  HWND owner;
  HWND found;
};

BOOL CALLBACK owned_dialog(HWND w, LPARAM p) {
  Search* s = (Search*)p;
  if (has_class(w, "#32770") && GetWindow(w, GW_OWNER) == s->owner && IsWindowVisible(w)) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

// The frame is a child dialog of the main window, or a pop-up it owns.
HWND find_frame(HWND main) {
  for (HWND c = GetWindow(main, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (has_class(c, "#32770")) return c;
  Search s = {main, NULL};
  EnumWindows(owned_dialog, (LPARAM)&s);
  return s.found;
}

// A message box belongs to the frame or the main window; it has the static
// text 0xFFFF of the system's message boxes, or 1000 of the restart question.
HWND find_message_box() {
  HWND main = find_main();
  if (!main) return NULL;
  HWND frame = find_frame(main);
  HWND owners[2] = {frame, main};
  for (HWND owner : owners) {
    if (!owner) continue;
    Search s = {owner, NULL};
    EnumWindows(owned_dialog, (LPARAM)&s);
    if (s.found && s.found != frame && (GetDlgItem(s.found, 0xFFFF) || GetDlgItem(s.found, 1000)))
      return s.found;
  }
  return NULL;
}

struct ControlSearch {
  int id;
  HWND found;
  HWND hidden;
};

BOOL CALLBACK control_with_id(HWND w, LPARAM p) {
  ControlSearch* s = (ControlSearch*)p;
  if (GetDlgCtrlID(w) != s->id || has_class(w, "#32770")) return TRUE;
  if (IsWindowVisible(w)) {
    s->found = w;
    return FALSE;
  }
  if (!s->hidden) s->hidden = w;
  return TRUE;
}

// Visible controls win: the banner, page and button bar share no ids, but
// a hidden window may keep old ones.
HWND find_control(int id) {
  HWND main = find_main();
  if (!main) return NULL;
  HWND frame = find_frame(main);
  ControlSearch s = {id, NULL, NULL};
  if (frame) EnumChildWindows(frame, control_with_id, (LPARAM)&s);
  if (!s.found && !s.hidden) EnumChildWindows(main, control_with_id, (LPARAM)&s);
  return s.found ? s.found : s.hidden;
}

std::string text_of(HWND w) {
  int n = (int)SendMessageA(w, WM_GETTEXTLENGTH, 0, 0);
  std::string t(n + 1, '\0');
  SendMessageA(w, WM_GETTEXT, n + 1, (LPARAM)&t[0]);
  t.resize(strlen(t.c_str()));
  return t;
}

int fail(const char* why, const char* what = "") {
  printf("error: %s %s\n", why, what);
  return 1;
}

bool wait_for(int ms, bool (*ready)(void*), void* context) {
  for (int waited = 0;; waited += 50) {
    if (ready(context)) return true;
    if (waited >= ms) return false;
    Sleep(50);
  }
}

// Memory in the installer's process, for messages whose argument is a
// pointer (the system does not carry these between processes).
struct Remote {
  HANDLE process = NULL;
  void* memory = NULL;
  explicit Remote(HWND w, SIZE_T size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process) memory = VirtualAllocEx(process, NULL, size, MEM_COMMIT, PAGE_READWRITE);
  }
  ~Remote() {
    if (memory) VirtualFreeEx(process, memory, 0, MEM_RELEASE);
    if (process) CloseHandle(process);
  }
  bool put(const void* data, SIZE_T size) {
    return WriteProcessMemory(process, memory, data, size, NULL);
  }
  bool get(void* data, SIZE_T size) { return ReadProcessMemory(process, memory, data, size, NULL); }
};

int format_of(HWND control, int from, int to) {
  Remote remote(control, sizeof(CHARRANGE) + sizeof(CHARFORMATA));
  if (!remote.memory) return fail("cannot reach the installer's memory");
  // The wizard collapses every selection it hears of: keep it deaf meanwhile.
  LRESULT mask = SendMessageA(control, EM_GETEVENTMASK, 0, 0);
  SendMessageA(control, EM_SETEVENTMASK, 0, 0);
  CHARRANGE range = {from, to};
  remote.put(&range, sizeof range);
  SendMessageA(control, EM_EXSETSEL, 0, (LPARAM)remote.memory);
  CHARFORMATA format = {};
  format.cbSize = sizeof format;
  remote.put(&format, sizeof format);
  SendMessageA(control, EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)remote.memory);
  remote.get(&format, sizeof format);
  SendMessageA(control, EM_SETSEL, (WPARAM)-1, 0);
  SendMessageA(control, EM_SETEVENTMASK, 0, mask);
  printf("effects=%#lx mask=%#lx height=%ld colour=%#lx\n", format.dwEffects, format.dwMask,
         format.yHeight, format.crTextColor);
  return 0;
}

int char_point(HWND control, int index) {
  Remote remote(control, sizeof(POINTL));
  if (!remote.memory) return fail("cannot reach the installer's memory");
  POINTL p = {};
  remote.put(&p, sizeof p);
  SendMessageA(control, EM_POSFROMCHAR, (WPARAM)remote.memory, index);
  remote.get(&p, sizeof p);
  POINT screen = {p.x + 2, p.y + 4};
  ClientToScreen(control, &screen);
  printf("%ld %ld\n", screen.x, screen.y);
  return 0;
}

int save_shot(const char* file) {
  HWND main = find_main();
  if (!main) return fail("no installer window");
  RECT r;
  GetWindowRect(main, &r);
  HWND frame = find_frame(main);
  if (frame && !IsChild(main, frame)) {  // a pop-up frame may stick out
    RECT f;
    GetWindowRect(frame, &f);
    UnionRect(&r, &r, &f);
  }
  int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(NULL);
  HDC dc = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = NULL;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  DWORD row = ((DWORD)w * 3 + 3) & ~3u;
  BITMAPFILEHEADER head = {};
  head.bfType = 0x4D42;
  head.bfOffBits = sizeof head + sizeof info.bmiHeader;
  head.bfSize = head.bfOffBits + row * h;
  FILE* out = fopen(file, "wb");
  bool ok = out && fwrite(&head, sizeof head, 1, out) == 1 &&
            fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
            fwrite(bits, row * h, 1, out) == 1;
  if (out) fclose(out);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(NULL, screen);
  return ok ? 0 : fail("cannot write", file);
}

struct PageWait {
  const char* text;
};

bool page_shows(void* p) {
  const char* want = ((PageWait*)p)->text;
  if (find_message_box()) return false;
  for (int id : {1046, 1000}) {
    HWND c = find_control(id);
    if (c && IsWindowVisible(c) && text_of(c).find(want) != std::string::npos) return true;
  }
  return false;
}

bool box_shows(void*) { return find_message_box() != NULL; }

// A top-level window with the title; boxes are dialogs with the message
// boxes' text control, windows are anything else.
HWND find_titled(const char* title, bool box) {
  for (HWND w = FindWindowExA(NULL, NULL, NULL, title); w; w = FindWindowExA(NULL, w, NULL, title))
    if (IsWindowVisible(w) && (has_class(w, "#32770") && GetDlgItem(w, 0xFFFF)) == box) return w;
  return NULL;
}

struct TitledWait {
  const char* title;
  bool box;
};

bool titled_shows(void* p) {
  TitledWait* t = (TitledWait*)p;
  return find_titled(t->title, t->box) != NULL;
}
bool all_gone(void*) { return find_main() == NULL; }

int arg_int(int argc, char** argv, int i, int fallback) {
  return i < argc ? atoi(argv[i]) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return fail("usage: wizard_driver COMMAND [ARGS]");
  std::string cmd = argv[1];
  setvbuf(stdout, NULL, _IONBF, 0);

  if (cmd == "wait-page") {
    if (argc < 3) return fail("wait-page needs a text");
    PageWait wait = {argv[2]};
    if (!wait_for(arg_int(argc, argv, 3, 10000), page_shows, &wait))
      return fail("page not shown:", argv[2]);
    return 0;
  }
  if (cmd == "msgbox") {
    if (!wait_for(arg_int(argc, argv, 2, 5000), box_shows, NULL)) return fail("no message box");
    HWND box = find_message_box();
    HWND text = GetDlgItem(box, 0xFFFF);
    printf("%s\n", text_of(text ? text : GetDlgItem(box, 1000)).c_str());
    return 0;
  }
  if (cmd == "box" || cmd == "window") {
    if (argc < 3) return fail("box and window need a title");
    TitledWait wait = {argv[2], cmd == "box"};
    if (!wait_for(arg_int(argc, argv, 3, 5000), titled_shows, &wait))
      return fail("not shown:", argv[2]);
    HWND w = find_titled(argv[2], wait.box);
    if (wait.box) printf("%s\n", text_of(GetDlgItem(w, 0xFFFF)).c_str());
    else printf("%d %d\n", IsWindowVisible(w) ? 1 : 0, IsWindowEnabled(w) ? 1 : 0);
    return 0;
  }
  if (cmd == "box-answer") {
    if (argc < 4) return fail("box-answer needs a title and a button");
    HWND box = find_titled(argv[2], true);
    if (!box) return fail("no message box", argv[2]);
    HWND button = GetDlgItem(box, atoi(argv[3]));
    if (!button) return fail("no such button in the message box");
    PostMessageA(button, BM_CLICK, 0, 0);
    for (int i = 0; i < 100 && IsWindow(box); ++i) Sleep(50);
    return IsWindow(box) ? fail("message box stays") : 0;
  }
  if (cmd == "hold") {
    if (argc < 3) return fail("hold needs a file");
    HANDLE h = CreateFileA(argv[2], GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE) return fail("cannot open", argv[2]);
    printf("held\n");
    Sleep(INFINITE);
  }
  if (cmd == "no-msgbox") {
    Sleep(300);
    if (HWND box = find_message_box())
      return fail("unexpected message box:", text_of(GetDlgItem(box, 0xFFFF)).c_str());
    return 0;
  }
  if (cmd == "answer") {
    HWND box = find_message_box();
    if (!box) return fail("no message box");
    HWND button = GetDlgItem(box, arg_int(argc, argv, 2, IDOK));
    if (!button) return fail("no such button in the message box");
    PostMessageA(button, BM_CLICK, 0, 0);
    for (int i = 0; i < 100 && IsWindow(box); ++i) Sleep(50);
    return IsWindow(box) ? fail("message box stays") : 0;
  }
  if (cmd == "close-frame") {
    HWND main = find_main();
    HWND frame = main ? find_frame(main) : NULL;
    if (!frame) return fail("no wizard frame");
    PostMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
  }
  if (cmd == "frame-window") {
    HWND main = find_main();
    HWND frame = main ? find_frame(main) : NULL;
    if (!frame) return fail("no wizard frame");
    printf("%lu\n", (unsigned long)(ULONG_PTR)frame);
    return 0;
  }
  if (cmd == "focus") {
    HWND main = find_main();
    DWORD pid = 0;
    DWORD thread = main ? GetWindowThreadProcessId(main, &pid) : 0;
    GUITHREADINFO info = {sizeof info};
    if (!thread || !GetGUIThreadInfo(thread, &info)) return fail("no installer thread");
    printf("%d\n", info.hwndFocus ? GetDlgCtrlID(info.hwndFocus) : 0);
    return 0;
  }
  if (cmd == "shot") {
    if (argc < 3) return fail("shot needs a file");
    return save_shot(argv[2]);
  }
  if (cmd == "wait-gone") {
    return wait_for(arg_int(argc, argv, 2, 10000), all_gone, NULL) ? 0
                                                                   : fail("installer still running");
  }

  // The rest name a control.
  if (argc < 3) return fail("missing control id");
  HWND control = find_control(atoi(argv[2]));
  if (!control) return fail("no control", argv[2]);
  if (cmd == "text") {
    printf("%s\n", text_of(control).c_str());
    return 0;
  }
  if (cmd == "set-text") {
    if (argc < 4) return fail("set-text needs a text");
    SendMessageA(control, WM_SETTEXT, 0, (LPARAM)argv[3]);
    // A single-line edit box reports this to the page with EN_CHANGE, as
    // it does for typing.
    return 0;
  }
  if (cmd == "state") {
    printf("%d %d %d\n", IsWindowEnabled(control) ? 1 : 0,
           SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0,
           IsWindowVisible(control) ? 1 : 0);
    return 0;
  }
  if (cmd == "click") {
    if (!IsWindowEnabled(control)) return fail("control is disabled:", argv[2]);
    PostMessageA(control, BM_CLICK, 0, 0);
    Sleep(100);
    return 0;
  }
  if (cmd == "format") {
    if (argc < 5) return fail("format needs a range");
    return format_of(control, atoi(argv[3]), atoi(argv[4]));
  }
  if (cmd == "first-line") {
    printf("%ld\n", (long)SendMessageA(control, EM_GETFIRSTVISIBLELINE, 0, 0));
    return 0;
  }
  if (cmd == "char-point") {
    if (argc < 4) return fail("char-point needs an index");
    return char_point(control, atoi(argv[3]));
  }
  return fail("unknown command", cmd.c_str());
}
