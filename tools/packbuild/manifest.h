// The package builder's manifest: a JSON file read into plain records.
// Every path in it is relative to the manifest's folder; every file it
// names is read here, so what follows works on bytes only.
#pragma once
#include <stdint.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "action_lists_writer.h"
#include "byte_buffer.h"
#include "core/package_format.h"
#include "file_list_writer.h"
#include "layout_design.h"

// How a block body is stored.
enum Storage : uint8_t {
  kStorePlain = 0,
  kStoreZlib = 1,   // the method byte of a zlib stream
  kStoreBzip2 = 2,  // the method byte of a bzip2 stream
};

typedef std::optional<std::string> Text;  // ANSI; absent = offset 0

// LOGFONTA, 60 bytes.
struct LogFont {
  int32_t height;
  int32_t width;
  int32_t escapement, orientation;
  int32_t weight;
  uint8_t italic, underline, strike_out, charset, out_precision, clip_precision, quality,
      pitch_and_family;
  std::string face;  // at most 31 bytes
};

struct RawBlock {
  uint16_t tag;
  uint16_t flags;  // written as given; bit 0 is added when compressed
  Bytes content;
  Storage storage;
};

struct LayoutSettings {
  bool present;
  uint32_t flags;
  uint32_t colour1, colour2;
  int32_t client_width, client_height;
  uint32_t button_bar_flags;
  LogFont font;
  uint32_t button_bar_colour;
  int32_t button_bar_height;
  uint32_t installed_root;  // predefined key handle value, 0 = none
  Text installed_key, required_file, data_file_prefix;
  LayoutDesign design;  // button bar, pages, pictures (block 5174)
  Storage storage;
};

struct Background {
  uint32_t width, height;
  Bytes picture;  // a whole .bmp file
  Storage storage;
};

struct TitleStyle {
  bool present;
  uint32_t shadow_colour, text_colour;
  uint32_t alignment;  // 0 left, 1 right
  LogFont font;
  Storage storage;
};

struct LanguageSettings {
  uint16_t flags;
  uint32_t flags2;
  Text product_name, version_name, default_folder;
  uint32_t folder_root;
  Text folder_key, folder_value;
  Text ini_file, ini_section, ini_key;
  std::vector<uint8_t> pages;  // without the 0xFF end
  bool group_present[kStringGroupCount];
  std::vector<std::string> groups[kStringGroupCount];
  std::vector<RawBlock> blocks;  // placed right after the record
  ActionLists actions;           // placed after those blocks
  Storage storage;
  bool has_files, has_uninstall_keys;  // "files", "uninstall_keys" (manifest_files.cpp)
  bool own_uninstaller;  // its uninstaller record gives no "source" or "hex"
  std::vector<FileEntry> files;
  std::vector<UninstallKey> uninstall_keys;
};

struct Manifest {
  std::string stub_path, output_path;  // resolved; empty when not given
  Storage storage;                     // default for every block
  LayoutSettings layout;
  std::vector<Background> backgrounds;
  std::optional<std::string> background_title;
  Storage background_title_storage;
  TitleStyle title_style;
  bool has_uninstall_mode;
  uint16_t forced_page, uninstall_language;
  bool has_file_prefix;
  Bytes file_prefix;
  Storage file_prefix_storage;
  std::vector<RawBlock> blocks;
  std::vector<LanguageSettings> languages;
  Bytes data;          // the data-area payload
  std::vector<DataFile> data_files;  // "<number>.bin" beside the installer
  uint32_t disk_size;  // largest file size when spanning; 0 = one file
  // From a packaged patch base to its patch: the installer goes back to
  // the base's stream there, and it never returns to an earlier disk.
  std::vector<DataSpan> unbroken_spans;
  bool store_incompressible;  // a file stream that does not shrink is stored
  bool for_current_user;      // "install_for": "user"
  // The first record that installs packbuild's own uninstaller
  // ("languages[0].files[2]"), which build_installer adds as the file
  // prefix; empty: none does.
  std::string own_uninstaller;
  // What the build leaves out that the author may want, "field: text".
  std::vector<std::string> notes;
};

// Definitions from the command line (-D NAME=VALUE): every string value of
// the manifest has each ${NAME} replaced by VALUE before it is read.
typedef std::map<std::string, std::string> Definitions;

// Reads and checks the manifest at `path`, and every file it names.
bool read_manifest(const std::string& path, Manifest& manifest, BuildError& error,
                   const Definitions& definitions = Definitions());
// Same, from JSON text whose relative paths count from `base_dir`.
bool parse_manifest(const std::string& json_text, const std::string& base_dir,
                    Manifest& manifest, BuildError& error,
                    const Definitions& definitions = Definitions());

// A letter or "_", then letters, digits and "_".
bool is_definition_name(const std::string& name);
// "NAME=VALUE" into `definitions` (a later one replaces an earlier one);
// false when `text` is not of that form.
bool add_definition(const std::string& text, Definitions& definitions);
// `text` with each ${NAME} replaced by its definition and each "$${" by a
// literal "${"; a definition's value is not expanded again. False, with the
// problem, for an undefined name or a "${" that starts no ${NAME}.
bool expand_definitions(const std::string& text, const Definitions& definitions,
                        std::string& out, std::string& problem);

// Group 7 and group 8 as an English package carries them, with the
// product name filled into messages 0 and 8.
std::vector<std::string> default_messages(const std::string& product_name);
std::vector<std::string> default_buttons();

// Path helpers shared with the command line.
std::string folder_of(const std::string& path);
std::string resolve_path(const std::string& base_dir, const std::string& path);
// False with errno set to the reason.
bool read_whole_file(const std::string& path, Bytes& data);
// "cannot read "name": reason", right after read_whole_file failed.
std::string cannot_read(const std::string& name);
