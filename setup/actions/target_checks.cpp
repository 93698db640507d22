/*
 * Measures free space on the installation drive, turns the installation folder into a full path
 * and creates it, tests for a required file named in the layout, and checks the current file list
 * for space, in-use and path-length problems. check_target takes the cluster size from
 * free_disk_space, rounds each file to whole clusters, and adds the largest file once more before
 * comparing with the free space. Each destination comes from destination_path through
 * state.current_path. check_target also marks fonts that are already present as not removable, in
 * the record itself.
 */
#include "actions/target_checks.h"

#include <string.h>
#include <windows.h>

#include "actions/page_figures.h"
#include "core/file_record.h"
#include "core/install_variables.h"
#include "core/package_format.h"
#include "core/string_table.h"

namespace {

// GetDiskFreeSpaceExA is looked up at run time instead of being linked, so the program still loads
// where kernel32 lacks it.
typedef BOOL(WINAPI* DiskFreeEx)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);

}  // namespace

uint32_t free_disk_space(const char* path, uint32_t* cluster_kib) {
  if (cluster_kib) *cluster_kib = 1;
  if (!path || !*path) return kFreeSpaceUnknown;
  char root[kMaxPath];
  copy_path(root, path);
  // "C:\dir\sub" is cut to "C:\"; UNC paths are kept whole.
  if (root[0] && root[1] == ':' && root[2] == '\\') root[3] = 0;
  uint32_t free_kib = kFreeSpaceUnknown;
  DiskFreeEx ex = (DiskFreeEx)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"),
                                                    "GetDiskFreeSpaceExA");
  if (ex) {
    char asked[kMaxPath];
    copy_path(asked, root);
    // A UNC path is passed with a trailing backslash, a drive root without one ("C:").
    if (asked[0] == '\\' && asked[1] == '\\') add_backslash(asked);
    else remove_backslash(asked);
    ULARGE_INTEGER available, total, total_free;
    if (ex(asked, &available, &total, &total_free)) {
      // A HighPart of 1024 or more means at least 2^42 bytes (4 TiB), which no longer fits in KiB
      // as a u32.
      free_kib = available.HighPart >= 1024 ? kFreeSpaceHuge
                                            : (uint32_t)(available.QuadPart / 1024);
      // When no cluster size is asked for, the extended answer is enough.
      if (!cluster_kib) return free_kib;
    }
  }
  size_t n = strlen(root);
  if (n == 2 && root[1] == ':') append_path(root, "\\");
  DWORD sectors, bytes, free_clusters, clusters;
  // On failure the extended result, or unknown, is returned, and cluster_kib stays 1.
  if (!GetDiskFreeSpaceA(root, &sectors, &bytes, &free_clusters, &clusters)) return free_kib;
  uint32_t cluster = bytes * sectors;
  // Bytes per cluster / 256 * clusters / 4 is KiB: 4096-byte clusters give 16 * free_clusters / 4
  // = 4 KiB per cluster.
  if (free_kib == kFreeSpaceUnknown) free_kib = cluster / 256 * free_clusters / 4;
  // Rounded up, so 512-byte clusters give 1 KiB.
  if (cluster_kib && cluster) *cluster_kib = (cluster + 1023) / 1024;
  return free_kib;
}

int validate_directory(SetupState& state) {
  char* dir = state.install_dir;
  remove_backslash(dir);
  if (!*dir) return kErrInvalidDirectory;
  char full[kMaxPath];
  DWORD n = GetFullPathNameA(dir, kMaxPath, full, NULL);
  // The full path replaces dir only when it fit; otherwise dir stays as given.
  if (n && n < kMaxPath) copy_path(dir, full);
  if (!enter_directory(dir)) {
    const char* ask = string_at(state, kGroupMessages, kMsgCreateDirectory);
    // Without a question text the folder is created without asking; any answer other than Yes
    // returns -1.
    if (*ask && show_message(state, ask, kStyleQuestion, kMsgCreateDirectory) != kIdYes) return -1;
    add_backslash(dir);
    // In uninstall mode nothing is created and the folder counts as valid.
    if (state.uninstall_mode) return 0;
    create_directories(dir);
    remove_backslash(dir);
    if (!enter_directory(dir)) return kErrInvalidDirectory;
  }
  add_backslash(dir);
  return 0;
}

bool find_required_file(SetupState& state) {
  const uint8_t* layout = state.layout;
  uint32_t offset = layout ? get_u32(layout + kLayoutRequiredFile) : 0;
  // The offset must lie inside the layout and the name must end within it; otherwise the layout is
  // treated as naming no file.
  if (offset && offset < state.layout_size &&
      memchr(layout + offset, 0, state.layout_size - offset)) {
    const char* required = (const char*)layout + offset;
    char path[kMaxPath];
    expand_install_variables(state, path, required, kMaxPath);
    // An empty name passes, as does a name whose file exists.
    if (*required && !path_exists(path)) return false;
  }
  state.required_file_found = true;
  return true;
}

int check_target(SetupState& state) {
  uint32_t cluster_kib;
  uint32_t free_kib = free_disk_space(state.install_dir, &cluster_kib);
  uint32_t cluster = cluster_kib * 1024;
  uint64_t total = 0, largest = 0;  // a large installation passes 4 GiB
  int result = 0;
  state.write_protected_found = false;
  bool marked_only = state.current_language_record &&
                     (get_u16(state.current_language_record + kLangFlags) & kLangCompareMarkedOnly);
  uint8_t* record = state.current_file_list;
  for (uint32_t i = 0; i < state.current_file_count; ++i, record += record_u32(record, kRecLength)) {
    uint32_t flags = record_u32(record, kRecFlags), type = record_u32(record, kRecType);
    // Source-relative records, folders and records meant for another Windows version take no space
    // in the folder.
    if ((flags & (kFileSourceRelative | kFileFolder)) || !(flags & state.windows_version_bit))
      continue;
    uint64_t size = whole_clusters(record_u32(record, kRecSize), cluster);
    if (size > largest) largest = size;
    bool locked = destination_path(state, record);
    const char* path = state.current_path;
    // An empty path means the destination did not fit; it is flagged and left out of the space
    // sum.
    if (!*path) {
      result |= kTargetTooLong;
      continue;
    }
    // With marked_only, only fonts and files marked not-in-use are compared with an existing copy;
    // all others count in full.
    if (marked_only && type != kDestFonts && !(flags & kFileNotInUse)) {
      total += size;
      continue;
    }
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &info)) {
      total += size;
      continue;
    }
    uint64_t existing = whole_clusters(info.nFileSizeLow, cluster);
    // Only growth counts: a replacement no larger than the existing file needs no extra space.
    if (existing < size) total += size - existing;
    if (type == kDestFonts) {
      // Changing the record here keeps the font out of the uninstall list that write_file_entries
      // builds later.
      set_record_u32(record, kRecFlags, flags | kFileNotRemovable);  // the font was there before
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
      state.write_protected_found = true;
    }
    // Only the first in-use file is recorded; its state comes from destination_path or from
    // probing the file.
    if ((flags & kFileNotInUse) && !(result & kTargetInUse) && (locked || file_is_locked(path))) {
      result |= kTargetInUse;
      copy_path(state.message_argument, path);
    }
  }
  // When the free space is unknown, no space problem is reported.
  if (free_kib == kFreeSpaceUnknown) return result;
  uint64_t needed = (total + largest) / 1024;
  // In KiB: a total of 10485760 bytes plus a largest file of 1048576 needs 11264 KiB, and free
  // space equal to the need already counts as too little.
  if (needed >= free_kib) result |= kTargetNoSpace;
  return result;
}
