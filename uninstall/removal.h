// Undoing an installation from its uninstall list, in an order that never
// leaves a shortcut or registry entry pointing at a removed file: shortcuts,
// files (last installed first), emptied folders, registry keys.
#pragma once
#include <stdint.h>

#include "core/path_utils.h"
#include "uninstall_list.h"

struct Removal {
  const UninstallList* list;
  char uninstall_folder[kMaxPath];  // without trailing backslash
  // Called once per step and while waiting for a registration program, so
  // that a progress window stays live; may be null.
  void (*show_step)(void* context, uint32_t done, uint32_t total);
  void* context;
  uint32_t done;
  uint32_t failures;       // things that could not be removed
  bool restart_needed;     // something is removed at the next Windows start
  char first_failure[kMaxPath];
};

uint32_t removal_steps(const UninstallList& list);

void remove_shortcuts(Removal& r);
// Files in reverse order (shared counts, fonts and registrations undone
// first), listed folders when empty, then the emptied subfolders of the
// uninstall folder. Files in use are removed at the next start.
void remove_files(Removal& r);
// The listed key trees, then their parents as long as they are empty.
void remove_keys(Removal& r);

// Deletes a file now or, when it is in use, at the next Windows start.
// Returns false only when neither works.
bool delete_or_schedule(Removal& r, const char* path);
// Removes `folder` when empty; schedules it for the next start when files
// in it wait for that.
void remove_empty_folder(Removal& r, const char* folder);
// Deletes `key` with its subkeys and then its parents while they hold
// neither subkeys nor values: never a key directly under the root, nor one
// in Windows' own areas (Software\Microsoft, \Classes, \Policies). 0 (also
// when the key was not there) or the registry's error.
long delete_key_and_empty_parents(void* root, const char* key);
