/*
 * Path helpers over fixed kMaxPath buffers. Copying and appending go through copy_path_n, which
 * cuts the text to fit; the other edits work in place around the last backslash.
 * create_directories works on a copy of the path: it ends each prefix at one of its backslashes,
 * enters or makes that folder, then puts the separator back before going on.
 */
#include "core/path_utils.h"

#include <string.h>

#include "core/file_io.h"

// Copies at most room - 1 bytes and always writes the NUL, so room must be at least 1. memmove
// allows dst and src to overlap.
static void copy_path_n(char* dst, const char* src, size_t room) {
  size_t n = strlen(src);
  if (n >= room) n = room - 1;
  memmove(dst, src, n);
  dst[n] = 0;
}

void copy_path(char* dst, const char* src) { copy_path_n(dst, src, kMaxPath); }

void append_path(char* path, const char* text) {
  size_t n = strlen(path);
  // Runs only when at least two bytes remain. For example, n = 255 gives room 5, which holds four
  // bytes of text and the NUL.
  if (n < kMaxPath - 1) copy_path_n(path + n, text, kMaxPath - n);
}

bool cut_last_component(char* path) {
  char* last = strrchr(path, '\\');
  if (!last) return false;
  // For "C:\dir" the backslash at index 2 is kept and the text is cut after it, giving "C:\".
  // Anywhere else the backslash itself becomes the NUL.
  last[last == path + 2 && path[1] == ':' ? 1 : 0] = 0;
  return true;
}

static char lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c + 32) : c; }

bool same_text(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (lower(*a) != lower(*b)) return false;
    // The two characters matched, so a NUL in one means both texts ended together.
    if (!*a) return true;
  }
}

void add_backslash(char* path) {
  size_t n = strlen(path);
  if (n == 0 || path[n - 1] == '\\' || n + 1 >= kMaxPath) return;
  path[n] = '\\';
  path[n + 1] = 0;
}

void remove_backslash(char* path) {
  size_t n = strlen(path);
  if (n > 3 && path[n - 1] == '\\') path[n - 1] = 0;
}

void replace_extension(char* path, const char* ext) {
  char* name = strrchr(path, '\\');
  name = name ? name + 1 : path;
  char* dot = strrchr(name, '.');
  // The dot is looked for only in the name, so a dot in a folder name never counts. For example,
  // "C:\a.b\c" gets ext appended.
  size_t keep = dot ? (size_t)(dot - path) : strlen(path);
  size_t add = strlen(ext);
  if (keep + add >= kMaxPath) add = kMaxPath - 1 - keep;
  memcpy(path + keep, ext, add);
  path[keep + add] = 0;
}

// Index of the first character below the root: after "X:\" or after the
// share name of "\\server\share\".
static size_t first_folder_index(const char* path) {
  if (path[0] == '\\' && path[1] == '\\') {
    const char* server_end = strchr(path + 2, '\\');
    if (!server_end) return strlen(path);
    const char* share_end = strchr(server_end + 1, '\\');
    return share_end ? (size_t)(share_end - path) + 1 : strlen(path);
  }
  if (path[0] && path[1] == ':') return path[2] == '\\' ? 3 : 2;
  return path[0] == '\\' ? 1 : 0;
}

bool create_directories(const char* path) {
  char folder[kMaxPath];
  copy_path(folder, path);
  // Most calls name a file in a folder made for the one before it; one look
  // at that folder saves opening every level of it again.
  char* last = strrchr(folder, '\\');
  // Skipped when the last backslash is part of the root. For "C:\file" it is at index 2, not above
  // 3, but for "C:\a\file" the folder "C:\a" is looked at.
  if (last && last > folder + first_folder_index(folder)) {
    *last = 0;
    bool exists = is_directory(folder);
    *last = '\\';
    if (exists) return true;
  }
  // Folders are handled only at a backslash, so the part after the last one is never created.
  for (size_t i = first_folder_index(folder); folder[i]; ++i) {
    if (folder[i] != '\\') continue;
    folder[i] = 0;
    bool ok = enter_directory(folder) || make_directory(folder);
    folder[i] = '\\';
    if (!ok) return false;
  }
  return true;
}
