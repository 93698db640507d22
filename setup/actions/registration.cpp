#include "actions/registration.h"

#include <string.h>
#include <windows.h>

#include "actions/action_lists.h"
#include "actions/event_programs.h"
#include "common/system_libraries.h"
#include "core/file_record.h"
#include "core/fonts.h"
#include "core/package_format.h"

namespace {

const char kSharedKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const char kRunOnceKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// A fault inside a component's registration entry must not end the
// installer: an exception frame of our own resumes after the call. (The
// x86-64 build registers through regsvr32, in a process of its own.)
#ifdef __i386__
struct FaultFrame {
  FaultFrame* previous;
  void* handler;
  void* resume[5];
};

EXCEPTION_DISPOSITION __cdecl resume_after_fault(EXCEPTION_RECORD* record, void* frame, CONTEXT*,
                                                 void*) {
  if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
    return ExceptionContinueSearch;
  __builtin_longjmp(((FaultFrame*)frame)->resume, 1);
}

__attribute__((noinline)) void guarded_call(FARPROC entry) {
  FaultFrame frame;
  __asm__ volatile("movl %%fs:0, %0" : "=r"(frame.previous));
  frame.handler = (void*)resume_after_fault;
  if (__builtin_setjmp(frame.resume) == 0) {
    __asm__ volatile("movl %0, %%fs:0" : : "r"(&frame) : "memory");
    entry();
  }
  __asm__ volatile("movl %0, %%fs:0" : : "r"(frame.previous) : "memory");
}

// The component's own entry point, called from its folder.
void register_in_process(const char* path, bool do_register) {
  UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  char previous[MAX_PATH], folder[MAX_PATH];
  DWORD kept = GetCurrentDirectoryA(MAX_PATH, previous);
  lstrcpynA(folder, path, MAX_PATH);
  if (char* last = strrchr(folder, '\\')) {
    last[last - folder == 2] = 0;  // a drive root keeps its "\"
    SetCurrentDirectoryA(folder);
  }
  // Its own libraries come from its folder, not from the installer's.
  if (HMODULE module = LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH)) {
    FARPROC entry =
        GetProcAddress(module, do_register ? "DllRegisterServer" : "DllUnregisterServer");
    if (entry) guarded_call(entry);
    FreeLibrary(module);
  }
  if (kept && kept < MAX_PATH) SetCurrentDirectoryA(previous);
  SetErrorMode(mode);
}
#endif

// Registration left to the next start: "QXLaunch000" to "QXLaunch099"
// under RunOnce, the first free name. All taken: nothing to do, which
// counts as done; `scheduled` tells whether a value was written.
bool register_at_restart(SetupState& state, const char* command, const char* destination,
                         bool* scheduled) {
  *scheduled = false;
  HKEY h;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRunOnceKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL) !=
          ERROR_SUCCESS &&
      RegCreateKeyExA(HKEY_CURRENT_USER, kRunOnceKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL) !=
          ERROR_SUCCESS)
    return false;
  bool ok = true;
  char name[16];
  while (state.run_once_counter < 100) {
    wsprintfA(name, "QXLaunch%03d", state.run_once_counter++);
    if (RegQueryValueExA(h, name, NULL, NULL, NULL, NULL) == ERROR_SUCCESS) continue;
    char line[2 * MAX_PATH];
    wsprintfA(line, "%s \"%s\"", command, destination);
    ok = *scheduled =
        RegSetValueExA(h, name, 0, REG_SZ, (const BYTE*)line, (DWORD)strlen(line) + 1) ==
        ERROR_SUCCESS;
    break;
  }
  RegCloseKey(h);
  return ok;
}

// Runs the Windows program `name` with `switches "path"` and waits for it
// with the windows kept live (the event programs' way): a registration may
// take its time.
bool run_quoted(SetupState& state, const char* name, const char* switches, const char* path,
                bool in_windows_folder = false) {
  char parameters[2 * MAX_PATH];
  wsprintfA(parameters, "%s \"%s\"", switches, path);
  return run_system_program(state, name, parameters, true, in_windows_folder);
}

bool registers_type_library(const char* path) {
  HMODULE oleaut = (HMODULE)load_system_library("oleaut32.dll");
  typedef HRESULT(WINAPI * LoadTypeLibExFn)(LPCOLESTR, int, void**);
  LoadTypeLibExFn load = oleaut ? (LoadTypeLibExFn)GetProcAddress(oleaut, "LoadTypeLibEx") : NULL;
  bool ok = false;
  if (load) {
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH);
    wide[MAX_PATH - 1] = 0;
    IUnknown* library = NULL;
    ok = SUCCEEDED(load(wide, 1 /* REGKIND_REGISTER */, (void**)&library)) && library;
    if (library) library->Release();
  }
  if (oleaut) FreeLibrary(oleaut);
  return ok;
}

}  // namespace


void increment_shared_count(const char* path) {
  HKEY h;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedKey, 0, KEY_ALL_ACCESS, &h) != ERROR_SUCCESS) return;
  DWORD type = REG_DWORD, count = 0, size = 4;
  if (RegQueryValueExA(h, path, NULL, &type, (BYTE*)&count, &size) != ERROR_SUCCESS || size != 4) {
    type = REG_DWORD;
    count = 0;
  }
  count++;
  RegSetValueExA(h, path, 0, type, (const BYTE*)&count, 4);
  RegCloseKey(h);
}

void call_registration(SetupState& state, const char* path, bool do_register) {
  const char* switches = do_register ? "/s" : "/u /s";
#ifdef __i386__
  if (state.is_vista_or_later && run_quoted(state, "regsvr32.exe", switches, path)) return;
  register_in_process(path, do_register);
#else
  // Every x86-64 Windows has regsvr32, and a component that faults in its
  // process cannot take the installer with it.
  run_quoted(state, "regsvr32.exe", switches, path);
#endif
}

bool register_file(SetupState& state, const uint8_t* record, const char* destination, int outcome,
                   const char* temporary) {
  uint32_t kind = record_u32(record, kRecExtraFlags) & kExtraRegistrationKind;
  bool at_restart = outcome == kOutcomeAtRestart;
  const char* file = at_restart && temporary && *temporary ? temporary : destination;
  if (kind & kExtraRegistryScript) {
    run_quoted(state, "regedit.exe", "-s", file, true);
    return true;
  }
  const char* command = "regsvr32 /s";
  if (kind & kExtraTypeLibrary) {
    // A type library registered from the copy that waits for the next
    // start would leave its temporary path in the registry: that one is
    // registered at the next start too.
    if (!at_restart) {
      if (!registers_type_library(destination)) run_quoted(state, "regtlib.exe", "-q", destination);
      return true;
    }
    command = "regtlib -q";
  }
  // In place now (installed, or left as it was under /F): register it.
  if (!at_restart) {
    call_registration(state, destination, true);
    return true;
  }
  bool scheduled;
  if (!register_at_restart(state, command, destination, &scheduled)) return false;
  // The old file is unregistered only when the new one will be registered.
  if (!kind && scheduled) call_registration(state, destination, false);
  return true;
}

bool record_follow_ups(SetupState& state, const uint8_t* record, const char* destination,
                       int outcome, const char* temporary) {
  uint32_t flags = record_u32(record, kRecFlags), type = record_u32(record, kRecType);
  bool placed = outcome == kOutcomeReplaced || outcome == kOutcomeInstalled;
  bool kept = placed || outcome == kOutcomeAtRestart;
  if ((flags & kFileShared) && type != kDestInstallDir && (kept || outcome == kOutcomeLeft))
    increment_shared_count(destination);
  if (type == kDestFonts && placed) change_font(destination, true, state.is_nt);
  if ((flags & kFileSelfRegistering) && (kept || (outcome == kOutcomeLeft && state.option_f)))
    return register_file(state, record, destination, outcome, temporary);
  return true;
}
