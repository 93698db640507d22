// Administrator rights on demand. The installer and the uninstaller start
// with the rights of whoever starts them; when their work is for the whole
// machine they start themselves again through Windows' consent prompt and
// hand back that run's exit code. An installation for one user never asks.
#pragma once
#include <stdint.h>

// True where Windows splits an administrator's rights (Vista and later,
// with user account control) and this process has only the limited part,
// or belongs to a standard user.
bool runs_without_administrator_rights();

enum ElevatedRun {
  kElevatedRan,        // the elevated copy ran; its exit code is given
  kElevationDeclined,  // the user said no at the consent prompt
  kElevationFailed,    // it could not be started: carry on as we are
};
// Starts `program` (our own file) again with the "runas" verb, `arguments`
// (without the program's name) and the current folder, and waits for it.
// `arguments` must tell the new run not to restart once more: where user
// account control is off, "runas" starts it without the rights as well.
ElevatedRun restart_elevated(const char* program, const char* arguments, int show,
                             uint32_t* exit_code);
