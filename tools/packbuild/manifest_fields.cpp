#include "manifest_fields.h"

#include "package_format.h"

namespace {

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
const char* const kPatchBase[] = {"language", "file"};
const char* const kUninstallKey[] = {"root", "key"};
const char* const kIniEntry[] = {"file", "section", "key", "value", "only_if_absent"};
const char* const kRegistryEntry[] = {"root",   "key",            "name", "data",
                                      "number", "only_if_absent", "delete"};
const char* const kFileEdit[] = {"file", "text", "offset", "after", "append", "new_line"};

}  // namespace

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

int key_index(const KeySet& set, const std::string& key) {
  for (size_t i = 0; i < set.count; ++i)
    if (key == set.keys[i]) return (int)i;
  return -1;
}

std::string manifest_fields_text() {
  // Every place an object is read at; a set read at two places is listed twice.
  const struct {
    const char* where;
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
    for (size_t i = 0; i < p.keys.count; ++i) text += std::string(" ") + p.keys.keys[i];
    text += "\n";
  }
  return text;
}

const NamedValue kFileFlagNames[16] = {
    {"not_in_use", kFileNotInUse},         {"version_check", kFileVersionCheck},
    {"language_check", kFileLanguageCheck}, {"times", kFileTimes},
    {"no_return", kFileNoReturn},          {"external", kFileExternal},
    {"only_if_absent", kFileOnlyIfAbsent}, {"not_removable", kFileNotRemovable},
    {"source_relative", kFileSourceRelative}, {"folder", kFileFolder},
    {"shared", kFileShared},               {"screen_saver", kFileScreenSaver},
    {"self_registering", kFileSelfRegistering}, {"menu_all_users", 0x400000},
    {"desktop_all_users", 0x800000},       {"download", kFileDownload}};
const NamedValue kDestinationNames[11] = {
    {"install_dir", kDestInstallDir},   {"windows", kDestWindows},
    {"shared", kDestShared},            {"fonts", kDestFonts},
    {"install_dir_flat", kDestInstallDirFlat}, {"desktop", kDestDesktop},
    {"common_desktop", kDestCommonDesktop}, {"temp", kDestTemp},
    {"named_folder", kDestNamedFolder}, {"documents", kDestDocuments},
    {"app_data", kDestAppData}};
