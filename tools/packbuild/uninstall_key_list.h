// The uninstall key list packbuild makes for a language that installs an
// uninstaller and gives no "uninstall_keys": the uninstall entry's key and
// the keys its registry entries write that belong to the product alone.
// The uninstaller deletes every listed key with all its subkeys, so a key
// other programs may share is never listed; each one left out gets a note.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "manifest.h"
#include "manifest_fields.h"

// The predefined key a registry entry's root index names, as the installer
// maps it.
uint32_t registry_root_key(uint32_t root_index);
// "HKCR", "HKCU", "HKLM" or "HKU"; null for another value.
const char* root_key_name(uint32_t root);

// A key of the product's own: HKCU or HKLM "Software\<maker>\<name>...",
// with no empty component and a maker that is not a shared branch
// (Microsoft, Classes, Policies, Wow6432Node, Wine).
bool is_product_key(uint32_t root, const std::string& key);

// The list for `lang` (path names it, as "languages[0]"); notes for the
// keys it writes and leaves in place go to `notes`.
std::vector<UninstallKey> automatic_uninstall_keys(const LanguageSettings& lang,
                                                   const std::string& path,
                                                   std::vector<std::string>& notes);
