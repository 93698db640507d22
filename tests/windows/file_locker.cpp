// Holds a file open until it is ended: the "file in use" of the installation
// tests, in a process of its own.
//   file_locker.exe PATH EVENT [read]
// opens PATH for reading and writing without sharing (or, with "read", for
// reading, shared for reading) and then signals EVENT.
#include <string.h>
#include <windows.h>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  bool read = argc > 3 && strcmp(argv[3], "read") == 0;
  HANDLE h = CreateFileA(argv[1], read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                         read ? FILE_SHARE_READ : 0, NULL, OPEN_EXISTING, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return 1;
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
  if (!ready) return 3;
  SetEvent(ready);
  Sleep(INFINITE);
  return 0;
}
