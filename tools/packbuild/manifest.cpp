/*
 * Turns a JSON manifest into a Manifest record. parse_manifest resets the record, parses the text
 * and replaces each ${NAME} in its strings. read_top then walks the top object in a fixed order:
 * settings, the parts placed before the language records, the languages, the uninstall mode, the
 * data, and finally place_language_files. Each reader returns false at the first problem it
 * reports, and nothing after it is read. The Reader carries the manifest's folder, the default
 * storage set from the top-level "storage", and the error. The file also holds definition
 * expansion, the default English texts, and path and file helpers used by the command line.
 */
#include "manifest.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "bitmap.h"
#include "manifest_files.h"
#include "manifest_reader.h"

namespace manifest_reader {

namespace {

// Names allowed in the layout's "flags" list, each paired with its bit; get_flags in
// read_layout_window combines the named bits into layout.flags.
const NamedValue kLayoutFlags[] = {
    {"remove_other_languages", kLayoutRemoveOtherLanguages},
    {"full_screen", kLayoutFullScreen},
    {"gradient", kLayoutGradient},
    {"maximised", kLayoutMaximised},
    {"captioned_background", kLayoutCaptioned},
    {"picture_stretched", kLayoutStretch},
    {"picture_tiled", kLayoutTile},
    {"picture_centred", kLayoutCentreX},
    {"picture_right", kLayoutRight},
    {"picture_centred_vertically", kLayoutCentreY},
    {"picture_bottom", kLayoutBottom},
    {"remove_previous_version", kLayoutRemovePreviousVersion}};
// Names allowed in "button_bar_flags", combined into layout.button_bar_flags the same way.
const NamedValue kButtonBarFlags[] = {{"etched_line", kButtonBarLine}, {"theme_controls", kThemeControls}};
// "user" yields 1, which read_settings turns into for_current_user; an absent key keeps 0,
// machine.
const NamedValue kInstallFor[] = {{"machine", 0}, {"user", 1}};
// Values stored in TitleStyle.alignment.
const NamedValue kAlignments[] = {{"left", 0}, {"right", 1}};

// Tags the manifest builds from their own fields, and per-language tags,
// which belong after a language record.
bool is_per_language_tag(uint32_t tag) {
  // read_raw_block rejects these tags in the top-level "blocks", where in_language is false.
  return tag == kTagFileList || tag == kTagIniEntries || tag == kTagRegistryEntries ||
         tag == kTagFileEdits || tag == kTagUninstallKeys;
}

// Each key that is present overwrites its field; an absent key leaves the field as it is, which is
// the zeroed value from clear_manifest.
bool read_font(Reader& r, const json& j, const std::string& path, LogFont& font) {
  if (!check_object(r, j, path, kFontKeys)) return false;
  // Pointers into `font` let one loop read all five 32-bit fields with their own paths.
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
  // A byte field takes a boolean (true stores 1) or an integer up to 255, so "italic": true stores
  // 1 and "charset": 300 fails.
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
    // LOGFONTA's face array is 32 bytes, so 31 leaves room for the terminating zero.
    if (font.face.size() > 31) return fail(r, dot(path, "face"), "longer than 31 bytes");
  }
  return true;
}

// in_language is true only for a language's "blocks"; it decides whether the per-language tags are
// allowed.
bool read_raw_block(Reader& r, const json& j, const std::string& path, bool in_language,
                    RawBlock& block) {
  if (!check_object(r, j, path, kRawBlockKeys)) return false;
  const json* tag = required(r, j, path, "tag");
  uint32_t v;
  // A tag must fit in 16 bits, since block.tag is uint16_t.
  if (!tag || !get_u32(r, *tag, dot(path, "tag"), 0xFFFF, v)) return false;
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
  // An absent "flags" writes 0, so a block object that is being reused keeps no old value.
  block.flags = 0;
  if (const json* f = member(j, "flags")) {
    if (!get_u32(r, *f, dot(path, "flags"), 0xFFFF, v)) return false;
    block.flags = (uint16_t)v;
  }
  // The body comes from "file" through get_content; the storage is read after it.
  return get_content(r, j, path, "file", block.content) && get_storage(r, j, path, block.storage);
}

// The key whose presence ends an unattended installation at once.
bool read_installed_key(Reader& r, const json& j, const std::string& path,
                        LayoutSettings& layout) {
  const json *root, *key;
  uint32_t index;
  std::string s;
  // The predefined roots only: HKLM_THEN_HKCU names no key.
  if (!check_object(r, j, path, kInstalledKeyKeys) || !(root = required(r, j, path, "root")) ||
      !(key = required(r, j, path, "key")) ||
      !get_named(r, *root, dot(path, "root"), kRootNames, 4, index) ||
      !get_text(r, *key, dot(path, "key"), s))
    return false;
  // The root's index among the first four kRootNames is added to kKeyClassesRoot, so the second
  // name gives kKeyClassesRoot + 1.
  layout.installed_root = kKeyClassesRoot + index;
  layout.installed_key = s;
  return true;
}

// The layout header's window, colours and font.
bool read_layout_window(Reader& r, const json& j, const std::string& path,
                        LayoutSettings& layout) {
  // Every key here is optional; an absent one keeps the value set by clear_manifest.
  const json* v;
  if ((v = member(j, "flags")) &&
      !get_flags(r, *v, dot(path, "flags"), kLayoutFlags, 0xFFFFFFFF, layout.flags))
    return false;
  struct Colour {
    const char* key;
    uint32_t* out;
  } colours[] = {{"colour1", &layout.colour1},
                 {"colour2", &layout.colour2},
                 {"button_bar_colour", &layout.button_bar_colour}};
  // Each colour present is read with get_colour into its field through the table's pointer.
  for (const Colour& c : colours)
    if ((v = member(j, c.key)) && !get_colour(r, *v, dot(path, c.key), *c.out)) return false;
  struct Size {
    const char* key;
    int32_t* out;
  } sizes[] = {{"client_width", &layout.client_width},
               {"client_height", &layout.client_height},
               {"button_bar_height", &layout.button_bar_height}};
  for (const Size& s : sizes)
    if ((v = member(j, s.key)) && !get_i32(r, *v, dot(path, s.key), *s.out)) return false;
  if ((v = member(j, "button_bar_flags")) &&
      !get_flags(r, *v, dot(path, "button_bar_flags"), kButtonBarFlags, 0xFFFFFFFF,
                 layout.button_bar_flags))
    return false;
  // The font comes last, and its absence still counts as success.
  return !(v = member(j, "font")) || read_font(r, *v, dot(path, "font"), layout.font);
}

// present is set before any field is read, so even an empty object marks the layout as given.
bool read_layout(Reader& r, const json& j, const std::string& path, LayoutSettings& layout) {
  if (!check_object(r, j, path, kLayoutKeys)) return false;
  layout.present = true;
  const json* v;
  // Reading order: window fields, installed key, the two texts, the design, then the storage; the
  // first failure stops the rest.
  if (!read_layout_window(r, j, path, layout)) return false;
  if ((v = member(j, "installed_key")) &&
      !read_installed_key(r, *v, dot(path, "installed_key"), layout))
    return false;
  return get_optional_text(r, j, path, "required_file", layout.required_file) &&
         get_optional_text(r, j, path, "data_file_prefix", layout.data_file_prefix) &&
         read_layout_design(r, j, path, layout.design) &&
         get_storage(r, j, path, layout.storage);
}

bool read_background(Reader& r, const json& j, const std::string& path, Background& b) {
  if (!check_object(r, j, path, kBackgroundKeys)) return false;
  // All three keys are checked first because the const json operator[] below must not be given a
  // missing key.
  const char* keys[] = {"width", "height", "picture"};
  for (const char* k : keys)
    if (!required(r, j, path, k)) return false;
  std::string problem;
  if (!get_u32(r, j["width"], dot(path, "width"), 0xFFFFFFFF, b.width) ||
      !get_u32(r, j["height"], dot(path, "height"), 0xFFFFFFFF, b.height) ||
      !read_file_field(r, j["picture"], dot(path, "picture"), b.picture) ||
      !get_storage(r, j, path, b.storage))
    return false;
  // The bitmap is checked only after its bytes are read; check_bitmap_file's text becomes the
  // error at "picture".
  if (!check_bitmap_file(b.picture, problem)) return fail(r, dot(path, "picture"), problem);
  return true;
}

bool read_backgrounds(Reader& r, const json& j, const std::string& path, Manifest& m) {
  if (!check_array(r, j, path)) return false;
  // The vector is sized to the array first and each entry is read in place; on a failure the later
  // entries stay default.
  m.backgrounds.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i)
    if (!read_background(r, j[i], at(path, i), m.backgrounds[i])) return false;
  return true;
}

// A text, or {"text", "storage"}.
bool read_background_title(Reader& r, const json& j, const std::string& path, Manifest& m) {
  // The package default is set first, so a bare string uses the top-level "storage" that
  // read_settings has already stored in r.default_storage.
  m.background_title_storage = r.default_storage;
  std::string text;
  if (j.is_string()) {
    if (!get_text(r, j, path, text)) return false;
  } else {
    const json* t;
    if (!check_object(r, j, path, kBackgroundTitleKeys) || !(t = required(r, j, path, "text")) ||
        !get_text(r, *t, dot(path, "text"), text) ||
        !get_storage(r, j, path, m.background_title_storage))
      return false;
  }
  // background_title is set only after every check passes.
  m.background_title = text;
  return true;
}

bool read_title_style(Reader& r, const json& j, const std::string& path, TitleStyle& style) {
  if (!check_object(r, j, path, kTitleStyleKeys)) return false;
  // As with the layout, present marks that the object was given, even when it is empty.
  style.present = true;
  const json* v;
  if ((v = member(j, "shadow_colour")) &&
      !get_colour(r, *v, dot(path, "shadow_colour"), style.shadow_colour))
    return false;
  if ((v = member(j, "text_colour")) &&
      !get_colour(r, *v, dot(path, "text_colour"), style.text_colour))
    return false;
  if ((v = member(j, "align")) &&
      !get_named(r, *v, dot(path, "align"), kAlignments, style.alignment))
    return false;
  if ((v = member(j, "font")) && !read_font(r, *v, dot(path, "font"), style.font)) return false;
  return get_storage(r, j, path, style.storage);
}

bool read_file_prefix(Reader& r, const json& j, const std::string& path, Manifest& m) {
  // has_file_prefix is set before the checks, but a failure fails the whole read anyway.
  m.has_file_prefix = true;
  return check_object(r, j, path, kFilePrefixKeys) &&
         get_content(r, j, path, "file", m.file_prefix) &&
         get_storage(r, j, path, m.file_prefix_storage);
}

bool read_languages(Reader& r, const json& j, const std::string& path, Manifest& m) {
  if (!j.is_array()) return fail(r, path, "expected an array");
  // An array must hold from 1 to kMaxLanguageRecords entries; an empty one fails.
  if (j.empty() || j.size() > (size_t)kMaxLanguageRecords)
    return fail(r, path, "a package holds 1 to 16 languages");
  m.languages.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i)
    if (!read_language(r, j[i], at(path, i), m.languages[i])) return false;
  return true;
}

// Read after the languages: its language index must name one of them.
bool read_uninstall_mode(Reader& r, const json& j, const std::string& path, Manifest& m) {
  if (!check_object(r, j, path, kUninstallModeKeys)) return false;
  m.has_uninstall_mode = true;
  // An absent or null "forced_page" leaves kNoForcedPage.
  m.forced_page = kNoForcedPage;
  const json* v = member(j, "forced_page");
  if (v && !v->is_null()) {
    uint8_t page;
    if (!get_page(r, *v, dot(path, "forced_page"), page)) return false;
    m.forced_page = page;
  }
  uint32_t language = 0;
  // The highest allowed index is languages.size() - 1. read_languages requires at least one
  // language, so this cannot wrap; with three languages, 0 to 2 pass.
  if ((v = member(j, "language")) &&
      !get_u32(r, *v, dot(path, "language"), (uint32_t)m.languages.size() - 1, language))
    return false;
  m.uninstall_language = (uint16_t)language;
  return true;
}

bool read_data(Reader& r, const json& j, const std::string& path, Manifest& m) {
  if (!check_object(r, j, path, kDataKeys)) return false;
  const json* v;
  if ((v = member(j, "payload")) && !read_file_field(r, *v, dot(path, "payload"), m.data))
    return false;
  if ((v = member(j, "disk_size"))) {
    int64_t size;
    // A disk file holds its u32 size and at least one data byte.
    if (!get_integer(r, *v, dot(path, "disk_size"), 5, 0xFFFFFFFFLL, size)) return false;
    // The range check above keeps the value within 32 bits, so the cast loses nothing.
    m.disk_size = (uint32_t)size;
  }
  return true;
}

// "$schema", "storage", "store_incompressible", "install_for", "stub" and
// "output".
bool read_settings(Reader& r, const json& j, Manifest& m) {
  const json* v;
  std::string s;  // "$schema" is for editors only
  if ((v = member(j, "$schema")) && !get_string(r, *v, "$schema", s)) return false;
  // Path "" is the top level. The top-level "storage" goes into r.default_storage, which readers
  // that run later fall back to, and m.storage copies it.
  if (!get_storage(r, j, "", r.default_storage)) return false;
  m.storage = r.default_storage;
  if ((v = member(j, "store_incompressible")) &&
      !get_bool(r, *v, "store_incompressible", m.store_incompressible))
    return false;
  // Starts at 0 so that an absent "install_for" means machine.
  uint32_t user = 0;
  if ((v = member(j, "install_for")) && !get_named(r, *v, "install_for", kInstallFor, user))
    return false;
  m.for_current_user = user != 0;
  if ((v = member(j, "stub"))) {
    if (!get_string(r, *v, "stub", s)) return false;
    // Relative "stub" and "output" paths are resolved against the manifest's folder.
    m.stub_path = resolve_path(r.base_dir, s);
  }
  if ((v = member(j, "output"))) {
    if (!get_string(r, *v, "output", s)) return false;
    m.output_path = resolve_path(r.base_dir, s);
  }
  return true;
}

// The blocks before the language records, in the order they are read.
bool read_package_parts(Reader& r, const json& j, Manifest& m) {
  const json* v;
  // Each part is optional; an absent key leaves what clear_manifest set.
  if ((v = member(j, "layout")) && !read_layout(r, *v, "layout", m.layout)) return false;
  if ((v = member(j, "backgrounds")) && !read_backgrounds(r, *v, "backgrounds", m)) return false;
  if ((v = member(j, "background_title")) && !read_background_title(r, *v, "background_title", m))
    return false;
  if ((v = member(j, "title_style")) && !read_title_style(r, *v, "title_style", m.title_style))
    return false;
  if ((v = member(j, "file_prefix")) && !read_file_prefix(r, *v, "file_prefix", m)) return false;
  // false marks these as blocks placed before any language record, so per-language tags are
  // rejected.
  return !(v = member(j, "blocks")) || read_raw_blocks(r, *v, "blocks", false, m.blocks);
}

// Settings come first so the default storage is known before any block is read. The languages are
// required, and the uninstall mode must follow them to check its language index.
// place_language_files runs last, over the complete manifest.
bool read_top(Reader& r, const json& j, Manifest& m) {
  if (!check_object(r, j, "", kTopKeys) || !read_settings(r, j, m) ||
      !read_package_parts(r, j, m))
    return false;
  const json* v = member(j, "languages");
  if (!v) return fail(r, "languages", "missing (a package holds 1 to 16 languages)");
  // Page sequences are checked only once every language has been read.
  if (!read_languages(r, *v, "languages", m) || !check_page_sequences(r, m)) return false;
  if ((v = member(j, "uninstall_mode")) && !read_uninstall_mode(r, *v, "uninstall_mode", m))
    return false;
  if ((v = member(j, "data")) && !read_data(r, *v, "data", m)) return false;
  // place_language_files reports its own problem into r.error.
  return place_language_files(m, r.error);
}

void clear_manifest(Manifest& m) {
  // The record is replaced whole, so a Manifest reused across calls keeps nothing from an earlier
  // read; the lines after set the non-zero defaults.
  m = Manifest();
  m.storage = kStoreZlib;
  m.layout = LayoutSettings();
  // kNoColour asks for the dialog's own colour rather than a value from the manifest.
  m.layout.button_bar_colour = kNoColour;  // the dialog's own colour
  m.title_style = TitleStyle();
  m.has_uninstall_mode = m.has_file_prefix = false;
  m.forced_page = kNoForcedPage;
  m.uninstall_language = 0;
  m.disk_size = 0;
  m.store_incompressible = m.for_current_user = false;
  m.background_title_storage = m.file_prefix_storage = kStoreZlib;
}

}  // namespace

bool read_raw_blocks(Reader& r, const json& j, const std::string& path, bool in_language,
                     std::vector<RawBlock>& blocks) {
  // Sized to the array, then filled in place; the first bad block stops the loop.
  if (!check_array(r, j, path)) return false;
  blocks.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i)
    if (!read_raw_block(r, j[i], at(path, i), in_language, blocks[i])) return false;
  return true;
}

}  // namespace manifest_reader

using namespace manifest_reader;

// The parser's own words, without the exception's name:
// "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
static std::string parse_problem(const char* what) {
  std::string s = what;
  size_t name_end = s.find("] ");
  if (name_end != std::string::npos) s.erase(0, name_end + 2);
  const char kLead[] = "parse error at ";
  // sizeof kLead counts the terminating zero, hence the - 1.
  if (s.compare(0, sizeof kLead - 1, kLead) == 0) s.erase(0, sizeof kLead - 1);
  return s;
}

bool parse_manifest(const std::string& json_text, const std::string& base_dir, Manifest& m,
                    BuildError& error, const Definitions& definitions) {
  // The reset comes first, so the manifest is reset even when the JSON does not parse.
  clear_manifest(m);
  json j;
  try {
    j = json::parse(json_text);
  } catch (const json::parse_error& e) {
    error = {"", "not valid JSON: " + parse_problem(e.what())};
    return false;
  }
  // Zlib is the default storage until read_settings reads "storage"; errors go to the caller's
  // `error` through the reference.
  Reader r = {base_dir, kStoreZlib, error};
  try {
    // Definitions are substituted before anything is read, so every reader sees the replaced
    // strings.
    return substitute_definitions(r, j, "", definitions) && read_top(r, j, m);
  } catch (const json::exception& e) {  // not expected: every access checks its type
    error = {"", e.what()};
    return false;
  }
}

bool read_manifest(const std::string& path, Manifest& manifest, BuildError& error,
                   const Definitions& definitions) {
  Bytes text;
  // read_whole_file keeps the read's errno, which strerror turns into the message.
  if (!read_whole_file(path, text)) {
    error = {"", std::string("cannot read: ") + strerror(errno)};
    return false;
  }
  // Relative paths in the manifest count from the folder that holds it.
  return parse_manifest(std::string(text.begin(), text.end()), folder_of(path), manifest, error,
                        definitions);
}

static bool is_name_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// For example, "_a1" passes, while "1a" and "" fail.
bool is_definition_name(const std::string& name) {
  if (name.empty() || !is_name_start(name[0])) return false;
  for (char c : name)
    if (!is_name_start(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

bool add_definition(const std::string& text, Definitions& definitions) {
  // The name is split at the first '=', so "A=b=c" defines A as "b=c", and "A=" defines A as
  // empty.
  size_t equals = text.find('=');
  if (equals == std::string::npos || !is_definition_name(text.substr(0, equals))) return false;
  // A repeated name replaces the earlier value.
  definitions[text.substr(0, equals)] = text.substr(equals + 1);
  return true;
}

bool expand_definitions(const std::string& text, const Definitions& definitions,
                        std::string& out, std::string& problem) {
  out.clear();
  // The text is scanned from left to right; i advances past whatever was just copied or replaced.
  for (size_t i = 0; i < text.size();) {
    // The escape is tested before "${", so "$${X}" yields "${X}" and X is never looked up.
    if (text.compare(i, 3, "$${") == 0) {
      out += "${";
      i += 3;
      continue;
    }
    if (text.compare(i, 2, "${") != 0) {
      out += text[i++];
      continue;
    }
    // The name runs up to the next '}'. "${}" gives an empty name, and a "${" with no '}' gives no
    // name; both fail.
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
    // Scanning resumes after the '}', so the value just inserted is not scanned again.
    i = close + 1;
  }
  return true;
}

std::vector<std::string> default_messages(const std::string& product) {
  // The trailing space lets an empty product still read well: message 8 becomes "This program
  // cannot install because ...".
  std::string name = product.empty() ? "" : product + " ";
  // Each entry's position is its message number, so the order must be kept.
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
  // A '&' marks the accelerator letter, as in Windows dialog texts.
  return {"< &Back", "&Next >", "E&xit", "&Start", "OK", "&Cancel", "&Restart"};
}

static bool is_separator(char c) {
#ifdef _WIN32
  // Windows accepts both slashes in a path.
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

// For example, "a/b/m.json" gives "a/b/", and "m.json" gives "".
std::string folder_of(const std::string& path) {
  size_t i = path.size();
  while (i > 0 && !is_separator(path[i - 1])) --i;
  return path.substr(0, i);  // keeps the separator; "" for a bare name
}

std::string resolve_path(const std::string& base_dir, const std::string& path) {
  // A path that starts with a separator counts as absolute, and on Windows so does a drive
  // letter's colon at index 1.
  bool absolute = !path.empty() && is_separator(path[0]);
#ifdef _WIN32
  absolute = absolute || (path.size() > 1 && path[1] == ':');
#endif
  if (absolute || base_dir.empty()) return path;
  // For example, base "a/" or "a" with "x.bin" both give "a/x.bin"; an empty base returns the path
  // as given.
  return is_separator(base_dir.back()) ? base_dir + path : base_dir + "/" + path;
}

std::string cannot_read(const std::string& name) {
  // This depends on errno still holding the reason left by read_whole_file.
  return "cannot read \"" + name + "\": " + strerror(errno);
}

bool read_whole_file(const std::string& path, Bytes& data) {
  data.clear();
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  // 64 KiB chunks are appended until fread returns 0, at end of file or on an error.
  uint8_t chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) data.insert(data.end(), chunk, chunk + n);
  // ferror tells a read error apart from a plain end of file.
  bool ok = !ferror(f);
  // errno is saved because fclose may change it before the caller reads it.
  int reason = errno;  // the read's, for the caller's message
  fclose(f);
  errno = reason;
  return ok;
}
