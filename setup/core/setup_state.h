// SetupState: the installer's one process-wide record. Every part of the
// installer reads and writes its share of these fields; nothing else is
// global. Functions take it by reference so tests can run on their own copy.
#pragma once
#include <stdint.h>

#include "core/file_io.h"
#include "core/path_utils.h"

const int kMaxLanguages = 16;

// restart_requested.
enum RestartRequest {
  kRestartNone = 0,
  kRestartNeeded = 1,     // the end asks whether to restart Windows
  kRestartAccepted = 16,  // the user agreed: Windows restarts at the exit
};

// page_result: the button that ended the page (the ids of Next and Back), or
// the end of the wizard (the id of Cancel); 0 while the page runs.
enum PageResult {
  kPageResultNext = 1,
  kPageResultEnd = 2,
  kPageResultBack = 1045,
};

struct SetupState;

// A temporary copy kept for the finishing step (one allocation each).
struct DeferredCopy {
  DeferredCopy* next;
  const uint8_t* record;
  char name[kMaxPath];
};

// Points where the core hands control to the user interface. All may be
// null: then the installer behaves as it must with no window at all.
struct SetupCallbacks {
  // Dispatches waiting window messages without blocking; called every
  // 4,096 bytes of data read.
  void (*pump_messages)(SetupState& state);
  // Asks for disk `disk_number` (1 = the installer file itself) to be
  // inserted. True: try again; false: the user confirmed cancelling.
  // Null counts as cancelling, since nobody can insert a disk.
  bool (*ask_for_disk)(SetupState& state, int disk_number);
  // Stops a running installation after the user cancelled.
  void (*abort_installation)(SetupState& state);
  // Answers a message box instead of the user (tests, unattended runs);
  // null: a real box. `index` is the message's in string group 7, -1 for a
  // text that names none; `text` is what the box would show.
  int (*message_box)(SetupState& state, const char* text, unsigned style, int index);
  // Shows the installation's progress, 0-100.
  void (*show_progress)(SetupState& state, int percent);
  // Shows the destination about to be written.
  void (*show_current_file)(SetupState& state, const char* path);
  // After the downloads: the banner's second line and the page's text.
  void (*show_run_texts)(SetupState& state, const char* subtitle, const char* text);
  // Opens a document instead of the shell (tests).
  void (*open_document)(SetupState& state, const char* target, const char* type);
};

struct SetupState {
  // Package blocks, owned from loading until exit. Sizes are content sizes;
  // nothing reads beyond them.
  uint8_t* layout;
  uint32_t layout_size;
  const uint8_t* page_records[13];  // into layout; null: the page has no layout
  uint8_t* page_pictures;
  uint32_t page_pictures_size;
  uint8_t* background_picture;
  uint32_t background_picture_size;
  uint8_t* background_title;
  uint32_t background_title_size;
  uint8_t* title_style;
  uint32_t title_style_size;
  uint8_t* file_prefix;
  uint32_t file_prefix_size;
  bool for_current_user;  // the package asks for no administrator rights
  uint8_t* digests;  // digest block; null: the package has none
  uint32_t digests_size;

  // Per-language blocks, indexed by language.
  uint8_t* languages[kMaxLanguages];
  uint32_t language_sizes[kMaxLanguages];
  int language_count;
  uint8_t* file_lists[kMaxLanguages];
  uint32_t file_list_sizes[kMaxLanguages];
  uint8_t* ini_entries[kMaxLanguages];
  uint32_t ini_entries_size[kMaxLanguages];
  uint8_t* registry_entries[kMaxLanguages];
  uint32_t registry_entries_size[kMaxLanguages];
  uint8_t* file_edits[kMaxLanguages];
  uint32_t file_edits_size[kMaxLanguages];
  uint8_t* uninstall_keys[kMaxLanguages];
  uint32_t uninstall_keys_size[kMaxLanguages];
  char* language_dirs[kMaxLanguages];  // kMaxPath each: folder per version

  // The current language.
  int current_language;  // -1 before the first selection
  const uint8_t* current_language_record;
  uint32_t current_language_size;
  uint8_t* current_file_list;  // first file record, or null; the run writes
                               // outcomes and flags into its records
  uint32_t current_file_count;

  bool uninstall_mode;
  uint16_t forced_page;  // kNoForcedPage = none

  uint8_t* locator_buffer;  // the first 200,000 bytes, kept for the run

  // Paths.
  char source_path[kMaxPath];   // file the package is read from
  char package_path[kMaxPath];  // copy of source_path; base of disk file names
  char install_dir[kMaxPath];
  char message_argument[kMaxPath];  // text for "%s" of the failure message
  // Destination of the file record looked at last (destination_path):
  // base folder and appended part may each take a whole path.
  char current_path[2 * kMaxPath];

  // Package position (set by the block reader).
  uint32_t package_offset;
  uint32_t data_area_offset;  // first data-area byte in the installer file
  uint32_t data_size_offset;  // the u32 data-area size before it

  // Data-area reading state. While data_file is positioned inside the
  // current file's data: disk_remaining = disk_data_size - bytes before it.
  FileHandle data_file;
  int disk_index;           // 0 = the installer file, 1 = ".D01", ...
  uint32_t disk_data_size;  // data bytes held in the current file
  uint64_t disk_data_base;  // data bytes held in all earlier files: disk files
                            // may hold more than 4 GiB together
  uint32_t disk_remaining;  // data bytes left after the current position
  int32_t read_countdown;   // bytes to read before messages are pumped

  // The machine.
  int screen_width, screen_height;
  uint32_t windows_version_bit;
  bool is_nt, is_nt4, is_vista_or_later;
  void* rich_edit_module;
  bool rich_edit_2;
  void* theme_module;                     // uxtheme.dll when present
  void* set_theme_app_properties;         // its SetThemeAppProperties
  uint32_t instance_identity;  // rolling checksum of the program's own path

  // Command-line switches.
  bool skip_if_installed;    // /A
  int resume_language;       // /B<n>: after-restart copy, version n - 1
  bool copy_mode;            // /DEL: running as a copy; missing disks are asked for
  bool started_elevated;     // /E: the run we started again for administrator rights
  bool option_f;             // /F
  bool no_relaunch;          // /H
  bool run_programs_at_end;  // cleared by /N
  bool option_r;             // /R: accept size and checksum mismatches
  bool quiet;                // /Q: install with no window, no questions
  char target_dir[kMaxPath];  // /T: installation folder of a /Q run

  // Run results.
  int error_code;  // error_codes.h: index into message group 7; 0 = success
  uint32_t last_stream_error;
  bool cancelled;
  int restart_requested;  // RestartRequest
  uint32_t system_error;  // Windows error number shown with error 1000

  // Installation run.
  bool installing;                     // from a successful start to the finish or an abort
  uint8_t* run_record;                 // next file record of the run
  int run_index;                       // index of the record handled last, -1 at the start
  bool required_file_found;            // the layout's required file was found
  bool target_checked;                 // folder validated, space and files in use checked
  bool downloading;                    // the download phase runs before the first record
  bool cancel_locked;                  // a point-of-no-return record was handled
  char uninstaller_path[kMaxPath];     // destination of the uninstaller record
  char uninstall_folder[kMaxPath];     // its folder, with a trailing "\"
  // The file the uninstall data goes into: the uninstaller, or the copy that
  // replaces it at the next start when it was in use.
  char uninstall_data_path[kMaxPath];
  const uint8_t* screen_saver_record;  // last handled record with kFileScreenSaver

  // Temporary copies of the deferred records (shared and self-registering
  // files), put in place at the finish. The run's own list: nothing of the
  // package's records is taken for a pointer.
  struct DeferredCopy* deferred_copies;

  // Separate data files (download.cpp).
  struct Downloads {
    const uint8_t** queue;       // records whose data file is fetched first; owned
    uint32_t room, count, next;  // entries allocated, queued, and the next to fetch
    uint32_t total, fetched;     // stored sizes of the queued records, of those taken
    void* module;                // the HTTP client library, loaded at the first transfer
    void* session;               // its internet handle, open until the library is unloaded
    void* entries[6];            // its entry points, in download.cpp's order
    char folder[kMaxPath + 16];  // empty until the first fetch
  } downloads;

  // Wizard state. Window and GDI handles are kept as void* so that the
  // portable core needs no Windows headers.
  int current_page;     // page being shown; -1 after the wizard ended
  int sequence_index;   // position of current_page in the page sequence
  int page_result;      // PageResult
  uint32_t button_mask;  // Back, Next and Cancel enabled, Cancel ends at once (page_engine.h)
  void* page_window;
  void* banner;
  void* side_panel;
  void* button_bar;
  void* next_button;
  void* cancel_button;
  void* layout_font;
  void* banner_brush;
  void* side_panel_brush;
  void* button_bar_brush;
  void* page_brush;
  void* edit_brush;
  int screen_centre_x, screen_centre_y;
  bool write_protected_found;  // the directory page found read-only files to replace

  // Links of the rich text controls on screen, emptied for every page.
  struct LinkTable {
    void* control;
    void* list;  // owned; laid out by the markup module
  } link_tables[50];
  int link_table_count;

  int run_once_counter;  // next "QXLaunch%3.3d" number to try (000 to 099)

  void* main_window;
  void* wizard_frame;

  SetupCallbacks callbacks;
};

// Fills a fresh record: everything zero, no file open, no language chosen.
void init_setup_state(SetupState& state);
// Records a failure of the run: its error code (error_codes.h) and the text
// for the "%s" of its message (null: none). Returns code.
int set_error(SetupState& state, int code, const char* argument);
