// The package's INI, registry and file-edit lists (layout in
// package_format.h): reading entries from untrusted bytes, binary registry
// data and the file edits need no Windows API (action_lists.cpp); the INI
// and registry entries are applied through it (action_lists_win32.cpp).
// Nothing here reports a failure: an entry that cannot be applied is missing.
#pragma once
#include <stdint.h>

#include "core/file_io.h"
#include "core/fonts.h"
#include "core/setup_state.h"

// XORs byte i with (i + key); the same call scrambles and unscrambles.
void unscramble_list(uint8_t* list, uint32_t size, uint8_t key);

// Reads entries from an unscrambled list. Every text is checked to end
// within the list, so a truncated or hostile list only ends early.
struct ListReader {
  const uint8_t* at;
  const uint8_t* end;
  uint32_t left;  // entries still announced by the count
};
void start_list(ListReader& reader, const uint8_t* list, uint32_t size);

struct IniEntry {
  uint8_t flags;
  const char *file, *section, *key, *value;
};
struct RegistryEntry {
  uint32_t root_index;
  uint8_t flags;
  const char *key, *name, *data;
};
struct FileEdit {
  uint32_t offset, pattern_length;
  uint8_t flags;
  const char *file, *text;
  const uint8_t* pattern;
};
// False at the end of the list or at the first entry that does not fit.
bool next_ini_entry(ListReader& reader, IniEntry& entry);
bool next_registry_entry(ListReader& reader, RegistryEntry& entry);
bool next_file_edit(ListReader& reader, FileEdit& entry);

// Starts `reader` on a private copy of the list, unscrambled with `key`;
// answers the copy (free it with mem_free), or null for an empty list or
// short memory, when the reader holds no entries.
uint8_t* open_list(const uint8_t* list, uint32_t size, uint8_t key, ListReader& reader);
// True when text starts with prefix, ASCII letters compared without case.
bool starts_with(const char* text, const char* prefix);
// The expansion of `text` in a buffer of its own (mem_free), or null.
char* expand_to_buffer(SetupState& state, const char* text, uint32_t* length);

// Binary data after ":hex:": per byte a hex digit (anything else counts as
// 0), a second character unless the text or a comma follows (used as the
// low digit when it is one), then blanks and commas are skipped. `out`
// needs strlen(text) bytes; returns the byte count.
uint32_t decode_hex_data(const char* text, uint8_t* out);
// The decimal number at the start of text: leading blanks and a sign
// allowed, 0 when there is none; wraps rather than overflows.
uint32_t parse_decimal(const char* text);

// Position of the first occurrence of `pattern` in the file, searched
// through a 32 KiB window that moves by 16 KiB. False when it is not found,
// when the pattern is empty or longer than the file.
bool find_pattern(FileHandle file, const uint8_t* pattern, uint32_t length, uint32_t* position);
// Writes `text` into `path` as `edit` says; the file is never cut short.
void edit_file(const char* path, const FileEdit& edit, const char* text, uint32_t length);
// The current language's lists, each in order; failures skip an entry.
void apply_file_edits(SetupState& state);
void apply_ini_entries(SetupState& state);
void apply_registry_entries(SetupState& state);

