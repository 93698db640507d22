// Stands in for the program registered for a document type: writes its own
// command line to <last argument>.opened, so a test sees what was opened
// and how it was quoted.
#include <string.h>
#include <windows.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  char log[MAX_PATH + 8];
  lstrcpynA(log, argv[argc - 1], MAX_PATH);
  lstrcatA(log, ".opened");
  HANDLE h = CreateFileA(log, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return 1;
  const char* line = GetCommandLineA();
  DWORD written;
  WriteFile(h, line, (DWORD)strlen(line), &written, NULL);
  CloseHandle(h);
  return 0;
}
