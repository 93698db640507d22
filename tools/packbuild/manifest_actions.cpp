// A language's INI entries, registry entries and file edits in the manifest;
// action_lists_writer.cpp encodes them.
//
//   "ini_entries": [{"file", "section", "key", "value", "only_if_absent"}]
//   "registry_entries": [{"root": "HKCR"|"HKCU"|"HKLM"|"HKU"|0-4, "key",
//       "name", "data", "number", "only_if_absent", "delete"}]
//   "file_edits": [{"file", "text", "offset" | "after": "pattern",
//       "append", "new_line"}]
#include "manifest_reader.h"

namespace manifest_reader {

namespace {

// A missing key fails through required; otherwise the value must be text.
bool get_required_text(Reader& r, const json& object, const std::string& path, const char* key,
                       std::string& out) {
  const json* j = required(r, object, path, key);
  return j && get_text(r, *j, dot(path, key), out);
}

// An absent key leaves `out` as it is, which is the empty string from the entry's reset.
bool get_text_if_given(Reader& r, const json& object, const std::string& path, const char* key,
                       std::string& out) {
  const json* j = member(object, key);
  return !j || get_text(r, *j, dot(path, key), out);
}

// object[key], true or false, as `bit` of `flags`.
bool get_flag(Reader& r, const json& object, const std::string& path, const char* key,
              uint8_t bit, uint8_t& flags) {
  const json* j = member(object, key);
  bool set = false;
  if (j && !get_bool(r, *j, dot(path, key), set)) return false;
  if (set) flags |= bit;
  return true;
}

bool read_ini_entry(Reader& r, const json& j, const std::string& path, IniListEntry& e) {
  // The entry is reset first, so optional fields that are absent stay empty and flags start at 0.
  e = IniListEntry{0, "", "", "", ""};
  return check_object(r, j, path, kIniEntryKeys) && get_required_text(r, j, path, "file", e.file) &&
         get_required_text(r, j, path, "section", e.section) &&
         get_required_text(r, j, path, "key", e.key) &&
         get_required_text(r, j, path, "value", e.value) &&
         get_flag(r, j, path, "only_if_absent", kIniOnlyIfAbsent, e.flags);
}

bool read_registry_entry(Reader& r, const json& j, const std::string& path,
                         RegistryListEntry& e) {
  e = RegistryListEntry{1, 0, "", "", ""};
  const json* root;
  // Index 4 has no name of its own here.
  if (!check_object(r, j, path, kRegistryEntryKeys) || !(root = required(r, j, path, "root")) ||
      !get_named_or_number(r, *root, dot(path, "root"), kRootNames, 4, 4, e.root_index) ||
      !get_required_text(r, j, path, "key", e.key) ||
      !get_text_if_given(r, j, path, "name", e.name) ||
      !get_text_if_given(r, j, path, "data", e.data) ||
      !get_flag(r, j, path, "number", kRegNumber, e.flags) ||
      !get_flag(r, j, path, "only_if_absent", kRegOnlyIfAbsent, e.flags) ||
      !get_flag(r, j, path, "delete", kRegDelete, e.flags))
    return false;
  // An empty key passes get_text, so it is rejected here.
  if (e.key.empty()) return fail(r, dot(path, "key"), "must not be empty");
  return true;
}

// Where the text goes: at "offset", "after" a pattern, or "append"ed.
bool read_edit_place(Reader& r, const json& j, const std::string& path, FileEditEntry& e) {
  const json* offset = member(j, "offset");
  const json* after = member(j, "after");
  // Exactly one place must be given; "offset" together with "append" counts 2 and fails. This
  // relies on the "append" flag having been read before this function is called.
  if ((offset != nullptr) + (after != nullptr) + ((e.flags & kEditAppend) != 0) != 1)
    return fail(r, path, "needs exactly one of \"offset\", \"after\" and \"append\"");
  if ((e.flags & kEditNewLine) && !(e.flags & kEditAppend))
    return fail(r, dot(path, "new_line"), "only with \"append\"");
  // kEditAfterPattern itself marks the pattern mode, so an explicit offset must stay below it.
  if (offset) return get_u32(r, *offset, dot(path, "offset"), kEditAfterPattern - 1, e.offset);
  if (!after) return true;
  std::string pattern;
  if (!get_text(r, *after, dot(path, "after"), pattern)) return false;
  if (pattern.empty()) return fail(r, dot(path, "after"), "must not be empty");
  // The pattern is stored as bytes with the marker offset; an "append" entry keeps offset 0.
  e.offset = kEditAfterPattern;
  e.pattern.assign(pattern.begin(), pattern.end());
  return true;
}

bool read_file_edit(Reader& r, const json& j, const std::string& path, FileEditEntry& e) {
  e = FileEditEntry{0, 0, "", "", Bytes()};
  // "append" and "new_line" are read before read_edit_place, which checks them.
  return check_object(r, j, path, kFileEditKeys) && get_required_text(r, j, path, "file", e.file) &&
         get_required_text(r, j, path, "text", e.text) &&
         get_flag(r, j, path, "append", kEditAppend, e.flags) &&
         get_flag(r, j, path, "new_line", kEditNewLine, e.flags) &&
         read_edit_place(r, j, path, e);
}

// language[key] into `list`, each entry read by `read_entry`; a list holds
// at most 65535 entries.
template <typename Entry>
bool read_list(Reader& r, const json& language, const std::string& path, const char* key,
               bool (*read_entry)(Reader&, const json&, const std::string&, Entry&),
               std::vector<Entry>& list) {
  const json* j = member(language, key);
  // An absent key is allowed and leaves the list empty.
  if (!j) return true;
  std::string p = dot(path, key);
  // A list holds at most 0xFFFF entries.
  if (!check_array(r, *j, p, 0xFFFF)) return false;
  list.resize(j->size());
  for (size_t i = 0; i < j->size(); ++i)
    if (!read_entry(r, (*j)[i], at(p, i), list[i])) return false;
  return true;
}

}  // namespace

bool read_action_lists(Reader& r, const json& language, const std::string& path,
                       ActionLists& lists) {
  // The three lists are read in this order, and the first failure stops the rest.
  return read_list(r, language, path, "ini_entries", read_ini_entry, lists.ini) &&
         read_list(r, language, path, "registry_entries", read_registry_entry, lists.registry) &&
         read_list(r, language, path, "file_edits", read_file_edit, lists.edits);
}

}  // namespace manifest_reader
