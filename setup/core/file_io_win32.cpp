/*
 * Implements the file primitives with the ANSI Win32 calls on handles. Positions and sizes are
 * kept to the low 32 bits, and failures are mapped onto the result codes and invalid handle that
 * file_io.h defines.
 */
#include "core/file_io.h"

#include <windows.h>

// There are no security attributes and no template. CreateFileA fails with INVALID_HANDLE_VALUE,
// which is the same value invalid_file() yields.
static FileHandle open_with(const char* path, DWORD access, DWORD share, DWORD disposition) {
  return CreateFileA(path, access, share, NULL, disposition, FILE_ATTRIBUTE_NORMAL, NULL);
}

FileHandle open_for_reading(const char* path) {
  return open_with(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
}

FileHandle open_for_writing(const char* path) {
  // Share mode 0 makes the open fail while any other handle has the file, and it keeps others out
  // afterwards.
  return open_with(path, GENERIC_WRITE, 0, OPEN_EXISTING);
}

FileHandle open_for_update(const char* path) {
  return open_with(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
}

FileHandle create_for_writing(const char* path) {
  // CREATE_ALWAYS creates the file or truncates one that exists.
  return open_with(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
}

void close_file(FileHandle& h) {
  if (is_valid(h)) CloseHandle(h);
  h = invalid_file();
}

int read_exact(FileHandle h, void* buffer, uint32_t n) {
  DWORD got = 0;
  // ReadFile reports success with fewer bytes at the end of the file, so the count is compared as
  // well.
  if (!ReadFile(h, buffer, n, &got, NULL) || got != n) return kIoReadShort;
  return kIoOk;
}

int32_t read_some(FileHandle h, void* buffer, uint32_t n) {
  DWORD got = 0;
  if (!ReadFile(h, buffer, n, &got, NULL)) return -1;
  return (int32_t)got;
}

int write_exact(FileHandle h, const void* buffer, uint32_t n) {
  DWORD put = 0;
  if (!WriteFile(h, buffer, n, &put, NULL)) return kIoWriteFailed;
  // A full disk may accept part of the data and still report success.
  return put == n ? kIoOk : kIoWriteShort;
}

bool seek_file(FileHandle h, uint32_t position) {
  // With a high part the position is unsigned: 2 GiB and beyond, up to the
  // format's 4 GiB. Without one it would be taken as a negative distance.
  LONG high = 0;
  // 0xFFFFFFFF is both the failure value and a real low part, so the last error tells them apart.
  return SetFilePointer(h, (LONG)position, &high, FILE_BEGIN) != INVALID_SET_FILE_POINTER ||
         GetLastError() == NO_ERROR;
}

uint32_t file_position(FileHandle h) {
  LONG high = 0;
  // The high part is ignored; a failure shows as 0xFFFFFFFF.
  return SetFilePointer(h, 0, &high, FILE_CURRENT);
}

uint32_t file_size(FileHandle h) {
  // Only the low 32 bits of the size are returned; a failure gives 0.
  DWORD size = GetFileSize(h, NULL);
  return size == INVALID_FILE_SIZE ? 0 : size;
}

bool look_up_path(const char* path) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

bool enter_directory(const char* path) { return SetCurrentDirectoryA(path) != 0; }

bool make_directory(const char* path) { return CreateDirectoryA(path, NULL) != 0; }

bool path_exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

bool is_directory(const char* path) {
  DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_read_only(const char* path) {
  DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

bool set_read_only(const char* path, bool read_only) {
  DWORD a = GetFileAttributesA(path);
  if (a == INVALID_FILE_ATTRIBUTES) return false;
  // Only the read-only bit changes; the other attributes are written back as they were.
  a = read_only ? a | FILE_ATTRIBUTE_READONLY : a & ~FILE_ATTRIBUTE_READONLY;
  return SetFileAttributesA(path, a) != 0;
}
