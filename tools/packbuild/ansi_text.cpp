/*
 * Converts text between UTF-8 and Windows-1252 bytes. utf8_to_ansi decodes each sequence to a code
 * point and rejects malformed input, NUL and characters with no Windows-1252 byte, giving the
 * reason in bad. ansi_to_utf8 maps each byte back and turns the undefined bytes in 0x80..0x9F into
 * '?'. Both rely on kHighControls for bytes 0x80..0x9F, and every other byte equals its code
 * point.
 */
#include "ansi_text.h"

#include <stdint.h>
#include <stdio.h>

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 where the code page has no character.
const uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Returns the byte, or -1 when there is none. Code points 0x80..0x9F themselves are refused, since
// those bytes stand for other characters: U+20AC is found in the table and gives 0x80.
int ansi_byte(uint32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return (int)c;
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] != 0 && kHighControls[i] == c) return 0x80 + i;
  return -1;
}

// Writes at most three bytes, which covers every value ansi_to_utf8 passes in.
void append_utf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += (char)c;
  } else if (c < 0x800) {
    out += (char)(0xC0 | c >> 6);
    out += (char)(0x80 | (c & 0x3F));
  } else {
    out += (char)(0xE0 | c >> 12);
    out += (char)(0x80 | ((c >> 6) & 0x3F));
    out += (char)(0x80 | (c & 0x3F));
  }
}

}  // namespace

bool utf8_to_ansi(const std::string& utf8, std::string& ansi, std::string& bad) {
  ansi.clear();
  size_t i = 0, n = utf8.size();
  while (i < n) {
    uint8_t b = (uint8_t)utf8[i];
    uint32_t c;
    int more;
    if (b < 0x80) { c = b; more = 0; }
    else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; more = 1; }
    else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; more = 2; }
    else if ((b & 0xF8) == 0xF0) { c = b & 0x07; more = 3; }
    else { bad = "malformed UTF-8"; return false; }
    for (int k = 1; k <= more; ++k) {
      // A continuation byte that is missing at the end of the input also counts as malformed.
      if (i + k >= n || ((uint8_t)utf8[i + k] & 0xC0) != 0x80) {
        bad = "malformed UTF-8";
        return false;
      }
      c = c << 6 | ((uint8_t)utf8[i + k] & 0x3F);
    }
    i += 1 + more;
    if (c == 0) {
      bad = "a NUL character";
      return false;
    }
    int a = ansi_byte(c);
    if (a < 0) {
      char name[32];
      snprintf(name, sizeof name, "U+%04X", (unsigned)c);
      bad = std::string("character ") + name + " (not in Windows-1252)";
      return false;
    }
    ansi += (char)a;
  }
  return true;
}

std::string ansi_to_utf8(const std::string& ansi) {
  std::string out;
  for (char ch : ansi) {
    uint8_t b = (uint8_t)ch;
    uint32_t c = b;
    if (b >= 0x80 && b < 0xA0) c = kHighControls[b - 0x80] ? kHighControls[b - 0x80] : '?';
    append_utf8(out, c);
  }
  return out;
}
