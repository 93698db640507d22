// A language of the manifest: the language record's flags, texts, folder
// records, page sequence and string table, the blocks placed after it, and
// (manifest_actions.cpp, manifest_files.cpp) its lists.
//
//   "strings": {"group0": [...], ..., "group12": [...],
//               "messages": {"invalid_directory": ...}, "buttons": {...},
//               "welcome": {"title", "subtitle", "text1", ...}, ...}
#include "manifest_reader.h"

namespace manifest_reader {

namespace {

const NamedValue kLanguageFlags[] = {
    {"compare_marked_only", kLangCompareMarkedOnly},
    {"folder_changeable", kLangFolderChangeable},
    {"record_folder_in_registry", kLangRecordFolderInRegistry},
    {"record_folder_in_ini", kLangRecordFolderInIni},
    {"append_uninstaller", kLangAppendUninstaller},
    {"write_uninstall_entry", kLangWriteUninstallEntry},
    {"end_option1", kLangEndOption1},
    {"end_option2", kLangEndOption2},
    {"uninstall_per_machine", kLangUninstallPerMachine},
    {"append_product_name", kLangAppendProductName}};
const NamedValue kLanguageFlags2[] = {{"no_progress_page", kLangRunWithoutProgress},
                                      {"title_in_caption", kLangTitleInCaption}};

bool read_language_flags(Reader& r, const json& j, const std::string& path,
                         LanguageSettings& lang) {
  const json* v;
  uint32_t flags = 0;
  if ((v = member(j, "flags")) &&
      !get_flags(r, *v, dot(path, "flags"), kLanguageFlags, 0xFFFF, flags))
    return false;
  lang.flags = (uint16_t)flags;
  return !(v = member(j, "flags2")) ||
         get_flags(r, *v, dot(path, "flags2"), kLanguageFlags2, 0xFFFFFFFF, lang.flags2);
}

// Where the chosen folder is recorded in the registry.
bool read_folder_registry(Reader& r, const json& j, const std::string& path,
                          LanguageSettings& lang) {
  if (!check_object(r, j, path, kFolderRegistryKeys)) return false;
  const json* root = required(r, j, path, "root");
  if (!root || !get_named_or_number(r, *root, dot(path, "root"), kRootNames, 0xFFFFFFFF,
                                    lang.folder_root))
    return false;
  // 5 to 19 name no root.
  if (lang.folder_root > kRootMachineThenUser && lang.folder_root < kRootAlsoCurrentUser)
    return fail(r, dot(path, "root"), "must be 0 to 4, or 20 and above");
  return required(r, j, path, "key") && get_optional_text(r, j, path, "key", lang.folder_key) &&
         get_optional_text(r, j, path, "value", lang.folder_value);
}

// Where the chosen folder is recorded in an INI file.
bool read_folder_ini(Reader& r, const json& j, const std::string& path, LanguageSettings& lang) {
  if (!check_object(r, j, path, kFolderIniKeys)) return false;
  // The installer keeps an INI record only when all three are set.
  const char* keys[] = {"file", "section", "key"};
  for (const char* k : keys)
    if (!required(r, j, path, k)) return false;
  return get_optional_text(r, j, path, "file", lang.ini_file) &&
         get_optional_text(r, j, path, "section", lang.ini_section) &&
         get_optional_text(r, j, path, "key", lang.ini_key);
}

bool read_page_sequence(Reader& r, const json& j, const std::string& path,
                        LanguageSettings& lang) {
  if (!j.is_array()) return fail(r, path, "expected an array");
  if (j.size() > kPageSequenceSize - 1)
    return fail(r, path, "more than " + std::to_string(kPageSequenceSize - 1) + " pages");
  lang.pages.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i)
    if (!get_page(r, j[i], at(path, i), lang.pages[i])) return false;
  return true;
}

// The string table as it is read: the field that gave each entry, so that
// no entry is given both by number and by name.
struct StringTable {
  LanguageSettings& lang;
  std::vector<std::string> given_by[kStringGroupCount];
};

// Entry `index` of group `g`, from `text`; a null text keeps the entry.
bool set_entry(Reader& r, StringTable& t, int g, size_t index, const json& text,
               const std::string& path) {
  if (text.is_null()) return true;
  std::vector<std::string>& given_by = t.given_by[g];
  if (given_by.size() <= index) given_by.resize(index + 1);
  if (!given_by[index].empty()) return fail(r, path, "also given as " + given_by[index]);
  given_by[index] = path;
  std::vector<std::string>& texts = t.lang.groups[g];
  if (texts.size() <= index) texts.resize(index + 1);
  t.lang.group_present[g] = true;
  return get_text(r, text, path, texts[index]);
}

// "groupN": [text or null, ...].
bool read_numbered_group(Reader& r, StringTable& t, int g, const json& j,
                         const std::string& path) {
  if (!check_array(r, j, path, 0xFFFF)) return false;
  std::vector<std::string>& texts = t.lang.groups[g];
  if (texts.size() < j.size()) texts.resize(j.size());
  t.lang.group_present[g] = true;
  for (size_t i = 0; i < j.size(); ++i)
    if (!set_entry(r, t, g, i, j[i], at(path, i))) return false;
  return true;
}

// The index of `name` in a group whose entries have names, or -1.
int entry_index(const NamedGroup& group, const std::string& name) {
  for (size_t i = 0; group.page && i < sizeof kPageTexts / sizeof *kPageTexts; ++i)
    if (name == kPageTexts[i].name) return (int)kPageTexts[i].value;
  for (size_t i = 0; i < group.count; ++i)
    if (name == group.entries[i].name) return (int)group.entries[i].value;
  return -1;
}

// "messages": {"invalid_directory": text, ...} and the like.
bool read_named_group(Reader& r, StringTable& t, const NamedGroup& group, const json& j,
                      const std::string& path) {
  if (!j.is_object()) return fail(r, path, "expected an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    std::string p = dot(path, it.key().c_str());
    int index = entry_index(group, it.key());
    if (index < 0) return fail(r, p, "unknown field");
    if (!set_entry(r, t, group.group, (size_t)index, *it, p)) return false;
  }
  return true;
}

const NamedGroup* find_named_group(const std::string& key) {
  for (const NamedGroup& group : kNamedGroups)
    if (key == group.key) return &group;
  return nullptr;
}

// Groups 7 and 8 start from the English texts, which a null entry keeps.
void set_default_strings(LanguageSettings& lang) {
  lang.groups[7] = default_messages(lang.product_name ? *lang.product_name : "");
  lang.groups[8] = default_buttons();
  lang.group_present[7] = lang.group_present[8] = true;
}

bool read_strings(Reader& r, const json& j, const std::string& path, LanguageSettings& lang) {
  if (!j.is_object()) return fail(r, path, "expected an object");
  StringTable table = {lang, {}};
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    std::string p = dot(path, key.c_str());
    int g = key_index(kStringGroupKeys, key);
    if (g >= 0) {
      if (!read_numbered_group(r, table, g, *it, p)) return false;
      continue;
    }
    const NamedGroup* named = find_named_group(key);
    if (!named) return fail(r, p, "unknown field (groups: group0 to group12, or by name)");
    if (!read_named_group(r, table, *named, *it, p)) return false;
  }
  return true;
}

// A raw block must not stand beside the list a language builds itself.
bool check_raw_lists(Reader& r, const std::string& path, const LanguageSettings& lang) {
  for (const RawBlock& raw : lang.blocks)
    if ((raw.tag == kTagIniEntries && !lang.actions.ini.empty()) ||
        (raw.tag == kTagRegistryEntries && !lang.actions.registry.empty()) ||
        (raw.tag == kTagFileEdits && !lang.actions.edits.empty()))
      return fail(r, path, "tag " + std::to_string(raw.tag) + " is also built from its list");
  return true;
}

}  // namespace

bool read_language(Reader& r, const json& j, const std::string& path, LanguageSettings& lang) {
  if (!check_object(r, j, path, kLanguageKeys) ||
      !read_action_lists(r, j, path, lang.actions) || !read_language_flags(r, j, path, lang) ||
      !get_optional_text(r, j, path, "product_name", lang.product_name) ||
      !get_optional_text(r, j, path, "version_name", lang.version_name) ||
      !get_optional_text(r, j, path, "default_folder", lang.default_folder))
    return false;
  const json* v;
  if ((v = member(j, "folder_registry")) &&
      !read_folder_registry(r, *v, dot(path, "folder_registry"), lang))
    return false;
  if ((v = member(j, "folder_ini")) && !read_folder_ini(r, *v, dot(path, "folder_ini"), lang))
    return false;
  if ((v = member(j, "pages")) && !read_page_sequence(r, *v, dot(path, "pages"), lang))
    return false;
  set_default_strings(lang);
  if ((v = member(j, "strings")) && !read_strings(r, *v, dot(path, "strings"), lang))
    return false;
  if ((v = member(j, "blocks")) && !read_raw_blocks(r, *v, dot(path, "blocks"), true, lang.blocks))
    return false;
  return check_raw_lists(r, dot(path, "blocks"), lang) && read_language_files(r, j, path, lang) &&
         get_storage(r, j, path, lang.storage);
}

}  // namespace manifest_reader
