// The uninstall entry that Windows lists (a key under
// "Software\Microsoft\Windows\CurrentVersion\Uninstall"): found by its
// "UninstallString", so that we remove our own entry and no other.
#pragma once
#include "core/path_utils.h"

struct UninstallEntry {
  void* root;  // HKEY; null when none names our program
  char key[kMaxPath];
  char display_name[kMaxPath];
};

// Looks under HKEY_LOCAL_MACHINE, then HKEY_CURRENT_USER, for the entry
// whose "UninstallString" names `uninstaller` (ignoring case, also when one
// of them is a short path).
void find_uninstall_entry(const char* uninstaller, UninstallEntry& out);
// Deletes the entry's key (and the Uninstall key when it is left empty).
void remove_uninstall_entry(const UninstallEntry& entry);
