// Registry key trees, shared by the installer and the uninstaller.
#pragma once

// Deletes `key` under `root` (an HKEY) with all its subkeys: 0 or the first
// registry error; 1010 for an empty key name.
long delete_key_tree(void* root, const char* key);
