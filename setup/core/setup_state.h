// SetupState: the installer's one process-wide record. Every part of the
// installer reads and writes its share of these fields; nothing else is
// global. Functions take it by reference so tests can run on their own copy.
#pragma once
#include <stdint.h>

#include "file_io.h"
#include "path_utils.h"

const int kMaxLanguages = 16;

struct SetupState;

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
};

struct SetupState {
  // Paths.
  char source_path[kMaxPath];   // file the package is read from
  char package_path[kMaxPath];  // copy of source_path; base of disk file names
  char install_dir[kMaxPath];
  char message_argument[kMaxPath];  // text for "%s" of the failure message

  // Package position (set by the block reader).
  uint32_t package_offset;
  uint32_t data_area_offset;  // first data-area byte in the installer file
  uint32_t data_size_offset;  // the u32 data-area size before it

  // Data-area reading state. While data_file is positioned inside the
  // current file's data: disk_remaining = disk_data_size - bytes before it.
  FileHandle data_file;
  int disk_index;           // 0 = the installer file, 1 = ".D01", ...
  uint32_t disk_data_size;  // data bytes held in the current file
  uint32_t disk_data_base;  // data bytes held in all earlier files
  uint32_t disk_remaining;  // data bytes left after the current position
  int32_t read_countdown;   // bytes to read before messages are pumped

  // Command-line switches.
  bool copy_mode;  // /DEL: running as a copy; missing disks are asked for
  bool option_r;   // /R: accept size and checksum mismatches

  // Run results.
  int error_code;  // index into message group 7; 0 = success
  uint32_t last_stream_error;
  bool cancelled;
  int restart_requested;

  // Wizard state.
  int page_result;  // 0 while a page runs; 1 Next, 1045 Back, 2 end

  SetupCallbacks callbacks;
};

// Fills a fresh record: everything zero, no file open, no language chosen.
void init_setup_state(SetupState& state);
