// Scoped Win32 handles: each closes what it holds when it goes out of scope.
#pragma once
#include <windows.h>

struct AutoCloseHandle {
  HANDLE h;
  explicit AutoCloseHandle(HANDLE handle = NULL) : h(handle) {}
  ~AutoCloseHandle() { reset(NULL); }
  void reset(HANDLE handle) {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = handle;
  }
  AutoCloseHandle(const AutoCloseHandle&) = delete;
  AutoCloseHandle& operator=(const AutoCloseHandle&) = delete;
};

struct AutoRegKey {
  HKEY h = NULL;
  AutoRegKey() {}
  ~AutoRegKey() {
    if (h) RegCloseKey(h);
  }
  AutoRegKey(const AutoRegKey&) = delete;
  AutoRegKey& operator=(const AutoRegKey&) = delete;
};
