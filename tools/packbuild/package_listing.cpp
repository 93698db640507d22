#include "package_listing.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "ansi_text.h"
#include "file_io.h"
#include "package_format.h"
#include "package_writer.h"
#include "setup_state.h"
#include "streams.h"

namespace {

struct OpenFile {
  FileHandle h;
  explicit OpenFile(const std::string& path) : h(open_for_reading(path.c_str())) {}
  ~OpenFile() { close_file(h); }
};

// The first magic from offset 1020 on that ends within 200,000 bytes.
bool find_magic(FileHandle h, uint32_t& package_offset) {
  uint32_t size = file_size(h);
  if (size <= kMagicScanStart) return false;
  uint32_t n = size - kMagicScanStart < kMagicScanBytes ? size - kMagicScanStart : kMagicScanBytes;
  Bytes buffer(n);
  if (!seek_file(h, kMagicScanStart) || read_exact(h, buffer.data(), n) != kIoOk) return false;
  uint8_t tail[4];
  for (int i = 0; i < 4; ++i) tail[i] = (uint8_t)~kMagicTailInverted[i];
  const uint32_t first = kMagicEarliest - kMagicScanStart;
  for (uint32_t i = first; i + kMagicSize <= n; ++i) {
    if (memcmp(&buffer[i], kMagicHead, 2) == 0 && memcmp(&buffer[i + 2], tail, 4) == 0) {
      package_offset = kMagicScanStart + i + kMagicSize;
      return true;
    }
  }
  return false;
}

bool read_body(FileHandle& h, ListedBlock& b) {
  // The uninstall mode block is read in place, never decoded.
  bool compressed = (b.flags & kBlockCompressed) && b.tag != kTagUninstallMode;
  if (!compressed) {
    b.content.resize(b.size);
    return b.size == 0 || read_exact(h, b.content.data(), b.size) == kIoOk;
  }
  uint8_t head[4];
  if (b.size < 5) {
    b.decode_result = kDecodeInvalid;
    return true;
  }
  if (read_exact(h, head, 4) != kIoOk) return false;
  uint32_t unpacked = get_u32(head);
  if (unpacked > kListMaxContent) {
    b.decode_result = kDecodeNoMemory;
    return true;
  }
  b.content.resize(unpacked);
  SetupState state;
  init_setup_state(state);
  b.decode_result = decode_to_memory(state, b.content.data(), h, unpacked, b.size - 4);
  if (b.decode_result != kDecodeOk) b.content.clear();
  return true;
}

}  // namespace

int read_package(const std::string& path, PackageListing& listing) {
  listing = PackageListing();
  OpenFile file(path);
  if (!is_valid(file.h)) return kListCannotOpen;
  listing.file_size = file_size(file.h);
  if (!find_magic(file.h, listing.package_offset)) return kListNoMagic;
  uint32_t at = listing.package_offset;
  for (;;) {
    uint8_t head[kBlockHeadSize];
    if (!seek_file(file.h, at) || read_exact(file.h, head, kBlockHeadSize) != kIoOk)
      return kListTruncated;
    ListedBlock b = ListedBlock();
    b.offset = at;
    b.tag = get_u16(head);
    b.flags = get_u16(head + 2);
    b.size = get_u32(head + 4);
    if (b.tag == kTagEnd) {
      listing.end_flags = b.flags;
      listing.data_size_offset = at + kBlockHeadSize;
      uint8_t size[4];
      if (read_exact(file.h, size, 4) != kIoOk) return kListTruncated;
      listing.data_held = get_u32(size);
      break;
    }
    uint64_t next = (uint64_t)at + kBlockHeadSize + b.size;
    if (next > listing.file_size) return kListTruncated;
    if (!read_body(file.h, b)) return kListTruncated;
    listing.blocks.push_back(b);
    at = (uint32_t)next;
  }
  for (int k = 1;; ++k) {
    ListedDisk d;
    d.path = disk_file_name(path, k);
    OpenFile disk(d.path);
    if (!is_valid(disk.h)) break;
    uint8_t size[4];
    d.file_size = file_size(disk.h);
    d.data_held = read_exact(disk.h, size, 4) == kIoOk ? get_u32(size) : 0;
    listing.disks.push_back(d);
  }
  return kListOk;
}

const char* tag_name(uint16_t tag) {
  switch (tag) {
    case kTagLayout: return "layout";
    case kTagPagePictures: return "page pictures";
    case kTagBackgroundPicture: return "background picture";
    case kTagBackgroundTitle: return "background title";
    case kTagFileList: return "file list";
    case kTagUninstallMode: return "uninstall mode";
    case kTagTitleStyle: return "title style";
    case kTagLanguage: return "language record";
    case kTagFilePrefix: return "file prefix";
    case kTagIniEntries: return "INI entries";
    case kTagRegistryEntries: return "registry entries";
    case kTagFileEdits: return "file edits";
    case kTagScreenSizes: return "screen sizes";
    case kTagUninstallKeys: return "uninstall keys";
    case kTagEnd: return "end";
    default: return "unknown";
  }
}

std::string text_at(const Bytes& content, uint32_t offset) {
  if (offset == 0 || offset >= content.size()) return std::string();
  const uint8_t* start = &content[offset];
  const void* nul = memchr(start, 0, content.size() - offset);
  if (!nul) return std::string();
  return std::string((const char*)start, (const char*)nul);
}

static std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
static std::string format(const char* fmt, ...) {
  char line[512];
  va_list args;
  va_start(args, fmt);
  vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  return line;
}

std::string describe_package(const std::string& path, const PackageListing& p) {
  std::string out = format("%s: %u bytes, package at %u\n", path.c_str(), p.file_size,
                           p.package_offset);
  int language = -1;
  for (const ListedBlock& b : p.blocks) {
    out += format("block %5u %-18s flags 0x%04X size %u", b.tag, tag_name(b.tag), b.flags, b.size);
    if (b.decode_result != 0) {
      out += format(", cannot be decoded (%d)\n", b.decode_result);
      continue;
    }
    if ((b.flags & kBlockCompressed) && b.tag != kTagUninstallMode && b.size >= 5)
      out += format(", compressed, content %u", (unsigned)b.content.size());
    if (b.size == 0) out += " (skipped)";
    if (b.tag == kTagLanguage && b.size != 0) {
      ++language;
      std::string version, product;
      if (b.content.size() >= 28) {
        version = ansi_to_utf8(text_at(b.content, get_u32(&b.content[kLangVersionName])));
        product = ansi_to_utf8(text_at(b.content, get_u32(&b.content[kLangProductName])));
      }
      out += format("\n      language %d: version \"%s\", product \"%s\"", language,
                    version.c_str(), product.c_str());
    } else if (b.tag == kTagScreenSizes && b.content.size() >= 4) {
      uint32_t n = get_u32(&b.content[0]);
      for (uint32_t i = 0; i < n && 4 + 8 * (uint64_t)i + 8 <= b.content.size(); ++i)
        out += format("%s%ux%u", i ? ", " : ": ", get_u32(&b.content[4 + 8 * i]),
                      get_u32(&b.content[8 + 8 * i]));
    } else if (b.tag == kTagBackgroundTitle) {
      std::string title(b.content.begin(), b.content.end());
      out += format(": \"%s\"", ansi_to_utf8(title.c_str()).c_str());
    } else if (b.tag == kTagUninstallMode && b.content.size() >= 4) {
      out += format(": forced page 0x%04X, language %u", get_u16(&b.content[0]),
                    get_u16(&b.content[2]));
    }
    out += "\n";
  }
  uint64_t total = p.data_held;
  for (const ListedDisk& d : p.disks) total += d.data_held;
  out += format("end block flags 0x%04X; data area %llu bytes, %u in this file\n", p.end_flags,
                (unsigned long long)total, p.data_held);
  for (const ListedDisk& d : p.disks)
    out += format("disk %s: %u data bytes (%u bytes)\n", d.path.c_str(), d.data_held, d.file_size);
  return out;
}
