// File primitives of the installer. Every file the installer touches goes
// through these few calls, so the same core code runs on Win32 handles in the
// product and on POSIX descriptors in the native test and fuzz builds.
#pragma once
#include <stdint.h>

#ifdef _WIN32
typedef void* FileHandle;  // a Win32 HANDLE; INVALID_HANDLE_VALUE when closed
#else
typedef intptr_t FileHandle;  // a descriptor; -1 when closed
#endif

static inline FileHandle invalid_file() { return (FileHandle)(intptr_t)-1; }
static inline bool is_valid(FileHandle h) { return h != invalid_file(); }

// Result codes of read_exact and write_exact.
enum {
  kIoOk = 0,
  kIoReadShort = 1,   // read failed or the file ended first
  kIoWriteFailed = 2,
  kIoWriteShort = 3,  // the disk took fewer bytes than asked (a full disk)
};

FileHandle open_for_reading(const char* path);  // existing file; others may read
FileHandle open_for_writing(const char* path);  // existing file; exclusive
FileHandle open_for_update(const char* path);   // existing file; others may read
FileHandle create_for_writing(const char* path);  // created or truncated
void close_file(FileHandle& h);  // leaves h invalid

int read_exact(FileHandle h, void* buffer, uint32_t n);
int write_exact(FileHandle h, const void* buffer, uint32_t n);
// Reads up to n bytes; returns how many, or -1 on failure.
int32_t read_some(FileHandle h, void* buffer, uint32_t n);

bool seek_file(FileHandle h, uint32_t position);
uint32_t file_position(FileHandle h);
uint32_t file_size(FileHandle h);

// One directory search for the path, closed at once. On removable media this
// makes the system look at the disk again before the file is opened.
bool look_up_path(const char* path);

bool enter_directory(const char* path);  // makes it the current directory
bool make_directory(const char* path);

bool path_exists(const char* path);  // file or folder
bool is_directory(const char* path);
// The read-only attribute (POSIX: no write permission for the owner).
bool is_read_only(const char* path);
bool set_read_only(const char* path, bool read_only);
