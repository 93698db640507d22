// Byte buffers of the package builder: little-endian appends and stores.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

inline void append_u16(Bytes& b, uint16_t v) {
  b.push_back((uint8_t)v);
  b.push_back((uint8_t)(v >> 8));
}
inline void append_u32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(v >> (8 * i)));
}
inline void append_bytes(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
// A text and its NUL.
inline void append_text(Bytes& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}
inline void store_u16(Bytes& b, size_t at, uint16_t v) {
  b[at] = (uint8_t)v;
  b[at + 1] = (uint8_t)(v >> 8);
}
inline void store_u32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(v >> (8 * i));
}

// What went wrong, and where: `field` is a manifest path such as
// "languages[1].strings.group7[3]" (empty: the manifest as a whole), or,
// with `file`, the name of another file (the stub, the uninstaller, an
// output file).
struct BuildError {
  std::string field;
  std::string message;
  bool file = false;
};

inline std::string error_text(const BuildError& e) {
  return e.field.empty() ? e.message : e.field + ": " + e.message;
}

// The line packbuild prints: "manifest.json: field: message" for the
// manifest (named as given), "packbuild: file: message" for another file.
inline std::string error_report(const BuildError& e, const std::string& manifest) {
  return (e.file ? std::string("packbuild") : manifest) + ": " + error_text(e);
}
