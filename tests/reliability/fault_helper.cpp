// Windows side of the fault cases (fault_cases.sh):
//
//   fault_helper run INSTALLER TARGET
//     the unattended installation (setup.exe /Q /T TARGET) of INSTALLER in
//     this process, through the installer's own entry; prints one line
//     "exit=N restart=0|1 argument=TEXT", TEXT being what the failure
//     message puts for "%s" (line breaks as "\n"). /Q shows no message, so
//     this is where a test reads which file the message names.
//   fault_helper hold PATH MARKER
//     opens PATH for reading and writing without sharing, then creates the
//     file MARKER and waits until it is ended.
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <string>

#include "app/startup.h"
#include "core/setup_state.h"

namespace {

int run(const char* installer, const char* target) {
  // The record is far too large for the stack.
  SetupState* state = new SetupState();
  init_setup_state(*state);
  std::string command = std::string("/S \"") + installer + "\" /Q /T \"" + target + "\"";
  int code = run_setup(*state, command.c_str(), SW_HIDE);
  std::string argument;
  for (const char* p = state->message_argument; *p; ++p) argument += *p == '\n' ? "\\n" : std::string(1, *p);
  printf("exit=%d restart=%d argument=%s\n", code, state->restart_requested ? 1 : 0,
         argument.c_str());
  fflush(stdout);
  delete state;
  return 0;
}

int hold(const char* path, const char* marker) {
  HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return 1;
  HANDLE m = CreateFileA(marker, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (m == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(m);
  Sleep(INFINITE);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "run") == 0) return run(argv[2], argv[3]);
  if (argc == 4 && strcmp(argv[1], "hold") == 0) return hold(argv[2], argv[3]);
  fprintf(stderr, "usage: fault_helper run INSTALLER TARGET | hold PATH MARKER\n");
  return 2;
}
