/*
 * Reads a TrueType file's full name straight from its table directory and name table. Big-endian
 * fields are parsed by hand through small seeks and reads. Macintosh names are copied as raw
 * bytes. A UTF-16 Windows name is converted only when no Macintosh name was read.
 */
#include "core/fonts.h"

#include <string.h>

#include "core/file_io.h"
#include "core/path_utils.h"
#include "core/platform.h"

void read_font_name(const char* path, char* name) {
  name[0] = 0;
  FileHandle file = open_for_reading(path);
  uint8_t b[16];
  if (!is_valid(file) || read_exact(file, b, 12) != kIoOk) {
    close_file(file);
    return;
  }
  auto be16 = [](const uint8_t* p) { return (uint32_t)(p[0] << 8 | p[1]); };
  auto be32 = [](const uint8_t* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 |
                                            (uint32_t)p[2] << 8 | p[3]; };
  uint32_t tables = be16(b + 4), table = 0;
  bool found = false;
  // Directory entries are 16 bytes (tag, checksum, offset, length). At most 40 are examined, and
  // the loop stops with table holding the offset of the name table.
  for (uint32_t i = 0; i < tables && i < 40 && !found; ++i) {
    if (read_exact(file, b, 16) != kIoOk) break;
    found = memcmp(b, "name", 4) == 0;
    table = be32(b + 8);
  }
  // sizeof counts the NUL, so 520 - 12 leaves 508 bytes for the name. The name, " (TrueType)" and
  // the NUL then fill exactly 520.
  const uint32_t kRoom = kFontNameSize - sizeof(" (TrueType)");
  bool mac = false;
  uint32_t windows_at = 0, windows_length = 0;  // the Windows full name's string
  if (found && seek_file(file, table) && read_exact(file, b, 6) == kIoOk) {
    uint32_t count = be16(b + 2), storage = table + be16(b + 4);
    for (uint32_t i = 0; i < count; ++i) {
      if (!seek_file(file, table + 6 + 12 * i) || read_exact(file, b, 12) != kIoOk) break;
      if (be16(b + 6) != 4) continue;
      uint32_t length = be16(b + 8);
      // Name records hold platform, encoding, language, name ID, length and offset. The first
      // Windows full name is kept unless a later US English one (0x409) replaces it.
      if (be16(b) == 3 && (!windows_at || be16(b + 4) == 0x409)) {
        windows_at = storage + be16(b + 10);
        windows_length = length;
      }
      if (be16(b) != 1) continue;
      if (length > kRoom) length = kRoom;
      // Each Macintosh full name overwrites the one before it, and a failed read empties the name.
      mac = seek_file(file, storage + be16(b + 10)) && read_exact(file, name, length) == kIoOk;
      name[mac ? length : 0] = 0;
    }
  }
  // Most current fonts carry only Windows names: without a Macintosh one
  // the font would get no registry value and be gone after a restart.
  if (!mac && windows_at) {
    uint8_t text[2 * kMaxPath];
    uint32_t units = windows_length / 2 < kMaxPath ? windows_length / 2 : kMaxPath;
    if (seek_file(file, windows_at) && read_exact(file, text, 2 * units) == kIoOk)
      ansi_from_utf16be(text, units, name, kRoom + 1);
  }
  close_file(file);
}
