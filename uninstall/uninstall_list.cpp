#include "uninstall_list.h"

#include <string.h>

#include "core/memory.h"
#include "core/package_format.h"
#include "core/path_utils.h"

namespace {

const uint32_t kMaxKeyRoot = 0x80000003u;  // HKEY_USERS

// Reads the data front to back; every read is checked against the end.
struct Cursor {
  const uint8_t* at;
  const uint8_t* end;
  bool ok;
};

bool take(Cursor& c, void* out, size_t n) {
  if (!c.ok || (size_t)(c.end - c.at) < n) return c.ok = false;
  memcpy(out, c.at, n);
  c.at += n;
  return true;
}

uint32_t take_u32(Cursor& c) {
  uint8_t b[4] = {0};
  take(c, b, 4);
  return get_u32(b);
}

uint8_t take_u8(Cursor& c) {
  uint8_t b = 0;
  take(c, &b, 1);
  return b;
}

Text take_text(Cursor& c) {
  uint8_t b[2] = {0};
  Text t = {nullptr, 0};
  if (!take(c, b, 2)) return t;
  t.length = get_u16(b);
  t.at = (const char*)c.at;
  if ((size_t)(c.end - c.at) < t.length) c.ok = false;
  else c.at += t.length;
  return t;
}

// Characters Windows refuses in file names, and control characters.
bool bad_name_char(unsigned char ch) {
  return ch < 0x20 || strchr("/\\:*?\"<>|", ch) != nullptr;
}

// One path component: not empty, not "." or "..", no forbidden character.
bool good_component(const char* at, size_t n) {
  if (n == 0 || (n == 1 && at[0] == '.') || (n == 2 && at[0] == '.' && at[1] == '.')) return false;
  for (size_t i = 0; i < n; ++i)
    if (bad_name_char((unsigned char)at[i])) return false;
  return true;
}

// Backslash-separated components from `from`; an empty rest is allowed only
// when `may_be_empty`.
bool good_components(const char* at, size_t n, bool may_be_empty) {
  if (n == 0) return may_be_empty;
  size_t start = 0;
  for (size_t i = 0; i <= n; ++i) {
    if (i < n && at[i] != '\\') continue;
    if (!good_component(at + start, i - start)) return false;
    start = i + 1;
  }
  return true;
}

bool fits(Text t) { return t.length > 0 && t.length < kMaxPath; }

// "X:" followed by "\component"..., or "\\server\share" and more.
bool good_absolute(Text t) {
  if (!fits(t)) return false;
  const char* s = t.at;
  size_t n = t.length;
  bool letter = (s[0] | 0x20) >= 'a' && (s[0] | 0x20) <= 'z';
  if (n >= 2 && letter && s[1] == ':') {
    if (n == 2) return true;
    return s[2] == '\\' && good_components(s + 3, n - 3, false);
  }
  if (n > 2 && s[0] == '\\' && s[1] == '\\') {
    // At least the server and the share.
    const char* slash = (const char*)memchr(s + 2, '\\', n - 2);
    return slash && good_components(s + 2, n - 2, false);
  }
  return false;
}

bool good_folder(Text t) {
  if (!fits(t)) return false;
  if (t.at[0] == '.' && (t.length == 1 || t.at[1] == '\\'))
    return t.length == 1 || good_components(t.at + 2, t.length - 2, false);
  return good_absolute(t);
}

bool good_name(Text t) { return fits(t) && good_component(t.at, t.length); }

// A key path below a root: components without control characters, never
// empty (an empty path would name the root itself).
bool good_key(Text t) {
  if (!fits(t)) return false;
  size_t start = 0;
  for (size_t i = 0; i <= t.length; ++i) {
    if (i < t.length && (unsigned char)t.at[i] < 0x20) return false;
    if (i < t.length && t.at[i] != '\\') continue;
    if (i == start) return false;
    start = i + 1;
  }
  return true;
}

unsigned backslashes(Text t) {
  unsigned n = 0;
  for (uint16_t i = 0; i < t.length; ++i) n += t.at[i] == '\\';
  return n;
}

// The lists being filled; null arrays only count.
struct Lists {
  UninstallList* out;
  uint32_t files, shortcuts, keys;
};

bool read_files(Cursor& c, Lists& l) {
  uint32_t count = take_u32(c);
  for (uint32_t i = 0; i < count && c.ok; ++i) {
    FileEntry e;
    e.folder = take_text(c);
    e.name = take_text(c);
    e.flags = take_u8(c);
    if (!c.ok || !good_folder(e.folder) || !good_name(e.name) || (e.flags & 0xF0)) return false;
    if (l.out->files) l.out->files[l.files] = e;
    ++l.files;
  }
  return c.ok;
}

bool read_shortcuts(Cursor& c, Lists& l) {
  uint32_t count = take_u32(c);
  for (uint32_t i = 0; i < count && c.ok; ++i) {
    ShortcutEntry e;
    e.level = take_u8(c);
    e.folder = take_text(c);
    e.alternative = take_text(c);
    e.name = take_text(c);
    if (!c.ok || !good_absolute(e.folder) || !good_name(e.name) ||
        (e.alternative.length && !good_absolute(e.alternative)))
      return false;
    // The subfolders it names lie below a shell folder of at least a drive
    // and one component.
    if (e.level + 1u >= backslashes(e.folder)) return false;
    if (l.out->shortcuts) l.out->shortcuts[l.shortcuts] = e;
    ++l.shortcuts;
  }
  return c.ok;
}

bool read_keys(Cursor& c, Lists& l) {
  uint32_t count = take_u32(c);
  for (uint32_t i = 0; i < count && c.ok; ++i) {
    KeyEntry e;
    e.root = take_u32(c);
    e.key = take_text(c);
    if (!c.ok || e.root < 0x80000000u || e.root > kMaxKeyRoot || !good_key(e.key)) return false;
    if (l.out->keys) l.out->keys[l.keys] = e;
    ++l.keys;
  }
  return c.ok;
}

// One pass over the blocks up to the end marker, which must close the data.
ListResult walk(const uint8_t* data, size_t size, Lists& l) {
  Cursor c = {data, data + size, true};
  while (c.ok) {
    uint8_t head[kBlockHeadSize];
    if (!take(c, head, kBlockHeadSize)) break;
    uint16_t tag = get_u16(head), flags = get_u16(head + 2);
    uint32_t body = get_u32(head + 4);
    // The installer writes the file entries first, over the placeholder:
    // data that starts otherwise is not what it wrote.
    if (c.at == data + kBlockHeadSize && tag != kTagFileEntries) break;
    if (tag == kTagEnd)
      return (flags & kBlockHasUninstallData) && body == 0 && c.at == c.end ? kListRead
                                                                             : kListDamaged;
    // The installer never compresses uninstall data.
    if ((flags & kBlockCompressed) || (size_t)(c.end - c.at) < body) break;
    Cursor inner = {c.at, c.at + body, true};
    bool good = true;
    if (tag == kTagFileEntries) good = read_files(inner, l);
    else if (tag == kTagShortcutEntries) good = read_shortcuts(inner, l);
    else if (tag == kTagUninstallKeyList) good = read_keys(inner, l);
    else inner.at = inner.end;  // a block of the key list we do not use
    if (!good || inner.at != inner.end) break;
    c.at += body;
  }
  return kListDamaged;
}

}  // namespace

uint32_t image_end(const uint8_t* head, uint32_t size) {
  if (size < 0x40 || head[0] != 'M' || head[1] != 'Z') return 0;
  uint32_t pe = get_u32(head + 0x3C);
  if (pe > size || size - pe < 24 || memcmp(head + pe, "PE\0\0", 4) != 0) return 0;
  uint32_t sections = get_u16(head + pe + 6), optional = get_u16(head + pe + 20);
  uint32_t table = pe + 24 + optional;
  if (table > size || (size - table) / 40 < sections) return 0;
  uint32_t end = 0;
  for (uint32_t i = 0; i < sections; ++i) {
    const uint8_t* s = head + table + 40 * i;
    uint32_t raw_size = get_u32(s + 16), raw_at = get_u32(s + 20);
    if (raw_size && raw_at + raw_size > end) {
      if (raw_at + raw_size < raw_at) return 0;
      end = raw_at + raw_size;
    }
  }
  return end;
}

ListResult read_uninstall_list(const uint8_t* data, size_t size, UninstallList& list) {
  memset(&list, 0, sizeof(list));
  // Nothing, or the placeholder head the builder stores, means no
  // installation ever wrote here.
  if (size == 0 || (size == kBlockHeadSize && get_u16(data) == kTagFileEntries &&
                    get_u32(data + 4) == 0))
    return kListNoData;
  Lists count = {&list, 0, 0, 0};
  ListResult r = walk(data, size, count);
  if (r != kListRead) return r;
  // Counts are bounded by the data, so the products cannot overflow.
  list.files = (FileEntry*)mem_alloc(sizeof(FileEntry) * count.files + 1);
  list.shortcuts = (ShortcutEntry*)mem_alloc(sizeof(ShortcutEntry) * count.shortcuts + 1);
  list.keys = (KeyEntry*)mem_alloc(sizeof(KeyEntry) * count.keys + 1);
  if (!list.files || !list.shortcuts || !list.keys) {
    free_uninstall_list(list);
    return kListOutOfMemory;
  }
  Lists fill = {&list, 0, 0, 0};
  walk(data, size, fill);
  list.file_count = fill.files;
  list.shortcut_count = fill.shortcuts;
  list.key_count = fill.keys;
  return kListRead;
}

void free_uninstall_list(UninstallList& list) {
  mem_free(list.files);
  mem_free(list.shortcuts);
  mem_free(list.keys);
  list.file_count = list.shortcut_count = list.key_count = 0;
}

bool in_uninstall_folder(Text folder) {
  return folder.length && folder.at[0] == '.' && (folder.length == 1 || folder.at[1] == '\\');
}

bool text_path(Text text, char* out) {
  if (text.length >= kMaxPath) return false;
  memcpy(out, text.at, text.length);
  out[text.length] = 0;
  return true;
}

bool entry_path(const char* uninstall_folder, Text folder, Text name, char* out) {
  size_t base = 0;
  Text rest = folder;
  if (in_uninstall_folder(folder)) {
    base = strlen(uninstall_folder);
    rest.at = folder.at + 1;  // "" or "\sub"
    rest.length = (uint16_t)(folder.length - 1);
  }
  if (base + rest.length + 1 + name.length >= kMaxPath) return false;
  memcpy(out, uninstall_folder, base);
  memcpy(out + base, rest.at, rest.length);
  out[base + rest.length] = '\\';
  memcpy(out + base + rest.length + 1, name.at, name.length);
  out[base + rest.length + 1 + name.length] = 0;
  return true;
}
