// POSIX stand-ins for the file primitives, for the native test and fuzz
// builds. Sharing modes have no meaning here; everything else matches.
#include "core/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static FileHandle open_with(const char* path, int flags) {
  // O_CLOEXEC keeps the descriptor out of child processes; the mode 0644 only matters when O_CREAT
  // makes a new file.
  int fd = open(path, flags | O_CLOEXEC, 0644);
  return fd < 0 ? invalid_file() : (FileHandle)fd;
}

FileHandle open_for_reading(const char* path) { return open_with(path, O_RDONLY); }
FileHandle open_for_writing(const char* path) { return open_with(path, O_WRONLY); }
FileHandle open_for_update(const char* path) { return open_with(path, O_RDWR); }
FileHandle create_for_writing(const char* path) {
  return open_with(path, O_WRONLY | O_CREAT | O_TRUNC);
}

void close_file(FileHandle& h) {
  if (is_valid(h)) close((int)h);
  h = invalid_file();
}

int32_t read_some(FileHandle h, void* buffer, uint32_t n) {
  ssize_t got = read((int)h, buffer, n);
  return got < 0 ? -1 : (int32_t)got;
}

// read may return fewer bytes than asked for, so this loops; a return of 0 (end of file) or an
// error gives kIoReadShort.
int read_exact(FileHandle h, void* buffer, uint32_t n) {
  char* p = (char*)buffer;
  while (n > 0) {
    ssize_t got = read((int)h, p, n);
    if (got <= 0) return kIoReadShort;
    p += got;
    n -= (uint32_t)got;
  }
  return kIoOk;
}

// There is one write only: a partial write is reported as kIoWriteShort rather than retried.
int write_exact(FileHandle h, const void* buffer, uint32_t n) {
  ssize_t put = write((int)h, buffer, n);
  if (put < 0) return kIoWriteFailed;
  return (uint32_t)put == n ? kIoOk : kIoWriteShort;
}

bool seek_file(FileHandle h, uint32_t position) {
  // lseek returns the new offset, so success means it landed exactly on the position.
  return lseek((int)h, (off_t)position, SEEK_SET) == (off_t)position;
}

// A failing lseek returns -1, which becomes 0xFFFFFFFF here.
uint32_t file_position(FileHandle h) { return (uint32_t)lseek((int)h, 0, SEEK_CUR); }

uint32_t file_size(FileHandle h) {
  struct stat st;
  // A failing fstat gives 0; larger sizes are cut to 32 bits.
  return fstat((int)h, &st) == 0 ? (uint32_t)st.st_size : 0;
}

bool look_up_path(const char* path) {
  struct stat st;
  // Here this is the same check as path_exists.
  return stat(path, &st) == 0;
}

bool enter_directory(const char* path) { return chdir(path) == 0; }

bool make_directory(const char* path) { return mkdir(path, 0755) == 0; }

bool path_exists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

bool is_directory(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_read_only(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && !(st.st_mode & S_IWUSR);
}

bool set_read_only(const char* path, bool read_only) {
  struct stat st;
  if (stat(path, &st) != 0) return false;
  // Making a file read-only clears the write bits of owner, group and others, but clearing the
  // flag restores only the owner's. The 07777 mask drops the file-type bits of st_mode before
  // chmod.
  mode_t mode = read_only ? st.st_mode & ~(mode_t)0222 : st.st_mode | S_IWUSR;
  return chmod(path, mode & 07777) == 0;
}
