#include "manifest_files.h"

#include <ctype.h>
#include <stdio.h>
#include <sys/stat.h>

#include "ansi_text.h"
#include "install_variables.h"
#include "manifest_fields.h"
#include "patch_writer.h"
#include "uninstall_key_list.h"
#include "version_resource.h"

using nlohmann::json;

namespace {

typedef NamedValue Name;

const Name kWindows[] = {{"95", 0x2000},   {"98", 0x4000}, {"me", 0x8000},     {"nt4", 0x10000},
                         {"2000", 0x20000}, {"xp", 0x40000}, {"vista", 0x80000}};
const Name kRegistration[] = {{"component", 0}, {"registry_script", 0x2000}, {"type_library", 0x4000}};
const Name kRoots[] = {{"HKCR", 0x80000000u}, {"HKCU", 0x80000001u}, {"HKLM", 0x80000002u},
                       {"HKU", 0x80000003u}};
const Name kEvents[] = {{"after_files", 1}, {"end_page", 2}, {"after_wizard", 3}, {"on_request", 4}};
// Bits 27-31 of the flags, counted from bit 27; deleting implies waiting.
const Name kRunOptions[] = {{"document", 1},  {"wait", 2},           {"wait_and_delete", 6},
                            {"ask_first", 8}, {"after_restart", 16}};
const Name kDotNet[] = {{"1.0", 1}, {"1.1", 2}, {"2.0", 3}, {"3.0", 4}, {"3.5", 5}};

std::string at(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }
std::string dot(const std::string& path, const char* key) { return path + "." + key; }

struct Reader {
  const std::string& base_dir;
  BuildError& error;
  bool fail(const std::string& field, const std::string& message) {
    error.field = field;
    error.message = message;
    return false;
  }
  // An object whose every key is one of `known`.
  bool check_object(const json& j, const std::string& path, const KeySet& known) {
    if (!j.is_object()) return fail(path, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it)
      if (key_index(known, it.key()) < 0) return fail(dot(path, it.key().c_str()), "unknown field");
    return true;
  }
};

bool number(Reader& r, const json& j, const std::string& path, uint64_t max, uint64_t& out) {
  if (!j.is_number_unsigned() || j.get<uint64_t>() > max)
    return r.fail(path, "expected an integer from 0 to " + std::to_string(max));
  out = j.get<uint64_t>();
  return true;
}

bool named(Reader& r, const json& j, const std::string& path, const Name* names, size_t count,
           uint32_t& out) {
  if (j.is_string()) {
    for (size_t i = 0; i < count; ++i)
      if (j.get<std::string>() == names[i].name) {
        out = names[i].value;
        return true;
      }
  }
  std::string list;
  for (size_t i = 0; i < count; ++i) list += std::string(i ? ", " : "") + names[i].name;
  return r.fail(path, "expected one of " + list);
}

// A number, a name, or an array of names OR-ed together.
bool flags(Reader& r, const json& j, const std::string& path, const Name* names, size_t count,
           uint32_t& out) {
  uint64_t v;
  if (j.is_number()) {
    if (!number(r, j, path, 0xFFFFFFFF, v)) return false;
    out = (uint32_t)v;
    return true;
  }
  if (!j.is_array()) return named(r, j, path, names, count, out);
  out = 0;
  for (size_t i = 0; i < j.size(); ++i) {
    uint32_t bit;
    if (!named(r, j[i], at(path, i), names, count, bit)) return false;
    out |= bit;
  }
  return true;
}

bool text(Reader& r, const json& j, const std::string& path, std::string& out) {
  std::string bad;
  if (!j.is_string()) return r.fail(path, "expected a string");
  if (!utf8_to_ansi(j.get<std::string>(), out, bad))
    return r.fail(path, "cannot be stored as ANSI text: " + bad);
  return true;
}

// "a.b.c.d" -> the two 32-bit halves of a fixed file version.
bool dotted_version(Reader& r, const json& j, const std::string& path, uint32_t& high,
                    uint32_t& low) {
  unsigned v[4];
  char tail;
  if (!j.is_string() ||
      sscanf(j.get<std::string>().c_str(), "%u.%u.%u.%u%c", &v[0], &v[1], &v[2], &v[3], &tail) != 4 ||
      v[0] > 0xFFFF || v[1] > 0xFFFF || v[2] > 0xFFFF || v[3] > 0xFFFF)
    return r.fail(path, "expected \"a.b.c.d\" with parts up to 65535");
  high = v[0] << 16 | v[1];
  low = v[2] << 16 | v[3];
  return true;
}

// The source's modification time as a FILETIME (100 ns since 1601).
bool modification_time(const std::string& file, uint64_t& filetime) {
  struct stat st;
  if (stat(file.c_str(), &st) != 0) return false;
  filetime = ((uint64_t)st.st_mtime + 11644473600ull) * 10000000ull;
  return true;
}

bool read_file(Reader& r, const json& j, const std::string& path, FileEntry& f,
               Storage default_storage) {
  if (!r.check_object(j, path, kFileKeys)) return false;
  auto get = [&](const char* key) { return j.contains(key) ? &j[key] : nullptr; };
  const json* v;
  uint64_t n;
  // The first keys name the record's strings, in their order.
  for (int i = 0; i < kRecStringCount; ++i)
    if ((v = get(kFileKeys.keys[i])) && !text(r, *v, dot(path, kFileKeys.keys[i]), f.strings[i]))
      return false;
  if (f.strings[0].empty()) return r.fail(dot(path, "path"), "missing");
  if ((v = get("type"))) {
    if (v->is_number()) {
      if (!number(r, *v, dot(path, "type"), kDestTypeCount - 1, n)) return false;
      f.type = (uint32_t)n;
    } else if (!named(r, *v, dot(path, "type"), kDestinationNames, kDestTypeCount, f.type)) {
      return false;
    }
  }
  if (f.type == kDestNamedFolder && f.strings[kStrTargetFolder].empty())
    return r.fail(dot(path, "target_folder"), "missing (destination type named_folder)");
  if ((v = get("flags")) && !flags(r, *v, dot(path, "flags"), kFileFlagNames, 16, f.flags))
    return false;
  // What the installer appends to the destination folder must stay below
  // it, or the installation would stop half-way: the whole path for the
  // installation, documents and application-data folders, else its name.
  if (!(f.flags & kFileSourceRelative)) {
    const std::string& p = f.strings[0];
    bool whole = f.type == kDestInstallDir || f.type == kDestDocuments || f.type == kDestAppData;
    size_t last = p.rfind('\\');
    std::string appended = whole || last == std::string::npos ? p : p.substr(last + 1);
    if (!stays_below(appended.c_str()))
      return r.fail(dot(path, "path"),
                    "leads out of its folder (\"..\", a drive, \":\" or a leading \"\\\")");
  }
  uint32_t windows = kFileVersionMask;
  if ((v = get("windows")) && !flags(r, *v, dot(path, "windows"), kWindows, 7, windows))
    return false;
  f.flags |= windows & kFileVersionMask;
  if ((v = get("extra_flags"))) {
    const Name read_only[] = {{"read_only", kExtraReadOnly}};
    if (!flags(r, *v, dot(path, "extra_flags"), read_only, 1, f.extra_flags)) return false;
  }
  // Run fields: a number, or names for the event, the options and the
  // .NET Framework version a prerequisite installs.
  struct NamedField {
    const char* key;
    const Name* names;
    size_t count;
    uint64_t max;
    uint32_t* target;
    int shift;
    bool combined;  // an array of names OR-ed together
  } named_fields[] = {{"event", kEvents, 4, 7, &f.flags, 24, false},
                      {"run_options", kRunOptions, 5, 31, &f.flags, 27, true},
                      {"dotnet", kDotNet, 5, 7, &f.extra_flags, 20, false}};
  for (const NamedField& field : named_fields) {
    if (!(v = get(field.key))) continue;
    uint32_t value;
    if (v->is_number()) {
      if (!number(r, *v, dot(path, field.key), field.max, n)) return false;
      value = (uint32_t)n;
    } else if (!(field.combined ? flags : named)(r, *v, dot(path, field.key), field.names,
                                                  field.count, value)) {
      return false;
    }
    *field.target |= value << field.shift;
  }
  struct Field {
    const char* key;
    uint32_t max, shift;
  } fields[] = {{"menu_show", 3, 0}, {"desktop_show", 3, 2}};
  for (const Field& field : fields) {
    if (!(v = get(field.key))) continue;
    if (!number(r, *v, dot(path, field.key), field.max, n)) return false;
    f.extra_flags |= (uint32_t)n << field.shift;
  }
  if ((v = get("registration"))) {
    uint32_t kind;
    if (!named(r, *v, dot(path, "registration"), kRegistration, 3, kind)) return false;
    f.extra_flags |= kind;
  }
  if ((v = get("icon_index"))) {
    if (!number(r, *v, dot(path, "icon_index"), 0xFFFF, n)) return false;
    f.icon_index = (uint16_t)n;
  }
  if ((v = get("uninstaller"))) {
    if (!v->is_boolean()) return r.fail(dot(path, "uninstaller"), "expected true or false");
    if (v->get<bool>()) f.state |= kStateUninstaller;
  }

  // Stored as a patch against an earlier file: its index in this language's
  // files, or {"language": L, "file": i}.
  if ((v = get("patch_base"))) {
    f.state |= kStatePatch;
    f.base_list = kOwnLanguage;
    const json* index = v;
    if (v->is_object()) {
      index = v->contains("file") ? &(*v)["file"] : nullptr;
      if (!index || !r.check_object(*v, dot(path, "patch_base"), kPatchBaseKeys))
        return r.fail(dot(path, "patch_base"), "expected {\"language\", \"file\"}");
      if (v->contains("language")) {
        if (!number(r, (*v)["language"], dot(path, "patch_base.language"), kMaxLanguageRecords - 1, n))
          return false;
        f.base_list = (uint16_t)n;
      }
    }
    if (!number(r, *index, dot(path, "patch_base"), 0xFFFFFFFE, n)) return false;
    f.base_index = (uint32_t)n;
  }

  // Content: the installed bytes, from a file or hex digits.
  std::string source;
  const json* source_field = get("source");
  const json* hex = get("hex");
  if (source_field && hex) return r.fail(path, "give either \"source\" or \"hex\", not both");
  bool has_content = source_field || hex;
  if (source_field) {
    if (!source_field->is_string() || source_field->get<std::string>().empty())
      return r.fail(dot(path, "source"), "expected a file name");
    source = resolve_path(r.base_dir, source_field->get<std::string>());
    if (!read_whole_file(source, f.content))
      return r.fail(dot(path, "source"), cannot_read(source_field->get<std::string>()));
  } else if (hex) {
    std::string digits;
    if (!hex->is_string()) return r.fail(dot(path, "hex"), "expected hex digits");
    for (char c : hex->get<std::string>())
      if (c != ' ') digits += c;
    unsigned byte;
    for (size_t i = 0; i < digits.size(); i += 2) {
      if (i + 1 >= digits.size() || !isxdigit((unsigned char)digits[i]) ||
          !isxdigit((unsigned char)digits[i + 1]) || sscanf(digits.c_str() + i, "%2x", &byte) != 1)
        return r.fail(dot(path, "hex"), "expected an even number of hex digits");
      f.content.push_back((uint8_t)byte);
    }
  }
  // Folders, external and source-relative files have no stream; the
  // uninstaller always has one (at least the placeholder of its data).
  f.has_stream = !(f.flags & (kFileFolder | kFileExternal | kFileSourceRelative));
  if (f.has_stream && !has_content && !(f.state & kStateUninstaller))
    return r.fail(path, "missing \"source\" or \"hex\"");
  f.size = (uint32_t)f.content.size();
  if ((v = get("size"))) {
    if (f.has_stream) return r.fail(dot(path, "size"), "only for records without a stream");
    if (!number(r, *v, dot(path, "size"), 0xFFFFFFFF, n)) return false;
    f.size = (uint32_t)n;
  }
  Storage storage = default_storage == kStorePlain ? kStoreZlib : default_storage;
  if ((v = get("storage"))) {
    const Name storages[] = {{"zlib", kStoreZlib}, {"bzip2", kStoreBzip2}};
    uint32_t s;
    if (!named(r, *v, dot(path, "storage"), storages, 2, s)) return false;
    storage = (Storage)s;
  }
  f.method = (uint8_t)storage;

  if (f.flags & (kFileVersionCheck | kFileLanguageCheck)) {
    // Given, or read from the source's version resource.
    FileVersion version = {0, 0, 0};
    bool found = has_content && read_file_version(f.content, version);
    f.version_high = version.high;
    f.version_low = version.low;
    f.translation = version.translation;
    if ((v = get("version")) &&
        !dotted_version(r, *v, dot(path, "version"), f.version_high, f.version_low))
      return false;
    if ((v = get("translation"))) {
      if (!number(r, *v, dot(path, "translation"), 0xFFFFFFFF, n)) return false;
      f.translation = (uint32_t)n;
    }
    if (!found && !(get("version") && get("translation")))
      return r.fail(path, "version or language check: the source has no version resource; give "
                          "\"version\" and \"translation\"");
  }
  if (f.flags & kFileTimes) {
    if ((v = get("times"))) {
      if (!v->is_array() || v->size() != 3) return r.fail(dot(path, "times"), "expected 3 FILETIMEs");
      for (int i = 0; i < 3; ++i)
        if (!number(r, (*v)[i], at(dot(path, "times"), i), UINT64_MAX, f.times[i])) return false;
    } else {
      if (source.empty() || !modification_time(source, f.times[2]))
        return r.fail(path, "flag times: no \"times\" and no source file to take them from");
      f.times[0] = f.times[1] = f.times[2];
    }
  }
  return true;
}

}  // namespace

bool read_language_files(const json& language, const std::string& path,
                         const std::string& base_dir, Storage default_storage,
                         LanguageSettings& lang, BuildError& error) {
  Reader r{base_dir, error};
  if (language.contains("files")) {
    const json& files = language["files"];
    std::string p = dot(path, "files");
    if (!files.is_array()) return r.fail(p, "expected an array");
    lang.has_files = true;
    lang.files.resize(files.size());
    int uninstallers = 0;
    for (size_t i = 0; i < files.size(); ++i) {
      if (!read_file(r, files[i], at(p, i), lang.files[i], default_storage)) return false;
      FileEntry& f = lang.files[i];
      if (!(f.state & kStatePatch)) f.base_index = (uint32_t)i;
      if (!(f.state & kStateUninstaller)) continue;
      if (++uninstallers > 1) return r.fail(at(p, i), "a second uninstaller");
      lang.own_uninstaller = !files[i].contains("source") && !files[i].contains("hex");
    }
  }
  if (language.contains("uninstall_keys")) {
    const json& keys = language["uninstall_keys"];
    std::string p = dot(path, "uninstall_keys");
    if (!keys.is_array()) return r.fail(p, "expected an array");
    lang.has_uninstall_keys = true;
    for (size_t i = 0; i < keys.size(); ++i) {
      const json& k = keys[i];
      if (!r.check_object(k, at(p, i), kUninstallKeyKeys) || !k.contains("root") ||
          !k.contains("key"))
        return r.fail(at(p, i), "expected {\"root\", \"key\"}");
      UninstallKey key;
      if (!named(r, k["root"], dot(at(p, i), "root"), kRoots, 4, key.root) ||
          !text(r, k["key"], dot(at(p, i), "key"), key.key))
        return false;
      lang.uninstall_keys.push_back(key);
    }
  }
  return true;
}

namespace {

// The installed uninstaller is the file prefix block followed by its
// record's stream, whose last 8 bytes the uninstall data replaces. Without
// "source" or "hex" the program is packbuild's own (uninstaller_program.h).
bool place_uninstaller(Manifest& m, FileEntry& f, const std::string& field, bool own,
                       bool prefix_given, BuildError& error) {
  Bytes program = f.content;
  f.content.clear();
  if (prefix_given) {
    f.content = program;
  } else if (own) {
    if (m.own_uninstaller.empty()) m.own_uninstaller = field;
  } else if (program.empty()) {
    // The installer would write an empty file and no uninstall data, and
    // nothing would say so.
    error = {field, "the uninstaller's program is empty"};
    return false;
  } else if (!m.has_file_prefix) {
    m.has_file_prefix = true;
    m.file_prefix = program;
    m.file_prefix_storage = m.storage;
  } else if (m.file_prefix != program) {
    error = {field, "the languages carry different uninstallers; give \"file_prefix\" and each "
                    "one's rest as its source"};
    return false;
  }
  append_bytes(f.content, uninstall_data_placeholder());
  return true;
}

// The file list block, after the uninstaller is placed.
bool make_file_list(Manifest& m, LanguageSettings& lang, const std::string& path,
                    bool prefix_given, std::vector<RawBlock>& made, BuildError& error) {
  for (size_t i = 0; i < lang.files.size(); ++i) {
    FileEntry& f = lang.files[i];
    std::string field = path + ".files[" + std::to_string(i) + "]";
    if ((f.state & kStateUninstaller) &&
        !place_uninstaller(m, f, field, lang.own_uninstaller, prefix_given, error))
      return false;
  }
  Bytes list;
  std::string problem;
  if (!encode_file_list(lang.files, m.data, list, problem, m.store_incompressible,
                        &m.data_files)) {
    error = {path + ".files", problem};
    return false;
  }
  made.push_back({kTagFileList, 0, list, lang.storage});
  return true;
}

bool has_uninstaller(const LanguageSettings& lang) {
  for (const FileEntry& f : lang.files)
    if (f.state & kStateUninstaller) return true;
  return false;
}

}  // namespace

bool place_language_files(Manifest& m, BuildError& error) {
  if (!resolve_patches(m, error)) return false;
  bool prefix_given = m.has_file_prefix;
  for (size_t l = 0; l < m.languages.size(); ++l) {
    LanguageSettings& lang = m.languages[l];
    std::string path = "languages[" + std::to_string(l) + "]";
    bool raw_keys = false;
    for (const RawBlock& raw : lang.blocks) {
      raw_keys = raw_keys || raw.tag == kTagUninstallKeys;
      if ((raw.tag == kTagFileList && lang.has_files) ||
          (raw.tag == kTagUninstallKeys && lang.has_uninstall_keys)) {
        error = {path + ".blocks", "a raw block " + std::to_string(raw.tag) +
                                       " besides \"files\" or \"uninstall_keys\""};
        return false;
      }
    }
    std::vector<RawBlock> made;
    if (lang.has_files && !make_file_list(m, lang, path, prefix_given, made, error)) return false;
    // Keys the manifest gives, even none, are the list; else packbuild's own.
    std::vector<UninstallKey> keys = lang.uninstall_keys;
    if (!lang.has_uninstall_keys && !raw_keys && has_uninstaller(lang))
      keys = automatic_uninstall_keys(lang, path, m.notes);
    if (lang.has_uninstall_keys || !keys.empty())
      made.push_back({kTagUninstallKeys, 0, encode_uninstall_keys(keys), lang.storage});
    lang.blocks.insert(lang.blocks.begin(), made.begin(), made.end());
  }
  m.unbroken_spans.clear();
  for (const LanguageSettings& lang : m.languages) {
    for (const FileEntry& f : lang.files) {
      if (!(f.state & kStatePatch) || f.data_offset == kNotInDataArea) continue;
      const FileEntry& base = m.languages[f.base_list].files[f.base_index];
      if (base.data_offset != kNotInDataArea) m.unbroken_spans.push_back({base.data_offset, f.data_offset});
    }
  }
  // Without a prefix the installer would have no place to fetch them from.
  if (!m.data_files.empty() &&
      (!m.layout.present || !m.layout.data_file_prefix || m.layout.data_file_prefix->empty())) {
    error = {"layout.data_file_prefix", "missing: files with flag \"download\" are fetched from it"};
    return false;
  }
  return true;
}
