/*
 * Finds the version resource in a PE image held in memory and reads its fixed file version and
 * first translation. read_file_version walks the headers to the resource data directory and maps
 * its address to a file offset with file_offset. It then descends the three directory levels with
 * find_entry and parses the version tree with read_node. Every read goes through Image, which
 * gives 0 for any read past the end of the bytes, so a cut-short file ends in a failed check
 * instead of an out-of-range read.
 */
#include "version_resource.h"

#include <string.h>

namespace {

const uint32_t kRtVersion = 16;
const uint32_t kFixedSignature = 0xFEEF04BD;

struct Image {
  const Bytes& b;
  bool has(uint64_t at, uint64_t n) const { return at + n <= b.size(); }
  // Little-endian reads; a value that would run past the buffer reads as 0, and the callers'
  // checks then treat it as absent.
  uint16_t u16(uint64_t at) const { return has(at, 2) ? (uint16_t)(b[at] | b[at + 1] << 8) : 0; }
  uint32_t u32(uint64_t at) const { return has(at, 4) ? get_le32(&b[at]) : 0; }
  static uint32_t get_le32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
  }
};

struct Section {
  uint32_t rva, size, file_offset;
};

// File offset of an address inside one of the sections; 0 when none holds it.
uint64_t file_offset(const Image& img, uint64_t sections, uint16_t count, uint32_t rva) {
  for (uint16_t i = 0; i < count; ++i) {
    uint64_t s = sections + 40u * i;
    uint32_t virtual_size = img.u32(s + 8), start = img.u32(s + 12);
    uint32_t raw_size = img.u32(s + 16), raw = img.u32(s + 20);
    // The larger of the virtual and raw sizes is taken as the section's extent. An address in a
    // section's tail past its raw data therefore still maps, and later reads from it are
    // bounds-checked by Image.
    uint32_t size = virtual_size > raw_size ? virtual_size : raw_size;
    // rva - start is computed only after rva >= start, so it cannot wrap. For example, a section
    // at 0x3000 whose raw data sits at 0x2400 maps 0x3120 to 0x2520.
    if (rva >= start && rva - start < size) return (uint64_t)raw + (rva - start);
  }
  return 0;
}

// The first entry of a resource directory at `dir` (relative to the
// resource section) whose id is `id`, or any entry when id is ~0.
bool find_entry(const Image& img, uint64_t base, uint32_t dir, uint32_t id, uint32_t& target) {
  uint64_t at = base + dir;
  if (!img.has(at, 16)) return false;
  // Named and id entries follow the 16-byte directory header at eight bytes each; both counts are
  // added so that all of them are scanned.
  uint32_t count = (uint32_t)img.u16(at + 12) + img.u16(at + 14);
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t e = at + 16 + 8u * i;
    if (!img.has(e, 8)) return false;
    uint32_t name = img.u32(e);
    // An entry with the high bit set in its name field is named, so it never matches a numeric id.
    // With id ~0u, the first entry of either kind is taken.
    if (id == ~0u || (!(name & 0x80000000u) && name == id)) {
      // The target is relative to the resource section; its high bit marks a subdirectory, which
      // the caller checks at each level.
      target = img.u32(e + 4);
      return true;
    }
  }
  return false;
}

uint64_t align4(uint64_t at) { return (at + 3) & ~(uint64_t)3; }

// A node of the version data: u16 length, u16 value length, u16 type, a
// UTF-16 key, padding, the value, padding, child nodes.
struct Node {
  uint64_t start, end, value;
  uint32_t value_bytes;
  char key[32];  // ASCII letters of the key
};

bool read_node(const Image& img, uint64_t at, uint64_t limit, Node& n) {
  uint16_t length = img.u16(at);
  // A node shorter than its 6-byte header, or reaching past its parent's end, is refused, so the
  // walk never leaves the enclosing node.
  if (length < 6 || at + length > limit || !img.has(at, length)) return false;
  n.start = at;
  n.end = at + length;
  uint16_t value_length = img.u16(at + 2), type = img.u16(at + 4);
  uint64_t p = at + 6;
  size_t k = 0;
  // The key is read one UTF-16 unit at a time up to its zero, keeping the low byte of each and at
  // most 31 characters. The loop also stops at the node's end when no zero comes.
  for (; p + 2 <= n.end && img.u16(p); p += 2)
    if (k + 1 < sizeof n.key) n.key[k++] = (char)img.u16(p);
  n.key[k] = 0;
  n.value = align4(p + 2);
  // For type 1 the value length counts UTF-16 units, so it is doubled; for any other type it
  // already counts bytes.
  n.value_bytes = type == 1 ? value_length * 2u : value_length;
  return n.value <= n.end && n.value + n.value_bytes <= n.end;
}

}  // namespace

bool read_file_version(const Bytes& bytes, FileVersion& version) {
  Image img{bytes};
  uint32_t pe = img.u32(0x3C);
  if (img.u16(0) != 0x5A4D || img.u32(pe) != 0x00004550) return false;
  uint64_t coff = pe + 4;
  uint16_t section_count = img.u16(coff + 2), optional_size = img.u16(coff + 16);
  uint64_t optional = coff + 20;
  uint16_t magic = img.u16(optional);
  // The directory array begins 96 bytes into a 0x10B optional header and 112 bytes into a 0x20B
  // one. The count just before the array must be at least 3 for the third entry, the resource
  // directory, to exist.
  uint64_t directories = optional + (magic == 0x20B ? 112 : 96);
  if ((magic != 0x10B && magic != 0x20B) || img.u32(directories - 4) < 3) return false;
  uint32_t resource_rva = img.u32(directories + 2 * 8);
  uint64_t sections = optional + optional_size;
  uint64_t base = resource_rva ? file_offset(img, sections, section_count, resource_rva) : 0;
  if (!base) return false;
  // Type, then name, then language: each a directory entry with the high
  // bit set, down to the data entry.
  uint32_t entry = 0;
  if (!find_entry(img, base, 0, kRtVersion, entry) || !(entry & 0x80000000u) ||
      !find_entry(img, base, entry & 0x7FFFFFFF, ~0u, entry) || !(entry & 0x80000000u) ||
      !find_entry(img, base, entry & 0x7FFFFFFF, ~0u, entry) || (entry & 0x80000000u))
    return false;
  // The data entry holds an RVA, not an offset within the resource section, so it is mapped
  // through the sections again.
  uint32_t data_rva = img.u32(base + entry), data_size = img.u32(base + entry + 4);
  uint64_t data = file_offset(img, sections, section_count, data_rva);
  if (!data || !img.has(data, data_size)) return false;

  Node root;
  // The fixed part must be at least 52 bytes and begin with the signature; the two file version
  // words are at offsets 8 and 12 within it.
  if (!read_node(img, data, data + data_size, root) || strcmp(root.key, "VS_VERSION_INFO") ||
      root.value_bytes < 52 || img.u32(root.value) != kFixedSignature)
    return false;
  version.high = img.u32(root.value + 8);
  version.low = img.u32(root.value + 12);
  version.translation = 0;
  Node child, var;
  // Children start at the first 4-byte boundary after the root's value, and each next one after
  // the previous child's end. A malformed child stops the scan without failing, since the fixed
  // version is already read.
  for (uint64_t at = align4(root.value + root.value_bytes); at < root.end;
       at = align4(child.end)) {
    if (!read_node(img, at, root.end, child)) break;
    if (strcmp(child.key, "VarFileInfo")) continue;
    for (uint64_t v = align4(child.value + child.value_bytes); v < child.end; v = align4(var.end)) {
      if (!read_node(img, v, child.end, var)) break;
      if (!strcmp(var.key, "Translation") && var.value_bytes >= 4) {
        version.translation = img.u32(var.value);
        return true;
      }
    }
  }
  // Reached when no VarFileInfo translation is found; translation stays 0 and the call still
  // succeeds.
  return true;
}
