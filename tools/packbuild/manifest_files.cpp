// A language's "files" and "uninstall_keys" in the manifest, and what they
// become once the whole manifest is read (manifest_files.h).
#include "manifest_files.h"

#include <stdio.h>
#include <sys/stat.h>

#include "core/install_variables.h"
#include "manifest_reader.h"
#include "patch_writer.h"
#include "uninstall_key_list.h"
#include "version_resource.h"

namespace manifest_reader {

namespace {

const NamedValue kWindows[] = {{"95", kFileWin95},     {"98", kFileWin98},
                               {"me", kFileWinMe},     {"nt4", kFileWinNT4},
                               {"2000", kFileWin2000}, {"xp", kFileWinXP},
                               {"vista", kFileWinVista}};
const NamedValue kReadOnly[] = {{"read_only", kExtraReadOnly}};
const NamedValue kRegistration[] = {
    {"component", 0}, {"registry_script", kExtraRegistryScript}, {"type_library", kExtraTypeLibrary}};
const NamedValue kEvents[] = {
    {"after_files", kEventAfterFiles}, {"end_page", kEventEndPage},
    {"after_wizard", kEventAfterWizard}, {"on_request", kEventOnRequest}};
// The run option bits of the flags, counted from kRunOptionsShift; deleting
// implies waiting.
const NamedValue kRunOptions[] = {
    {"document", kRunDocument >> kRunOptionsShift},
    {"wait", kRunWait >> kRunOptionsShift},
    {"wait_and_delete", (kRunWait | kRunDelete) >> kRunOptionsShift},
    {"ask_first", kRunAskFirst >> kRunOptionsShift},
    {"after_restart", kRunAfterRestart >> kRunOptionsShift}};
const NamedValue kDotNet[] = {{"1.0", kDotNet10}, {"1.1", kDotNet11}, {"2.0", kDotNet20},
                              {"3.0", kDotNet30}, {"3.5", kDotNet35}};
const NamedValue kFileStorages[] = {{"zlib", kStoreZlib}, {"bzip2", kStoreBzip2}};

// Where a record's bytes come from: the "source" file (its path, for its
// times) or "hex".
struct FileSource {
  bool given;
  std::string path;
};

// "a.b.c.d" -> the two 32-bit halves of a fixed file version.
bool get_dotted_version(Reader& r, const json& j, const std::string& path, uint32_t& high,
                        uint32_t& low) {
  unsigned v[4];
  char tail;
  if (!j.is_string() ||
      sscanf(j.get<std::string>().c_str(), "%u.%u.%u.%u%c", &v[0], &v[1], &v[2], &v[3], &tail) != 4 ||
      v[0] > 0xFFFF || v[1] > 0xFFFF || v[2] > 0xFFFF || v[3] > 0xFFFF)
    return fail(r, path, "expected \"a.b.c.d\" with parts up to 65535");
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

// The record's strings, "path" first: the first keys of kFileKeys, in
// their order.
bool read_record_strings(Reader& r, const json& j, const std::string& path, FileEntry& f) {
  for (int i = 0; i < kRecStringCount; ++i) {
    const char* key = kFileKeys.keys[i];
    const json* v = member(j, key);
    if (v && !get_text(r, *v, dot(path, key), f.strings[i])) return false;
  }
  if (f.strings[kStrPackagePath].empty()) return fail(r, dot(path, "path"), "missing");
  return true;
}

// "type" and "flags"; what the installer appends to the destination
// folder must stay below it, or the installation would stop half-way: the
// whole path for the installation, documents and application-data
// folders, else its name.
bool read_destination(Reader& r, const json& j, const std::string& path, FileEntry& f) {
  const json* v;
  if ((v = member(j, "type")) && !get_named_or_number(r, *v, dot(path, "type"), kDestinationNames,
                                                      kDestTypeCount - 1, f.type))
    return false;
  if (f.type == kDestNamedFolder && f.strings[kStrTargetFolder].empty())
    return fail(r, dot(path, "target_folder"), "missing (destination type named_folder)");
  if ((v = member(j, "flags")) &&
      !get_flags(r, *v, dot(path, "flags"), kFileFlagNames, 0xFFFFFFFF, f.flags))
    return false;
  if (f.flags & kFileSourceRelative) return true;
  const std::string& p = f.strings[kStrPackagePath];
  bool whole = f.type == kDestInstallDir || f.type == kDestDocuments || f.type == kDestAppData;
  size_t last = p.rfind('\\');
  std::string appended = whole || last == std::string::npos ? p : p.substr(last + 1);
  if (!stays_below(appended.c_str()))
    return fail(r, dot(path, "path"),
                "leads out of its folder (\"..\", a drive, \":\" or a leading \"\\\")");
  return true;
}

// The Windows versions the record is for (default all), its extra flags
// and how it registers as a component.
bool read_windows_and_extras(Reader& r, const json& j, const std::string& path, FileEntry& f) {
  const json* v;
  uint32_t windows = kFileVersionMask, registration = 0;
  if ((v = member(j, "windows")) &&
      !get_flags(r, *v, dot(path, "windows"), kWindows, 0xFFFFFFFF, windows))
    return false;
  f.flags |= windows & kFileVersionMask;
  if ((v = member(j, "extra_flags")) &&
      !get_flags(r, *v, dot(path, "extra_flags"), kReadOnly, 0xFFFFFFFF, f.extra_flags))
    return false;
  if ((v = member(j, "registration")) &&
      !get_named(r, *v, dot(path, "registration"), kRegistration, registration))
    return false;
  f.extra_flags |= registration;
  return true;
}

// When a program runs, how (its options), and which .NET Framework version
// a prerequisite installs: numbers, or names.
bool read_run_fields(Reader& r, const json& j, const std::string& path, FileEntry& f) {
  const json* v;
  uint32_t event = 0, options = 0, dotnet = 0;
  if ((v = member(j, "event")) &&
      !get_named_or_number(r, *v, dot(path, "event"), kEvents, 7, event))
    return false;
  if ((v = member(j, "run_options")) &&
      !get_flags(r, *v, dot(path, "run_options"), kRunOptions, 31, options))
    return false;
  if ((v = member(j, "dotnet")) &&
      !get_named_or_number(r, *v, dot(path, "dotnet"), kDotNet, 7, dotnet))
    return false;
  f.flags |= event << kRunEventShift | options << kRunOptionsShift;
  f.extra_flags |= dotnet << kExtraDotNetShift;
  return true;
}

// How the shortcuts show the program (a ShowWindow state each) and the
// icon they take from it.
bool read_shortcut_fields(Reader& r, const json& j, const std::string& path, FileEntry& f) {
  const json* v;
  uint32_t menu = 0, desktop = 0, icon = 0;
  if ((v = member(j, "menu_show")) && !get_u32(r, *v, dot(path, "menu_show"), 3, menu))
    return false;
  if ((v = member(j, "desktop_show")) && !get_u32(r, *v, dot(path, "desktop_show"), 3, desktop))
    return false;
  if ((v = member(j, "icon_index")) && !get_u32(r, *v, dot(path, "icon_index"), 0xFFFF, icon))
    return false;
  f.extra_flags |= menu | desktop << kExtraDesktopShowShift;
  f.icon_index = (uint16_t)icon;
  return true;
}

// Stored as a patch against an earlier file: its index in this language's
// files, or {"language": L, "file": i}.
bool read_patch_base(Reader& r, const json& j, const std::string& path, FileEntry& f) {
  f.state |= kStatePatch;
  f.base_list = kOwnLanguage;
  if (!j.is_object()) return get_u32(r, j, path, 0xFFFFFFFE, f.base_index);
  const json* file;
  if (!check_object(r, j, path, kPatchBaseKeys) || !(file = required(r, j, path, "file")) ||
      !get_u32(r, *file, dot(path, "file"), 0xFFFFFFFE, f.base_index))
    return false;
  uint32_t language = kOwnLanguage;
  const json* v = member(j, "language");
  if (v && !get_u32(r, *v, dot(path, "language"), kMaxLanguageRecords - 1, language))
    return false;
  f.base_list = (uint16_t)language;
  return true;
}

// The installed bytes, how they are stored, and the size of a record
// without a stream. Folders, external and source-relative files have no
// stream; the uninstaller always has one (at least the placeholder of its
// data).
bool read_content(Reader& r, const json& j, const std::string& path, FileEntry& f,
                  FileSource& source) {
  source.given = member(j, "source") || member(j, "hex");
  if (source.given && !get_content(r, j, path, "source", f.content, &source.path)) return false;
  f.has_stream = !(f.flags & (kFileFolder | kFileExternal | kFileSourceRelative));
  if (f.has_stream && !source.given && !(f.state & kStateUninstaller))
    return fail(r, path, "missing \"source\" or \"hex\"");
  f.size = (uint32_t)f.content.size();
  const json* v;
  if ((v = member(j, "size"))) {
    if (f.has_stream) return fail(r, dot(path, "size"), "only for records without a stream");
    if (!get_u32(r, *v, dot(path, "size"), 0xFFFFFFFF, f.size)) return false;
  }
  uint32_t storage = r.default_storage == kStorePlain ? kStoreZlib : r.default_storage;
  if ((v = member(j, "storage")) &&
      !get_named(r, *v, dot(path, "storage"), kFileStorages, storage))
    return false;
  f.method = (uint8_t)storage;
  return true;
}

// For a version or language check: "version" and "translation", or what
// the source's version resource says.
bool read_version(Reader& r, const json& j, const std::string& path, FileEntry& f,
                  const FileSource& source) {
  FileVersion version = {0, 0, 0};
  bool found = source.given && read_file_version(f.content, version);
  f.version_high = version.high;
  f.version_low = version.low;
  f.translation = version.translation;
  const json* given = member(j, "version");
  const json* translation = member(j, "translation");
  if (given && !get_dotted_version(r, *given, dot(path, "version"), f.version_high, f.version_low))
    return false;
  if (translation && !get_u32(r, *translation, dot(path, "translation"), 0xFFFFFFFF, f.translation))
    return false;
  if (!found && !(given && translation))
    return fail(r, path, "version or language check: the source has no version resource; give "
                         "\"version\" and \"translation\"");
  return true;
}

// For flag "times": the three FILETIMEs given, else the source's
// modification time for all three.
bool read_times(Reader& r, const json& j, const std::string& path, FileEntry& f,
                const FileSource& source) {
  const json* v = member(j, "times");
  if (!v) {
    if (source.path.empty() || !modification_time(source.path, f.times[2]))
      return fail(r, path, "flag times: no \"times\" and no source file to take them from");
    f.times[0] = f.times[1] = f.times[2];
    return true;
  }
  std::string p = dot(path, "times");
  if (!v->is_array() || v->size() != 3) return fail(r, p, "expected 3 FILETIMEs");
  for (size_t i = 0; i < 3; ++i)
    if (!get_u64(r, (*v)[i], at(p, i), f.times[i])) return false;
  return true;
}

bool read_file(Reader& r, const json& j, const std::string& path, FileEntry& f) {
  bool uninstaller = false;
  const json* v;
  if (!check_object(r, j, path, kFileKeys) || !read_record_strings(r, j, path, f) ||
      !read_destination(r, j, path, f) || !read_windows_and_extras(r, j, path, f) ||
      !read_run_fields(r, j, path, f) || !read_shortcut_fields(r, j, path, f))
    return false;
  if ((v = member(j, "uninstaller")) && !get_bool(r, *v, dot(path, "uninstaller"), uninstaller))
    return false;
  if (uninstaller) f.state |= kStateUninstaller;
  if ((v = member(j, "patch_base")) && !read_patch_base(r, *v, dot(path, "patch_base"), f))
    return false;
  FileSource source = {false, ""};
  return read_content(r, j, path, f, source) &&
         (!(f.flags & (kFileVersionCheck | kFileLanguageCheck)) ||
          read_version(r, j, path, f, source)) &&
         (!(f.flags & kFileTimes) || read_times(r, j, path, f, source));
}

bool read_files(Reader& r, const json& j, const std::string& path, LanguageSettings& lang) {
  if (!check_array(r, j, path)) return false;
  lang.has_files = true;
  lang.files.resize(j.size());
  int uninstallers = 0;
  for (size_t i = 0; i < j.size(); ++i) {
    FileEntry& f = lang.files[i];
    if (!read_file(r, j[i], at(path, i), f)) return false;
    if (!(f.state & kStatePatch)) f.base_index = (uint32_t)i;
    if (!(f.state & kStateUninstaller)) continue;
    if (++uninstallers > 1) return fail(r, at(path, i), "a second uninstaller");
    lang.own_uninstaller = !member(j[i], "source") && !member(j[i], "hex");
  }
  return true;
}

bool read_uninstall_keys(Reader& r, const json& j, const std::string& path,
                         LanguageSettings& lang) {
  if (!check_array(r, j, path)) return false;
  lang.has_uninstall_keys = true;
  for (size_t i = 0; i < j.size(); ++i) {
    std::string p = at(path, i);
    const json *root, *key;
    uint32_t index;
    UninstallKey k;
    if (!check_object(r, j[i], p, kUninstallKeyKeys) || !(root = required(r, j[i], p, "root")) ||
        !(key = required(r, j[i], p, "key")) ||
        !get_named(r, *root, dot(p, "root"), kRootNames, 4, index) ||
        !get_text(r, *key, dot(p, "key"), k.key))
      return false;
    k.root = kKeyClassesRoot + index;
    lang.uninstall_keys.push_back(k);
  }
  return true;
}

}  // namespace

bool read_language_files(Reader& r, const json& language, const std::string& path,
                         LanguageSettings& lang) {
  const json* v;
  if ((v = member(language, "files")) && !read_files(r, *v, dot(path, "files"), lang))
    return false;
  return !(v = member(language, "uninstall_keys")) ||
         read_uninstall_keys(r, *v, dot(path, "uninstall_keys"), lang);
}

}  // namespace manifest_reader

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
