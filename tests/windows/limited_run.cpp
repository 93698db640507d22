// Runs a command line (its one argument) with the limited half of our token: what Windows
// gives an administrator's programs until they ask for more (user account
// control). The installer and the uninstaller started this way must ask for
// their rights themselves. Exits with the program's exit code, 125 when it
// could not be started.
#include <windows.h>

int main(int argc, char** argv) {
  // One argument, the whole command line: quoted as it is to be run.
  if (argc != 2) return 125;
  HANDLE token;
  TOKEN_LINKED_TOKEN linked = {};
  DWORD size;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) ||
      !GetTokenInformation(token, TokenLinkedToken, &linked, sizeof linked, &size))
    return 125;
  char command[32768];
  lstrcpynA(command, argv[1], sizeof command);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessAsUserA(linked.LinkedToken, NULL, command, NULL, NULL, FALSE, 0, NULL, NULL,
                            &startup, &process))
    return 125;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 125;
  GetExitCodeProcess(process.hProcess, &code);
  return (int)code;
}
