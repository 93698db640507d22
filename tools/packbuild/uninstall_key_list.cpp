#include "uninstall_key_list.h"

#include "ansi_text.h"
#include "core/package_format.h"
#include "core/path_utils.h"

namespace {

const char kUninstallBranch[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// A key the language writes, and the manifest field that writes it.
struct WrittenKey {
  UninstallKey key;
  bool owned;
  std::string field;
};

// Registry key names compare without regard to case; ANSI letters beyond
// ASCII are left as they are (two spellings of one key are then listed
// twice, which deletes nothing more).
std::string folded(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = (char)(c + ('a' - 'A'));
  return out;
}

std::vector<std::string> components(const std::string& key) {
  std::vector<std::string> parts(1);
  for (char c : key) {
    if (c == '\\') parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

bool same_key(const UninstallKey& a, const UninstallKey& b) {
  return a.root == b.root && folded(a.key) == folded(b.key);
}

// `inner` is `outer` or one of its subkeys.
bool covers(const UninstallKey& outer, const UninstallKey& inner) {
  if (outer.root != inner.root) return false;
  std::string o = folded(outer.key), i = folded(inner.key);
  return i == o || (i.size() > o.size() && i.compare(0, o.size(), o) == 0 && i[o.size()] == '\\');
}

// The key the installer writes the uninstall entry under, cut to the
// installer's path length as it does.
void add_entry_key(const LanguageSettings& lang, const std::string& path,
                   std::vector<WrittenKey>& written) {
  const std::string name = lang.product_name ? *lang.product_name : std::string();
  if (!(lang.flags & kLangWriteUninstallEntry) || name.empty()) return;
  std::string key = (kUninstallBranch + name).substr(0, kMaxPath - 1);
  uint32_t root = (lang.flags & kLangUninstallPerMachine) ? kKeyLocalMachine : kKeyCurrentUser;
  // A name of backslashes only would name the branch of every program.
  bool owned = name.find_first_not_of('\\') != std::string::npos;
  written.push_back({{root, key}, owned, path + ".product_name"});
}

void add_registry_keys(const LanguageSettings& lang, const std::string& path,
                       std::vector<WrittenKey>& written) {
  const std::vector<RegistryListEntry>& entries = lang.actions.registry;
  for (size_t i = 0; i < entries.size(); ++i) {
    const RegistryListEntry& e = entries[i];
    if (e.flags & kRegDelete) continue;
    uint32_t root = registry_root_key(e.root_index);
    written.push_back({{root, e.key}, is_product_key(root, e.key),
                       path + ".registry_entries[" + std::to_string(i) + "]"});
  }
}

// Each owned key once; a subkey of a listed key goes with it, as the
// uninstaller deletes whole trees.
std::vector<UninstallKey> listed_keys(const std::vector<WrittenKey>& written) {
  std::vector<UninstallKey> owned;
  for (const WrittenKey& w : written) {
    bool seen = false;
    for (const UninstallKey& k : owned) seen = seen || same_key(k, w.key);
    if (w.owned && !seen) owned.push_back(w.key);
  }
  std::vector<UninstallKey> keys;
  for (const UninstallKey& k : owned) {
    bool below = false;
    for (const UninstallKey& other : owned) below = below || (&other != &k && covers(other, k));
    if (!below) keys.push_back(k);
  }
  return keys;
}

// One note per key left in place; none for a key a listed key removes.
void add_notes(const std::vector<WrittenKey>& written, const std::vector<UninstallKey>& keys,
               std::vector<std::string>& notes) {
  for (size_t i = 0; i < written.size(); ++i) {
    const WrittenKey& w = written[i];
    if (w.owned) continue;
    bool removed = false, noted = false;
    for (const UninstallKey& k : keys) removed = removed || covers(k, w.key);
    for (size_t j = 0; j < i; ++j)
      noted = noted || (!written[j].owned && same_key(written[j].key, w.key));
    if (removed || noted) continue;
    notes.push_back(w.field + ": " + root_key_name(w.key.root) + "\\" + ansi_to_utf8(w.key.key) +
                    " is kept at uninstall; list it under \"uninstall_keys\" to remove it (with "
                    "all its subkeys)");
  }
}

}  // namespace

uint32_t registry_root_key(uint32_t root_index) {
  static const uint32_t kRoots[] = {kKeyClassesRoot, kKeyCurrentUser, kKeyLocalMachine, kKeyUsers,
                                    kKeyLocalMachine};
  return root_index < 5 ? kRoots[root_index] : kKeyCurrentUser;
}

const char* root_key_name(uint32_t root) {
  uint32_t index = root - kKeyClassesRoot;
  return index <= kRootUsers ? kRootNames[index].name : nullptr;
}

bool is_product_key(uint32_t root, const std::string& key) {
  static const char* const kShared[] = {"microsoft", "classes", "policies", "wow6432node", "wine"};
  if (root != kKeyCurrentUser && root != kKeyLocalMachine) return false;
  std::vector<std::string> parts = components(folded(key));
  if (parts.size() < 3 || parts[0] != "software") return false;
  // "Software\Maker\" is the maker's whole branch, however it is spelt.
  for (const std::string& part : parts)
    if (part.empty()) return false;
  for (const char* shared : kShared)
    if (parts[1] == shared) return false;
  return true;
}

std::vector<UninstallKey> automatic_uninstall_keys(const LanguageSettings& lang,
                                                   const std::string& path,
                                                   std::vector<std::string>& notes) {
  std::vector<WrittenKey> written;
  add_entry_key(lang, path, written);
  add_registry_keys(lang, path, written);
  std::vector<UninstallKey> keys = listed_keys(written);
  add_notes(written, keys, notes);
  return keys;
}
