#include "common/system_libraries.h"

#include <windows.h>

void restrict_library_search() {
  // Looked up: Windows before 7 (or Vista without its update) has the first
  // call, XP before SP1 neither.
  typedef BOOL(WINAPI * SetDefaultFn)(DWORD);
  typedef BOOL(WINAPI * SetDirectoryFn)(LPCSTR);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  SetDefaultFn set_default = (SetDefaultFn)(void*)GetProcAddress(kernel, "SetDefaultDllDirectories");
  SetDirectoryFn set_directory = (SetDirectoryFn)(void*)GetProcAddress(kernel, "SetDllDirectoryA");
  if ((!set_default || !set_default(0x800 /* LOAD_LIBRARY_SEARCH_SYSTEM32 */)) && set_directory)
    set_directory("");
}

void* load_system_library(const char* name) {
  char path[MAX_PATH];
  UINT n = GetSystemDirectoryA(path, MAX_PATH);
  if (!n || n + 1 + lstrlenA(name) >= MAX_PATH) return nullptr;
  path[n] = '\\';
  lstrcpyA(path + n + 1, name);
  return LoadLibraryA(path);
}

void* system_library_entry(const char* library, const char* entry) {
  HMODULE module = (HMODULE)load_system_library(library);
  return module ? (void*)GetProcAddress(module, entry) : nullptr;
}
