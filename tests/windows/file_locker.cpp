// Holds a file open without sharing until it is ended: the "file in use" of
// the installation tests, in a process of its own.
//   file_locker.exe PATH EVENT   opens PATH (share 0), then signals EVENT
#include <windows.h>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  HANDLE h = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return 1;
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
  if (!ready) return 3;
  SetEvent(ready);
  Sleep(INFINITE);
  return 0;
}
