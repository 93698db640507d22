#include "manifest.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "ansi_text.h"
#include "bitmap.h"
#include "manifest_files.h"
#include "manifest_json.h"

namespace manifest_json {

const Name kLanguageFlags[] = {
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
const Name kLanguageFlags2[] = {{"no_progress_page", 0x20}, {"title_in_caption", 0x20000000}};
const Name kLayoutFlags[] = {
    {"remove_other_languages", 0x1}, {"full_screen", 0x2},          {"gradient", 0x4},
    {"maximised", 0x8},              {"captioned_background", 0x10}, {"picture_stretched", 0x20},
    {"picture_tiled", 0x40},         {"picture_centred", 0x100},     {"picture_right", 0x200},
    {"picture_centred_vertically", 0x1000}, {"picture_bottom", 0x2000},
    {"remove_previous_version", 0x10000}};
const Name kButtonBarFlags[] = {{"etched_line", 0x1}, {"theme_controls", kThemeControls}};
// Folder record roots of a language record.
const Name kFolderRoots[] = {{"HKCR", kRootClassesRoot},  {"HKCU", kRootCurrentUser},
                             {"HKLM", kRootLocalMachine}, {"HKU", kRootUsers},
                             {"HKLM_THEN_HKCU", kRootMachineThenUser}};
// Predefined key handle values, for the layout's installed key.
const Name kKeyHandles[] = {{"HKCR", 0x80000000u}, {"HKCU", 0x80000001u},
                            {"HKLM", 0x80000002u}, {"HKU", 0x80000003u}};
const Name kStorages[] = {{"plain", kStorePlain}, {"zlib", kStoreZlib}, {"bzip2", kStoreBzip2}};

// Tags the manifest builds from their own fields, and per-language tags,
// which belong after a language record.
bool is_per_language_tag(uint32_t tag) {
  return tag == kTagFileList || tag == kTagIniEntries || tag == kTagRegistryEntries ||
         tag == kTagFileEdits || tag == kTagUninstallKeys;
}

bool fail(Reader& r, const std::string& field, const std::string& message) {
  r.error.field = field;
  r.error.message = message;
  return false;
}

std::string at(const std::string& path, size_t i) {
  return path + "[" + std::to_string(i) + "]";
}
std::string dot(const std::string& path, const char* key) {
  return path.empty() ? std::string(key) : path + "." + key;
}

const json* member(const json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

bool check_object(Reader& r, const json& j, const std::string& path, const KeySet& known) {
  if (!j.is_object()) return fail(r, path, "expected an object");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (key_index(known, it.key()) < 0)
      return fail(r, dot(path, it.key().c_str()), "unknown field");
  return true;
}

bool get_integer(Reader& r, const json& j, const std::string& path, int64_t min, int64_t max,
                 int64_t& out) {
  if (!j.is_number_integer()) return fail(r, path, "expected an integer");
  bool too_big = j.is_number_unsigned() && j.get<uint64_t>() > (uint64_t)max;
  out = too_big ? max : j.get<int64_t>();
  if (too_big || out < min || out > max)
    return fail(r, path, "must be from " + std::to_string(min) + " to " + std::to_string(max));
  return true;
}

bool get_u32(Reader& r, const json& j, const std::string& path, uint32_t max, uint32_t& out) {
  int64_t v;
  if (!get_integer(r, j, path, 0, max, v)) return false;
  out = (uint32_t)v;
  return true;
}

bool get_i32(Reader& r, const json& j, const std::string& path, int32_t& out) {
  int64_t v;
  if (!get_integer(r, j, path, INT32_MIN, INT32_MAX, v)) return false;
  out = (int32_t)v;
  return true;
}

// A COLORREF: an integer (-1 for "system default") or "#RRGGBB".
bool get_colour(Reader& r, const json& j, const std::string& path, uint32_t& out) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    unsigned rgb;
    char tail;
    if (s.size() != 7 || s[0] != '#' || sscanf(s.c_str() + 1, "%6x%c", &rgb, &tail) != 1)
      return fail(r, path, "expected an integer or \"#RRGGBB\"");
    out = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
    return true;
  }
  int64_t v;
  if (!get_integer(r, j, path, -1, 0xFFFFFFFFLL, v)) return false;
  out = (uint32_t)v;
  return true;
}

bool get_string(Reader& r, const json& j, const std::string& path, std::string& out) {
  if (!j.is_string()) return fail(r, path, "expected a string");
  out = j.get<std::string>();
  return true;
}

bool get_text(Reader& r, const json& j, const std::string& path, std::string& out) {
  std::string utf8, bad;
  if (!get_string(r, j, path, utf8)) return false;
  if (!utf8_to_ansi(utf8, out, bad)) return fail(r, path, "cannot be stored as ANSI text: " + bad);
  return true;
}

bool get_optional_text(Reader& r, const json& object, const std::string& path, const char* key,
                       Text& out) {
  const json* j = member(object, key);
  if (!j) return true;
  std::string s;
  if (!get_text(r, *j, dot(path, key), s)) return false;
  out = s;
  return true;
}

bool get_named(Reader& r, const json& j, const std::string& path, const Name* names, size_t count,
               uint32_t& out) {
  std::string s;
  if (!get_string(r, j, path, s)) return false;
  for (size_t i = 0; i < count; ++i) {
    if (s == names[i].name) {
      out = names[i].value;
      return true;
    }
  }
  std::string list;
  for (size_t i = 0; i < count; ++i) list += std::string(i ? ", " : "") + names[i].name;
  return fail(r, path, "unknown value \"" + s + "\" (known: " + list + ")");
}

// Flags: a number, or an array of flag names.
bool get_flags(Reader& r, const json& j, const std::string& path, const Name* names,
               size_t count, uint32_t max, uint32_t& out) {
  if (!j.is_array()) return get_u32(r, j, path, max, out);
  out = 0;
  for (size_t i = 0; i < j.size(); ++i) {
    uint32_t bit;
    if (!get_named(r, j[i], at(path, i), names, count, bit)) return false;
    out |= bit;
  }
  return true;
}

bool get_storage(Reader& r, const json& object, const std::string& path, Storage& out) {
  out = r.default_storage;
  const json* j = member(object, "storage");
  if (!j) return true;
  uint32_t v;
  if (!get_named(r, *j, dot(path, "storage"), kStorages, 3, v)) return false;
  out = (Storage)v;
  return true;
}

bool read_file_field(Reader& r, const json& j, const std::string& path, Bytes& out) {
  std::string name;
  if (!get_string(r, j, path, name)) return false;
  if (name.empty()) return fail(r, path, "expected a file name");
  if (!read_whole_file(resolve_path(r.base_dir, name), out))
    return fail(r, path, cannot_read(name));
  return true;
}

bool substitute_definitions(Reader& r, json& j, const std::string& path,
                            const Definitions& definitions) {
  if (j.is_string()) {
    std::string& text = j.get_ref<std::string&>();
    if (text.find('$') == std::string::npos) return true;
    std::string out, problem;
    if (!expand_definitions(text, definitions, out, problem)) return fail(r, path, problem);
    text = out;
  } else if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i)
      if (!substitute_definitions(r, j[i], at(path, i), definitions)) return false;
  } else if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!substitute_definitions(r, it.value(), dot(path, it.key().c_str()), definitions))
        return false;
  }
  return true;
}

bool get_hex(Reader& r, const json& j, const std::string& path, Bytes& out) {
  std::string s;
  if (!get_string(r, j, path, s)) return false;
  std::string digits;
  for (char c : s)
    if (c != ' ') digits += c;
  if (digits.size() % 2) return fail(r, path, "expected an even number of hex digits");
  out.clear();
  for (size_t i = 0; i < digits.size(); i += 2) {
    unsigned v;
    char pair[3] = {digits[i], digits[i + 1], 0};
    if (!isxdigit((unsigned char)pair[0]) || !isxdigit((unsigned char)pair[1]) ||
        sscanf(pair, "%2x", &v) != 1)
      return fail(r, path, "expected hex digits");
    out.push_back((uint8_t)v);
  }
  return true;
}

// Content from "file" or "hex", exactly one of them.
bool get_content(Reader& r, const json& object, const std::string& path, Bytes& out) {
  const json* file = member(object, "file");
  const json* hex = member(object, "hex");
  if (file && hex) return fail(r, path, "give either \"file\" or \"hex\", not both");
  if (file) return read_file_field(r, *file, dot(path, "file"), out);
  if (hex) return get_hex(r, *hex, dot(path, "hex"), out);
  return fail(r, path, "missing \"file\" or \"hex\"");
}

bool read_font(Reader& r, const json& j, const std::string& path, LogFont& font) {
  if (!check_object(r, j, path, kFontKeys)) return false;
  struct IntField {
    const char* key;
    int32_t* out;
  } ints[] = {{"height", &font.height},         {"width", &font.width},
              {"escapement", &font.escapement}, {"orientation", &font.orientation},
              {"weight", &font.weight}};
  for (const IntField& f : ints)
    if (const json* v = member(j, f.key))
      if (!get_i32(r, *v, dot(path, f.key), *f.out)) return false;
  struct ByteField {
    const char* key;
    uint8_t* out;
  } bytes[] = {{"italic", &font.italic},   {"underline", &font.underline},
               {"strike_out", &font.strike_out}, {"charset", &font.charset},
               {"out_precision", &font.out_precision}, {"clip_precision", &font.clip_precision},
               {"quality", &font.quality}, {"pitch_and_family", &font.pitch_and_family}};
  for (const ByteField& f : bytes) {
    const json* v = member(j, f.key);
    if (!v) continue;
    uint32_t b;
    if (v->is_boolean()) b = v->get<bool>();
    else if (!get_u32(r, *v, dot(path, f.key), 255, b)) return false;
    *f.out = (uint8_t)b;
  }
  if (const json* v = member(j, "face")) {
    if (!get_text(r, *v, dot(path, "face"), font.face)) return false;
    if (font.face.size() > 31) return fail(r, dot(path, "face"), "longer than 31 bytes");
  }
  return true;
}

bool read_raw_block(Reader& r, const json& j, const std::string& path, bool in_language,
                    RawBlock& block) {
  if (!check_object(r, j, path, kRawBlockKeys)) return false;
  const json* tag = member(j, "tag");
  if (!tag) return fail(r, dot(path, "tag"), "missing");
  uint32_t v;
  if (!get_u32(r, *tag, dot(path, "tag"), 0xFFFF, v)) return false;
  block.tag = (uint16_t)v;
  // The end block would end the package early, a language record is built
  // from "languages", the uninstall mode block is read without the body
  // reader, four bytes in place, and the digest block is packbuild's own.
  if (v == kTagEnd || v == kTagLanguage || v == kTagUninstallMode || v == kTagDigests)
    return fail(r, dot(path, "tag"), "tag " + std::to_string(v) + " cannot be a raw block");
  // A per-language block before every language record has no language.
  if (!in_language && is_per_language_tag(v))
    return fail(r, dot(path, "tag"),
                "per-language tag " + std::to_string(v) + " belongs in a language's \"blocks\"");
  block.flags = 0;
  if (const json* f = member(j, "flags")) {
    if (!get_u32(r, *f, dot(path, "flags"), 0xFFFF, v)) return false;
    block.flags = (uint16_t)v;
  }
  return get_content(r, j, path, block.content) && get_storage(r, j, path, block.storage);
}

bool read_raw_blocks(Reader& r, const json& j, const std::string& path, bool in_language,
                     std::vector<RawBlock>& blocks) {
  if (!j.is_array()) return fail(r, path, "expected an array");
  blocks.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i)
    if (!read_raw_block(r, j[i], at(path, i), in_language, blocks[i])) return false;
  return true;
}

// A page number: an index into the layout's page table, of which the first
// 13 entries are used.
bool get_page(Reader& r, const json& j, const std::string& path, uint8_t& page) {
  uint32_t v;
  if (!get_u32(r, j, path, kPageTableUsed - 1, v)) return false;
  page = (uint8_t)v;
  return true;
}

bool read_layout(Reader& r, const json& j, const std::string& path, LayoutSettings& layout) {
  if (!check_object(r, j, path, kLayoutKeys)) return false;
  layout.present = true;
  const json* v;
  if ((v = member(j, "flags")) &&
      !get_flags(r, *v, dot(path, "flags"), kLayoutFlags, 12, 0xFFFFFFFF, layout.flags))
    return false;
  if ((v = member(j, "colour1")) && !get_colour(r, *v, dot(path, "colour1"), layout.colour1))
    return false;
  if ((v = member(j, "colour2")) && !get_colour(r, *v, dot(path, "colour2"), layout.colour2))
    return false;
  if ((v = member(j, "client_width")) &&
      !get_i32(r, *v, dot(path, "client_width"), layout.client_width))
    return false;
  if ((v = member(j, "client_height")) &&
      !get_i32(r, *v, dot(path, "client_height"), layout.client_height))
    return false;
  if ((v = member(j, "button_bar_flags")) &&
      !get_flags(r, *v, dot(path, "button_bar_flags"), kButtonBarFlags, 2, 0xFFFFFFFF,
                 layout.button_bar_flags))
    return false;
  if ((v = member(j, "font")) && !read_font(r, *v, dot(path, "font"), layout.font)) return false;
  if ((v = member(j, "button_bar_colour")) &&
      !get_colour(r, *v, dot(path, "button_bar_colour"), layout.button_bar_colour))
    return false;
  if ((v = member(j, "button_bar_height")) &&
      !get_i32(r, *v, dot(path, "button_bar_height"), layout.button_bar_height))
    return false;
  if ((v = member(j, "installed_key"))) {
    std::string p = dot(path, "installed_key");
    if (!check_object(r, *v, p, kInstalledKeyKeys)) return false;
    const json* root = member(*v, "root");
    const json* key = member(*v, "key");
    if (!root) return fail(r, dot(p, "root"), "missing");
    if (!key) return fail(r, dot(p, "key"), "missing");
    if (!get_named(r, *root, dot(p, "root"), kKeyHandles, 4, layout.installed_root)) return false;
    std::string s;
    if (!get_text(r, *key, dot(p, "key"), s)) return false;
    layout.installed_key = s;
  }
  if (!get_optional_text(r, j, path, "required_file", layout.required_file) ||
      !get_optional_text(r, j, path, "data_file_prefix", layout.data_file_prefix))
    return false;
  if (!read_layout_design(r, j, path, layout.design)) return false;
  return get_storage(r, j, path, layout.storage);
}

bool read_backgrounds(Reader& r, const json& j, const std::string& path, Manifest& m) {
  if (!j.is_array()) return fail(r, path, "expected an array");
  m.backgrounds.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    std::string p = at(path, i);
    Background& b = m.backgrounds[i];
    if (!check_object(r, j[i], p, kBackgroundKeys)) return false;
    const char* keys[] = {"width", "height", "picture"};
    for (const char* k : keys)
      if (!member(j[i], k)) return fail(r, dot(p, k), "missing");
    if (!get_u32(r, j[i]["width"], dot(p, "width"), 0xFFFFFFFF, b.width) ||
        !get_u32(r, j[i]["height"], dot(p, "height"), 0xFFFFFFFF, b.height) ||
        !read_file_field(r, j[i]["picture"], dot(p, "picture"), b.picture) ||
        !get_storage(r, j[i], p, b.storage))
      return false;
    std::string problem;
    if (!check_bitmap_file(b.picture, problem)) return fail(r, dot(p, "picture"), problem);
  }
  return true;
}

bool read_title_style(Reader& r, const json& j, const std::string& path, TitleStyle& style) {
  if (!check_object(r, j, path, kTitleStyleKeys)) return false;
  style.present = true;
  const json* v;
  if ((v = member(j, "shadow_colour")) &&
      !get_colour(r, *v, dot(path, "shadow_colour"), style.shadow_colour))
    return false;
  if ((v = member(j, "text_colour")) &&
      !get_colour(r, *v, dot(path, "text_colour"), style.text_colour))
    return false;
  if ((v = member(j, "align"))) {
    const Name aligns[] = {{"left", 0}, {"right", 1}};
    if (!get_named(r, *v, dot(path, "align"), aligns, 2, style.alignment)) return false;
  }
  if ((v = member(j, "font")) && !read_font(r, *v, dot(path, "font"), style.font)) return false;
  return get_storage(r, j, path, style.storage);
}

// Group 7 and 8 start from their defaults; a null entry keeps one.
bool read_strings(Reader& r, const json& j, const std::string& path, LanguageSettings& lang) {
  if (!j.is_object()) return fail(r, path, "expected an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    int g = key_index(kStringGroupKeys, key);
    std::string p = dot(path, key.c_str());
    if (g < 0) return fail(r, p, "unknown field (string groups are group0 to group12)");
    if (!it->is_array()) return fail(r, p, "expected an array");
    if (it->size() > 0xFFFF) return fail(r, p, "more than 65535 texts");
    std::vector<std::string>& texts = lang.groups[g];
    if (texts.size() < it->size()) texts.resize(it->size());
    lang.group_present[g] = true;
    for (size_t i = 0; i < it->size(); ++i) {
      const json& e = (*it)[i];
      if (e.is_null()) continue;  // keeps the default
      if (!get_text(r, e, at(p, i), texts[i])) return false;
    }
  }
  return true;
}

bool read_language(Reader& r, const json& j, const std::string& path, LanguageSettings& lang) {
  if (!check_object(r, j, path, kLanguageKeys)) return false;
  if (!parse_action_lists(j.dump(), path, lang.actions, r.error)) return false;
  const json* v;
  uint32_t flags = 0;
  if ((v = member(j, "flags")) &&
      !get_flags(r, *v, dot(path, "flags"), kLanguageFlags, 10, 0xFFFF, flags))
    return false;
  lang.flags = (uint16_t)flags;
  if ((v = member(j, "flags2")) &&
      !get_flags(r, *v, dot(path, "flags2"), kLanguageFlags2, 2, 0xFFFFFFFF, lang.flags2))
    return false;
  if (!get_optional_text(r, j, path, "product_name", lang.product_name) ||
      !get_optional_text(r, j, path, "version_name", lang.version_name) ||
      !get_optional_text(r, j, path, "default_folder", lang.default_folder))
    return false;
  if ((v = member(j, "folder_registry"))) {
    std::string p = dot(path, "folder_registry");
    if (!check_object(r, *v, p, kFolderRegistryKeys)) return false;
    if (!member(*v, "root")) return fail(r, dot(p, "root"), "missing");
    if (const json* root = member(*v, "root")) {
      std::string rp = dot(p, "root");
      if (root->is_string()) {
        if (!get_named(r, *root, rp, kFolderRoots, 5, lang.folder_root)) return false;
      } else {
        if (!get_u32(r, *root, rp, 0xFFFFFFFF, lang.folder_root)) return false;
        // 5 to 19 name no root.
        if (lang.folder_root > kRootMachineThenUser && lang.folder_root < kRootAlsoCurrentUser)
          return fail(r, rp, "must be 0 to 4, or 20 and above");
      }
    }
    if (!member(*v, "key")) return fail(r, dot(p, "key"), "missing");
    if (!get_optional_text(r, *v, p, "key", lang.folder_key) ||
        !get_optional_text(r, *v, p, "value", lang.folder_value))
      return false;
  }
  if ((v = member(j, "folder_ini"))) {
    std::string p = dot(path, "folder_ini");
    if (!check_object(r, *v, p, kFolderIniKeys)) return false;
    // The installer keeps an INI record only when all three are set.
    const char* keys[] = {"file", "section", "key"};
    for (const char* k : keys)
      if (!member(*v, k)) return fail(r, dot(p, k), "missing");
    if (!get_optional_text(r, *v, p, "file", lang.ini_file) ||
        !get_optional_text(r, *v, p, "section", lang.ini_section) ||
        !get_optional_text(r, *v, p, "key", lang.ini_key))
      return false;
  }
  if ((v = member(j, "pages"))) {
    std::string p = dot(path, "pages");
    if (!v->is_array()) return fail(r, p, "expected an array");
    if (v->size() > kPageSequenceSize - 1)
      return fail(r, p, "more than " + std::to_string(kPageSequenceSize - 1) + " pages");
    lang.pages.resize(v->size());
    for (size_t i = 0; i < v->size(); ++i)
      if (!get_page(r, (*v)[i], at(p, i), lang.pages[i])) return false;
  }
  lang.groups[7] = default_messages(lang.product_name ? *lang.product_name : "");
  lang.groups[8] = default_buttons();
  lang.group_present[7] = lang.group_present[8] = true;
  if ((v = member(j, "strings")) && !read_strings(r, *v, dot(path, "strings"), lang))
    return false;
  if ((v = member(j, "blocks")) && !read_raw_blocks(r, *v, dot(path, "blocks"), true, lang.blocks))
    return false;
  for (const RawBlock& raw : lang.blocks)
    if ((raw.tag == kTagIniEntries && !lang.actions.ini.empty()) ||
        (raw.tag == kTagRegistryEntries && !lang.actions.registry.empty()) ||
        (raw.tag == kTagFileEdits && !lang.actions.edits.empty()))
      return fail(r, dot(path, "blocks"), "tag " + std::to_string(raw.tag) + " is also built from its list");
  return read_language_files(j, path, r.base_dir, r.default_storage, lang, r.error) &&
         get_storage(r, j, path, lang.storage);
}

bool read_top(Reader& r, const json& j, Manifest& m) {
  if (!check_object(r, j, "", kTopKeys)) return false;
  const json* v;
  std::string schema;  // for editors only
  if ((v = member(j, "$schema")) && !get_string(r, *v, "$schema", schema)) return false;
  if ((v = member(j, "storage"))) {
    uint32_t s;
    if (!get_named(r, *v, "storage", kStorages, 3, s)) return false;
    r.default_storage = (Storage)s;
  }
  m.storage = r.default_storage;
  if ((v = member(j, "store_incompressible"))) {
    if (!v->is_boolean()) return fail(r, "store_incompressible", "expected true or false");
    m.store_incompressible = v->get<bool>();
  }
  if ((v = member(j, "install_for"))) {
    const Name kInstallFor[] = {{"machine", 0}, {"user", 1}};
    uint32_t user;
    if (!get_named(r, *v, "install_for", kInstallFor, 2, user)) return false;
    m.for_current_user = user != 0;
  }
  std::string s;
  if ((v = member(j, "stub"))) {
    if (!get_string(r, *v, "stub", s)) return false;
    m.stub_path = resolve_path(r.base_dir, s);
  }
  if ((v = member(j, "output"))) {
    if (!get_string(r, *v, "output", s)) return false;
    m.output_path = resolve_path(r.base_dir, s);
  }
  if ((v = member(j, "layout")) && !read_layout(r, *v, "layout", m.layout)) return false;
  if ((v = member(j, "backgrounds")) && !read_backgrounds(r, *v, "backgrounds", m)) return false;
  if ((v = member(j, "background_title"))) {
    m.background_title_storage = r.default_storage;
    std::string text;
    if (v->is_string()) {
      if (!get_text(r, *v, "background_title", text)) return false;
    } else {
      if (!check_object(r, *v, "background_title", kBackgroundTitleKeys)) return false;
      if (!member(*v, "text")) return fail(r, "background_title.text", "missing");
      if (!get_text(r, (*v)["text"], "background_title.text", text) ||
          !get_storage(r, *v, "background_title", m.background_title_storage))
        return false;
    }
    m.background_title = text;
  }
  if ((v = member(j, "title_style")) && !read_title_style(r, *v, "title_style", m.title_style))
    return false;
  if ((v = member(j, "file_prefix"))) {
    if (!check_object(r, *v, "file_prefix", kFilePrefixKeys) ||
        !get_content(r, *v, "file_prefix", m.file_prefix) ||
        !get_storage(r, *v, "file_prefix", m.file_prefix_storage))
      return false;
    m.has_file_prefix = true;
  }
  if ((v = member(j, "blocks")) && !read_raw_blocks(r, *v, "blocks", false, m.blocks)) return false;

  v = member(j, "languages");
  if (!v) return fail(r, "languages", "missing (a package holds 1 to 16 languages)");
  if (!v->is_array()) return fail(r, "languages", "expected an array");
  if (v->empty() || v->size() > (size_t)kMaxLanguageRecords)
    return fail(r, "languages", "a package holds 1 to 16 languages");
  m.languages.resize(v->size());
  for (size_t i = 0; i < v->size(); ++i)
    if (!read_language(r, (*v)[i], at("languages", i), m.languages[i])) return false;

  if (!check_page_sequences(r, m)) return false;

  if ((v = member(j, "uninstall_mode"))) {
    if (!check_object(r, *v, "uninstall_mode", kUninstallModeKeys)) return false;
    m.has_uninstall_mode = true;
    m.forced_page = 0xFFFF;
    const json* f = member(*v, "forced_page");
    if (f && !f->is_null()) {
      uint8_t page;
      if (!get_page(r, *f, "uninstall_mode.forced_page", page)) return false;
      m.forced_page = page;
    }
    uint32_t lang = 0;
    // The index becomes the selected language: it must name a record.
    if (const json* l = member(*v, "language"))
      if (!get_u32(r, *l, "uninstall_mode.language", (uint32_t)m.languages.size() - 1, lang))
        return false;
    m.uninstall_language = (uint16_t)lang;
  }

  if ((v = member(j, "data"))) {
    if (!check_object(r, *v, "data", kDataKeys)) return false;
    if (const json* p = member(*v, "payload"))
      if (!read_file_field(r, *p, "data.payload", m.data)) return false;
    if (const json* d = member(*v, "disk_size")) {
      int64_t size;
      // A disk file holds its u32 size and at least one data byte.
      if (!get_integer(r, *d, "data.disk_size", 5, 0xFFFFFFFFLL, size)) return false;
      m.disk_size = (uint32_t)size;
    }
  }
  return place_language_files(m, r.error);
}

void clear_manifest(Manifest& m) {
  m = Manifest();
  m.storage = kStoreZlib;
  m.layout = LayoutSettings();
  m.layout.button_bar_colour = 0xFFFFFFFF;  // the dialog's own colour
  m.title_style = TitleStyle();
  m.has_uninstall_mode = m.has_file_prefix = false;
  m.forced_page = 0xFFFF;
  m.uninstall_language = 0;
  m.disk_size = 0;
  m.store_incompressible = m.for_current_user = false;
  m.background_title_storage = m.file_prefix_storage = kStoreZlib;
}

}  // namespace manifest_json

using namespace manifest_json;

// The parser's own words, without the exception's name:
// "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
static std::string parse_problem(const char* what) {
  std::string s = what;
  size_t name_end = s.find("] ");
  if (name_end != std::string::npos) s.erase(0, name_end + 2);
  const char kLead[] = "parse error at ";
  if (s.compare(0, sizeof kLead - 1, kLead) == 0) s.erase(0, sizeof kLead - 1);
  return s;
}

bool parse_manifest(const std::string& json_text, const std::string& base_dir, Manifest& m,
                    BuildError& error, const Definitions& definitions) {
  clear_manifest(m);
  json j;
  try {
    j = json::parse(json_text);
  } catch (const json::parse_error& e) {
    error = {"", "not valid JSON: " + parse_problem(e.what())};
    return false;
  }
  Reader r = {base_dir, kStoreZlib, error};
  try {
    return substitute_definitions(r, j, "", definitions) && read_top(r, j, m);
  } catch (const json::exception& e) {  // not expected: every access checks its type
    error = {"", e.what()};
    return false;
  }
}

bool read_manifest(const std::string& path, Manifest& manifest, BuildError& error,
                   const Definitions& definitions) {
  Bytes text;
  if (!read_whole_file(path, text)) {
    error = {"", std::string("cannot read: ") + strerror(errno)};
    return false;
  }
  return parse_manifest(std::string(text.begin(), text.end()), folder_of(path), manifest, error,
                        definitions);
}

static bool is_name_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool is_definition_name(const std::string& name) {
  if (name.empty() || !is_name_start(name[0])) return false;
  for (char c : name)
    if (!is_name_start(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

bool add_definition(const std::string& text, Definitions& definitions) {
  size_t equals = text.find('=');
  if (equals == std::string::npos || !is_definition_name(text.substr(0, equals))) return false;
  definitions[text.substr(0, equals)] = text.substr(equals + 1);
  return true;
}

bool expand_definitions(const std::string& text, const Definitions& definitions,
                        std::string& out, std::string& problem) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 3, "$${") == 0) {
      out += "${";
      i += 3;
      continue;
    }
    if (text.compare(i, 2, "${") != 0) {
      out += text[i++];
      continue;
    }
    size_t close = text.find('}', i + 2);
    std::string name = text.substr(i + 2, close == std::string::npos ? 0 : close - i - 2);
    if (close == std::string::npos || !is_definition_name(name)) {
      problem = "\"${\" starts no ${NAME}; write \"$${\" for a literal \"${\"";
      return false;
    }
    auto found = definitions.find(name);
    if (found == definitions.end()) {
      problem = "undefined ${" + name + "}; define it with -D " + name + "=VALUE";
      return false;
    }
    out += found->second;  // as it is: a definition is not expanded again
    i = close + 1;
  }
  return true;
}

std::vector<std::string> default_messages(const std::string& product) {
  std::string name = product.empty() ? "" : product + " ";
  return {
      name + "Install Program",
      "Please select a directory",
      "Directory name:",
      "Drives",
      "Checking...",
      "Invalid directory.",
      "The destination directory doesn't exist. Do you want it to be created?",
      "One or more files are write-protected. Do you want to overwrite them anyway?",
      "This program cannot install " + name + "because of the following reason:",
      "The access to the following file is denied:\n%s",
      "The following file is in use:\n\n%s\n\nPlease close it and retry.",
      "There is not enough disk space in the target directory. Do you want to try anyway?",
      "Out of memory!",
      "You are currently in the process of installing components.\nIf you exit now, these "
      "components will not be installed correctly.\n\nAre you sure you want to cancel?",
      "Install has not completed. Are you sure you want to exit?",
      "The Install wizard did not complete the installation successfully.",
      "Cannot open the following file:\n%s",
      "Cannot create the following file:\n%s",
      "File corrupt or unreadable:\n%s",
      "Cannot write to the following file:\n%s",
      "Disk full!",
      "CRC error - cannot install the following file:\n%s",
      "The access to the following file is denied:\n%s",
      "successfully updated",
      "successfully removed",
      "successfully installed",
      "cannot remove, denied access",
      "error - cannot replace, denied access",
      "Please insert disk number %d.",
      "",
      "%s\n\nThis file exists and is a different language than the file to install.\n\nDo yo "
      "want to overwrite the installed version anyway?",
      "This file contains invalid data.",
      "Data error in the following file:\n%s\n\nDo you want to continue anyway?",
      "Do you want to run %s?",
      "Do you want to view %s?",
      "Cannot install this program, a required file is missing.",
  };
}

std::vector<std::string> default_buttons() {
  return {"< &Back", "&Next >", "E&xit", "&Start", "OK", "&Cancel", "&Restart"};
}

static bool is_separator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

std::string folder_of(const std::string& path) {
  size_t i = path.size();
  while (i > 0 && !is_separator(path[i - 1])) --i;
  return path.substr(0, i);  // keeps the separator; "" for a bare name
}

std::string resolve_path(const std::string& base_dir, const std::string& path) {
  bool absolute = !path.empty() && is_separator(path[0]);
#ifdef _WIN32
  absolute = absolute || (path.size() > 1 && path[1] == ':');
#endif
  if (absolute || base_dir.empty()) return path;
  return is_separator(base_dir.back()) ? base_dir + path : base_dir + "/" + path;
}

std::string cannot_read(const std::string& name) {
  return "cannot read \"" + name + "\": " + strerror(errno);
}

bool read_whole_file(const std::string& path, Bytes& data) {
  data.clear();
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) data.insert(data.end(), chunk, chunk + n);
  bool ok = !ferror(f);
  int reason = errno;  // the read's, for the caller's message
  fclose(f);
  errno = reason;
  return ok;
}
