/*
 * Holds the manifest's key vocabulary as constant string arrays, each wrapped in a KeySet view,
 * and the name-to-value tables for file flags, destinations, registry roots, pages, controls and
 * string-table entries. Readers look keys up with key_index, so a key's position in its array can
 * carry meaning, as the string groups and the record strings do. manifest_fields_text walks a
 * fixed list of object places and prints each place with its keys, then prints one line per named
 * string group. Every table is constant, and the text is built anew on each call.
 */
#include "manifest_fields.h"

#include "core/package_format.h"

namespace {

// N is deduced from the array reference, so a set's count always matches its array's length, and
// adding a key to an array needs no other edit.
template <size_t N>
constexpr KeySet set_of(const char* const (&keys)[N]) {
  return {keys, N};
}

// "$schema" names the manifest's schema for an editor; the reader ignores it.
const char* const kTop[] = {"$schema",      "stub",        "output",         "storage",
                            "layout",       "backgrounds", "background_title", "title_style",
                            "uninstall_mode", "file_prefix", "blocks",        "languages",
                            "data",         "store_incompressible", "install_for"};
const char* const kLayout[] = {
    "flags",         "colour1",           "colour2",       "client_width",
    "client_height", "button_bar_flags",  "font",          "button_bar_colour",
    "button_bar_height", "installed_key", "required_file", "data_file_prefix",
    "pictures",      "button_bar_controls", "pages",       "storage"};
const char* const kFont[] = {"height",   "width",       "escapement",    "orientation",
                             "weight",   "italic",      "underline",     "strike_out",
                             "charset",  "out_precision", "clip_precision", "quality",
                             "pitch_and_family", "face"};
const char* const kInstalledKey[] = {"root", "key"};
const char* const kPicture[] = {"name", "file"};
// One control key set serves the button bar's, each page's and each banner's controls (see the
// places list below).
const char* const kControl[] = {"kind", "id", "rect", "style", "exstyle", "flags"};
const char* const kPage[] = {"page",        "like",       "flags",  "colour",  "text_colour",
                             "edit_colour", "side_panel", "banner", "controls"};
const char* const kSidePanel[] = {"width", "colour", "picture", "flags"};
const char* const kBanner[] = {"height", "colour", "text_colour", "picture", "flags", "controls"};
const char* const kBackground[] = {"width", "height", "picture", "storage"};
const char* const kBackgroundTitle[] = {"text", "storage"};
const char* const kTitleStyle[] = {"shadow_colour", "text_colour", "align", "font", "storage"};
const char* const kUninstallMode[] = {"forced_page", "language"};
const char* const kFilePrefix[] = {"file", "hex", "storage"};
// Shared by the top-level "blocks" and each language's "blocks".
const char* const kRawBlock[] = {"tag", "flags", "file", "hex", "storage"};
const char* const kData[] = {"payload", "disk_size"};
const char* const kLanguage[] = {
    "flags",   "flags2", "product_name", "version_name",   "default_folder",   "folder_registry",
    "folder_ini", "pages", "strings",    "blocks",         "storage",          "files",
    "uninstall_keys", "ini_entries", "registry_entries", "file_edits"};
const char* const kFolderRegistry[] = {"root", "key", "value"};
const char* const kFolderIni[] = {"file", "section", "key"};
// Group n is the key at index n.
const char* const kStringGroups[] = {"group0", "group1", "group2",  "group3", "group4",
                                     "group5", "group6", "group7",  "group8", "group9",
                                     "group10", "group11", "group12"};
// The build fails if a group key is added or removed without changing kStringGroupCount, which
// keeps key_index(kStringGroupKeys, "groupN") equal to N.
static_assert(sizeof kStringGroups / sizeof *kStringGroups == kStringGroupCount,
              "one key per string group");
// The first kRecStringCount keys are the record's strings, in their order.
const char* const kFile[] = {
    "path",        "menu_folders", "menu_name",   "menu_arguments", "menu_icon",
    "desktop_name", "desktop_arguments", "desktop_icon", "parameters", "target_folder",
    "source",      "hex",          "storage",     "type",           "flags",
    "windows",     "event",        "run_options", "extra_flags",    "menu_show",
    "desktop_show", "registration", "dotnet",     "icon_index",     "version",
    "translation", "times",        "uninstaller", "size",           "patch_base"};
// A patch base's keys; read_patch_base in manifest_files.cpp requires "file" and defaults
// "language" to the file's own language.
const char* const kPatchBase[] = {"language", "file"};
const char* const kUninstallKey[] = {"root", "key"};
const char* const kIniEntry[] = {"file", "section", "key", "value", "only_if_absent"};
const char* const kRegistryEntry[] = {"root",   "key",            "name", "data",
                                      "number", "only_if_absent", "delete"};
const char* const kFileEdit[] = {"file", "text", "offset", "after", "append", "new_line"};

}  // namespace

// Each set points at its array above, which has static storage, so the pointer stays valid for the
// whole program.
const KeySet kTopKeys = set_of(kTop), kLayoutKeys = set_of(kLayout), kFontKeys = set_of(kFont),
             kInstalledKeyKeys = set_of(kInstalledKey), kPictureKeys = set_of(kPicture),
             kControlKeys = set_of(kControl), kPageKeys = set_of(kPage),
             kSidePanelKeys = set_of(kSidePanel), kBannerKeys = set_of(kBanner),
             kBackgroundKeys = set_of(kBackground), kBackgroundTitleKeys = set_of(kBackgroundTitle),
             kTitleStyleKeys = set_of(kTitleStyle), kUninstallModeKeys = set_of(kUninstallMode),
             kFilePrefixKeys = set_of(kFilePrefix), kRawBlockKeys = set_of(kRawBlock),
             kDataKeys = set_of(kData), kLanguageKeys = set_of(kLanguage),
             kFolderRegistryKeys = set_of(kFolderRegistry), kFolderIniKeys = set_of(kFolderIni),
             kStringGroupKeys = set_of(kStringGroups), kFileKeys = set_of(kFile),
             kPatchBaseKeys = set_of(kPatchBase), kUninstallKeyKeys = set_of(kUninstallKey),
             kIniEntryKeys = set_of(kIniEntry), kRegistryEntryKeys = set_of(kRegistryEntry),
             kFileEditKeys = set_of(kFileEdit);

// A linear scan that compares against each C string in turn and returns the first match. For
// example, key_index(kStringGroupKeys, "group3") is 3, and "group13" or any key in an empty set
// gives -1. Callers may use the returned index as a field number, which is why the arrays' order
// matters.
int key_index(const KeySet& set, const std::string& key) {
  for (size_t i = 0; i < set.count; ++i)
    if (key == set.keys[i]) return (int)i;
  return -1;
}

// Lines come out in the order of the places table and then the order of kNamedGroups, so adding a
// place here changes the printed text.
std::string manifest_fields_text() {
  // Every place an object is read at; a set read at two places is listed twice.
  const struct {
    // A dotted path where "[]" marks an element of an array and "" marks the manifest itself.
    const char* where;
    // A reference to one of the global sets, so the string-group check below can compare addresses
    // rather than contents.
    const KeySet& keys;
  } places[] = {
      {"", kTopKeys},
      {"layout", kLayoutKeys},
      {"layout.font", kFontKeys},
      {"layout.installed_key", kInstalledKeyKeys},
      {"layout.pictures[]", kPictureKeys},
      {"layout.button_bar_controls[]", kControlKeys},
      {"layout.pages[]", kPageKeys},
      {"layout.pages[].controls[]", kControlKeys},
      {"layout.pages[].side_panel", kSidePanelKeys},
      {"layout.pages[].banner", kBannerKeys},
      {"layout.pages[].banner.controls[]", kControlKeys},
      {"backgrounds[]", kBackgroundKeys},
      {"background_title", kBackgroundTitleKeys},
      {"title_style", kTitleStyleKeys},
      {"title_style.font", kFontKeys},
      {"uninstall_mode", kUninstallModeKeys},
      {"file_prefix", kFilePrefixKeys},
      {"blocks[]", kRawBlockKeys},
      {"data", kDataKeys},
      {"languages[]", kLanguageKeys},
      {"languages[].folder_registry", kFolderRegistryKeys},
      {"languages[].folder_ini", kFolderIniKeys},
      {"languages[].strings", kStringGroupKeys},
      {"languages[].blocks[]", kRawBlockKeys},
      {"languages[].files[]", kFileKeys},
      {"languages[].files[].patch_base", kPatchBaseKeys},
      {"languages[].uninstall_keys[]", kUninstallKeyKeys},
      {"languages[].ini_entries[]", kIniEntryKeys},
      {"languages[].registry_entries[]", kRegistryEntryKeys},
      {"languages[].file_edits[]", kFileEditKeys},
  };
  std::string text;
  for (const auto& p : places) {
    text += std::string(p.where) + ":";
    // This gives a line such as "layout.installed_key: root key"; only the "languages[].strings"
    // place also gets the named group keys ("messages", "buttons", "welcome" and so on) after
    // "group12".
    for (size_t i = 0; i < p.keys.count; ++i) text += std::string(" ") + p.keys.keys[i];
    // Beside the groups by number, the groups whose entries have names.
    if (&p.keys == &kStringGroupKeys)
      for (const NamedGroup& g : kNamedGroups) text += std::string(" ") + g.key;
    text += "\n";
  }
  // One line per named group, e.g. "languages[].strings.licence: title subtitle text1 text2 text3
  // text4 agree disagree".
  for (const NamedGroup& g : kNamedGroups) {
    text += std::string("languages[].strings.") + g.key + ":";
    // The g.page test is in the loop condition, so for "messages" and "buttons" the loop ends
    // before its first pass and no page texts are listed.
    for (size_t i = 0; g.page && i < sizeof kPageTexts / sizeof *kPageTexts; ++i)
      text += std::string(" ") + kPageTexts[i].name;
    // For a group made by the two-argument page_of, such as "welcome", count is 0 and entries is
    // null, so nothing is read from it.
    for (size_t i = 0; i < g.count; ++i) text += std::string(" ") + g.entries[i].name;
    text += "\n";
  }
  return text;
}

// read_destination in manifest_files.cpp passes this table to get_flags, so a record's "flags" are
// built from these names.
const NamedValue kFileFlagNames[16] = {
    {"not_in_use", kFileNotInUse},         {"version_check", kFileVersionCheck},
    {"language_check", kFileLanguageCheck}, {"times", kFileTimes},
    {"no_return", kFileNoReturn},          {"external", kFileExternal},
    {"only_if_absent", kFileOnlyIfAbsent}, {"not_removable", kFileNotRemovable},
    {"source_relative", kFileSourceRelative}, {"folder", kFileFolder},
    {"shared", kFileShared},               {"screen_saver", kFileScreenSaver},
    {"self_registering", kFileSelfRegistering}, {"menu_all_users", kFileMenuAllUsers},
    {"desktop_all_users", kFileDesktopAllUsers},       {"download", kFileDownload}};
// read_destination accepts either one of these names or a number up to kDestTypeCount - 1.
const NamedValue kDestinationNames[11] = {
    {"install_dir", kDestInstallDir},   {"windows", kDestWindows},
    {"shared", kDestShared},            {"fonts", kDestFonts},
    {"install_dir_flat", kDestInstallDirFlat}, {"desktop", kDestDesktop},
    {"common_desktop", kDestCommonDesktop}, {"temp", kDestTemp},
    {"named_folder", kDestNamedFolder}, {"documents", kDestDocuments},
    {"app_data", kDestAppData}};

const NamedValue kRootNames[5] = {{"HKCR", kRootClassesRoot},
                                  {"HKCU", kRootCurrentUser},
                                  {"HKLM", kRootLocalMachine},
                                  {"HKU", kRootUsers},
                                  {"HKLM_THEN_HKCU", kRootMachineThenUser}};

// Each page's number here equals its string group in kNamedGroups (welcome 0 through progress 5,
// end kPageEnd, version 10).
const NamedValue kPageNames[8] = {{"welcome", 0},      {"information", 1}, {"licence", 2},
                                  {"directory", 3},    {"confirmation", 4}, {"progress", 5},
                                  {"end", kPageEnd},   {"version", 10}};

// Names are unique but ids are not: "agree" and "disagree" share 1002 and 1003 with "text3" and
// "text4". A lookup by name is unambiguous, but an id maps back to more than one name.
const NamedValue kControlNames[39] = {
    // Every page: the button bar, the banner and the four standard texts.
    {"next", 1}, {"cancel", 2}, {"back", 1045}, {"title", 1046}, {"subtitle", 1047},
    {"text1", 1000}, {"text2", 1001}, {"text3", 1002}, {"text4", 1003},
    // Licence, directory, progress and end page, version choice.
    {"agree", 1002}, {"disagree", 1003},
    {"folder", 1004}, {"browse", 1005}, {"space_needed", 1016}, {"space_needed_label", 1017},
    {"space_available_label", 1018}, {"space_available", 1019},
    {"file_name", 1008}, {"progress_bar", 1009}, {"percentage", 1010}, {"progress_frame", 1011},
    {"documents_button", 1014}, {"programs_check_box", 1015},
    {"version1", 1021}, {"version2", 1022}, {"version3", 1023}, {"version4", 1024},
    {"version5", 1025}, {"version6", 1026}, {"version7", 1027}, {"version8", 1028},
    {"version9", 1029}, {"version10", 1030}, {"version11", 1031}, {"version12", 1032},
    {"version13", 1033}, {"version14", 1034}, {"version15", 1035}, {"version16", 1036}};

namespace {

// Entries of string group 7, valued by their index in it; indexes run from 0 to 35 with no gaps.
const NamedValue kMessages[] = {
    {"title", 0},                 {"browse_title", 1},         {"directory_name", 2},
    {"drives", 3},                {"checking", 4},             {"invalid_directory", 5},
    {"create_directory", 6},      {"overwrite_read_only", 7},  {"failure_heading", 8},
    {"access_denied", 9},         {"file_in_use", 10},         {"not_enough_space", 11},
    {"out_of_memory", 12},        {"cancel_installation", 13}, {"exit_question", 14},
    {"not_completed", 15},        {"cannot_open", 16},         {"cannot_create", 17},
    {"file_corrupt", 18},         {"cannot_write", 19},        {"disk_full", 20},
    {"crc_error", 21},            {"cannot_replace", 22},      {"updated", 23},
    {"removed", 24},              {"installed", 25},           {"cannot_remove", 26},
    {"replace_denied", 27},       {"insert_disk", 28},         {"newer_version", 29},
    {"other_language", 30},       {"invalid_data", 31},        {"data_error", 32},
    {"run_program", 33},          {"view_document", 34},       {"required_file_missing", 35}};
// Entries of string group 8, indexes 0 to 6.
const NamedValue kButtons[] = {{"back", 0}, {"next", 1},   {"exit", 2},   {"start", 3},
                               {"ok", 4},   {"cancel", 5}, {"restart", 6}};
// Names of one page's own entries besides its texts.
const NamedValue kLicencePage[] = {{"agree", 4}, {"disagree", 5}};
// Starts at 6, after the six page texts at indexes 0 to 5. The licence and progress entries at 4
// and 5, and the end page's "failure" at 5, name the same indexes as "text3" and "text4".
const NamedValue kDirectoryPage[] = {
    {"space_needed_label", 6}, {"space_available_label", 7}, {"megabytes", 8}};
// Indexes 4 and 5, the same slots as "text3" and "text4" of the page texts.
const NamedValue kProgressPage[] = {{"download_subtitle", 4}, {"download_text", 5}};
// "failure" takes index 5, the slot of "text4"; the others follow it up to 9.
const NamedValue kEndPage[] = {{"failure", 5},          {"documents_button", 6},
                               {"programs_check_box", 7}, {"restart_question", 8},
                               {"always_restart", 9}};

// A group with page set to false, so only its own entries are its names.
template <size_t N>
constexpr NamedGroup group_of(const char* key, int group, const NamedValue (&entries)[N]) {
  return {key, group, false, entries, N};
}
// A page group: the six kPageTexts names come first, then the page's own entries.
template <size_t N>
constexpr NamedGroup page_of(const char* key, int group, const NamedValue (&entries)[N]) {
  return {key, group, true, entries, N};
}
// For pages with only the standard texts; a null pointer with a count of 0, which the listing loop
// never reads through.
constexpr NamedGroup page_of(const char* key, int group) { return {key, group, true, nullptr, 0}; }

}  // namespace

// Indexes 0 to 5 within every page group; the header ties them to the banner's title and subtitle
// and to controls 1000 to 1003.
const NamedValue kPageTexts[6] = {{"title", 0}, {"subtitle", 1}, {"text1", 2},
                                  {"text2", 3}, {"text3", 4},    {"text4", 5}};

// Ten groups. The numbered groups 0 to 5, 7, 8 and 10 plus kPageEnd are covered here; the order of
// this table is also the order of the named group keys and lines in manifest_fields_text.
const NamedGroup kNamedGroups[10] = {
    group_of("messages", 7, kMessages),      group_of("buttons", 8, kButtons),
    page_of("welcome", 0),                   page_of("information", 1),
    page_of("licence", 2, kLicencePage),     page_of("directory", 3, kDirectoryPage),
    page_of("confirmation", 4),              page_of("progress", 5, kProgressPage),
    page_of("end", kPageEnd, kEndPage),      page_of("version", 10)};
