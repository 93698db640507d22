#include "actions/action_lists.h"

#include <string.h>

#include "core/install_variables.h"
#include "core/memory.h"
#include "core/package_format.h"
#include "core/path_utils.h"
#include "core/platform.h"

void unscramble_list(uint8_t* list, uint32_t size, uint8_t key) {
  for (uint32_t i = 0; i < size; ++i) list[i] ^= (uint8_t)(i + key);
}

uint8_t* open_list(const uint8_t* list, uint32_t size, uint8_t key, ListReader& reader) {
  uint8_t* copy = list && size ? (uint8_t*)mem_alloc(size) : nullptr;
  if (copy) {
    memcpy(copy, list, size);
    unscramble_list(copy, size, key);
  }
  start_list(reader, copy, copy ? size : 0);
  return copy;
}

bool starts_with(const char* text, const char* prefix) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? (char)(c + 32) : c; };
  for (; *prefix; ++text, ++prefix)
    if (lower(*text) != lower(*prefix)) return false;
  return true;
}

void start_list(ListReader& reader, const uint8_t* list, uint32_t size) {
  reader.at = list;
  reader.end = list + size;
  reader.left = 0;
  if (list && size >= 2) {
    reader.left = get_u16(list);
    reader.at += 2;
  }
}

namespace {

bool take_u32(ListReader& r, uint32_t& value) {
  if (r.end - r.at < 4) return false;
  value = get_u32(r.at);
  r.at += 4;
  return true;
}

bool take_u8(ListReader& r, uint8_t& value) {
  if (r.at >= r.end) return false;
  value = *r.at++;
  return true;
}

bool take_text(ListReader& r, const char*& text) {
  const uint8_t* nul = (const uint8_t*)memchr(r.at, 0, r.end - r.at);
  if (!nul) return false;
  text = (const char*)r.at;
  r.at = nul + 1;
  return true;
}

// Counts the entry when it is whole; a broken entry ends the list.
bool entry_done(ListReader& r, bool whole) {
  if (!whole) {
    r.left = 0;
    return false;
  }
  r.left--;
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c |= 0x20;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool next_ini_entry(ListReader& r, IniEntry& e) {
  return r.left && entry_done(r, take_u8(r, e.flags) && take_text(r, e.file) &&
                                     take_text(r, e.section) && take_text(r, e.key) &&
                                     take_text(r, e.value));
}

bool next_registry_entry(ListReader& r, RegistryEntry& e) {
  return r.left && entry_done(r, take_u32(r, e.root_index) && take_u8(r, e.flags) &&
                                     take_text(r, e.key) && take_text(r, e.name) &&
                                     take_text(r, e.data));
}

bool next_file_edit(ListReader& r, FileEdit& e) {
  uint32_t reserved;
  if (!r.left) return false;
  bool whole = take_u32(r, e.offset) && take_u32(r, e.pattern_length) && take_u32(r, reserved) &&
               take_u8(r, e.flags) && take_text(r, e.file) && take_text(r, e.text) &&
               (uint32_t)(r.end - r.at) >= e.pattern_length;
  if (whole) {
    e.pattern = r.at;
    r.at += e.pattern_length;
  }
  return entry_done(r, whole);
}

char* expand_to_buffer(SetupState& state, const char* text, uint32_t* length) {
  uint32_t n = expand_install_variables(state, nullptr, text, 0);
  char* out = (char*)mem_alloc(n + 1);
  if (out) expand_install_variables(state, out, text, n + 1);
  if (length) *length = n;
  return out;
}

uint32_t decode_hex_data(const char* p, uint8_t* out) {
  uint32_t n = 0;
  while (*p) {
    int high = hex_digit(*p++);
    if (high < 0) high = 0;
    int value = high;
    if (*p && *p != ',') {
      int low = hex_digit(*p++);
      if (low >= 0) value = high * 16 + low;
    }
    out[n++] = (uint8_t)value;
    while (*p == ' ' || *p == ',') p++;
  }
  return n;
}

uint32_t parse_decimal(const char* p) {
  while (*p == ' ' || *p == '\t') p++;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') p++;
  uint32_t value = 0;
  while (*p >= '0' && *p <= '9') value = value * 10 + (uint32_t)(*p++ - '0');
  return negative ? 0u - value : value;
}

bool find_pattern(FileHandle file, const uint8_t* pattern, uint32_t length, uint32_t* position) {
  const uint32_t kWindow = 32768, kStep = kWindow / 2;
  if (!length || !seek_file(file, 0)) return false;
  uint32_t remaining = file_size(file);
  if (length > remaining) return false;
  uint8_t* window = (uint8_t*)mem_alloc(kWindow);
  if (!window) return false;
  uint32_t filled = remaining < kWindow ? remaining : kWindow, base = 0;
  bool found = false;
  if (read_exact(file, window, filled) == kIoOk) {
    remaining -= filled;
    for (;;) {
      // While more follows, only the lower half of start positions is
      // tested; the rest come again after the window has moved.
      uint32_t starts = remaining ? kStep : filled;
      for (uint32_t i = 0; i < starts && i + length <= filled; ++i) {
        if (window[i] == pattern[0] && memcmp(window + i, pattern, length) == 0) {
          *position = base + i;
          found = true;
          break;
        }
      }
      if (found || !remaining) break;
      memmove(window, window + kStep, kStep);
      uint32_t more = remaining < kStep ? remaining : kStep;
      if (read_exact(file, window + kStep, more) != kIoOk) break;
      remaining -= more;
      filled = kStep + more;
      base += kStep;
    }
  }
  mem_free(window);
  return found;
}

void edit_file(const char* path, const FileEdit& edit, const char* text, uint32_t length) {
  FileHandle file = open_for_update(path);
  if (!is_valid(file) && (edit.flags & kEditAppend)) file = create_for_writing(path);
  if (!is_valid(file)) return;
  uint32_t at = edit.offset;
  bool write = true;
  if (edit.flags & kEditAppend) {
    at = file_size(file);
    uint8_t last[2];
    if ((edit.flags & kEditNewLine) && at >= 2 && seek_file(file, at - 2) &&
        read_exact(file, last, 2) == kIoOk && !(last[0] == '\r' && last[1] == '\n') &&
        !(last[0] == '\n' && last[1] == '\r')) {
      seek_file(file, at);
      write_exact(file, "\r\n", 2);
      at += 2;
    }
  } else if (edit.offset == kEditAfterPattern) {
    write = find_pattern(file, edit.pattern, edit.pattern_length, &at);
    at += edit.pattern_length;
  }
  if (write && seek_file(file, at)) write_exact(file, text, length);
  close_file(file);
}

void apply_file_edits(SetupState& state) {
  int language = state.current_language;
  ListReader reader;
  uint8_t* list = open_list(state.file_edits[language], state.file_edits_size[language],
                            kFileEditListKey, reader);
  FileEdit edit;
  while (next_file_edit(reader, edit)) {
    char path[kMaxPath];
    resolve_target_path(state, path, edit.file);
    uint32_t length;
    char* text = expand_to_buffer(state, edit.text, &length);
    if (text && length) edit_file(path, edit, text, length);
    mem_free(text);
  }
  mem_free(list);
}
