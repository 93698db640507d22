/*
 * Reads an installer file back and turns it into the text of the listing. read_package opens the
 * file and takes the program kind from its first bytes. It finds the package with the installer's
 * locate_package, then walks block heads from package_offset to the end block, decoding each body
 * with the installer's block reader. It then reads the disk files and parses each file list's
 * records, probing each record's stream for its method byte. describe_package walks the filled
 * PackageListing, writing one line per block plus content details, a data-area total and the
 * install scope. A language counter carried across blocks ties each file list to the language
 * record before it.
 */
#include "package_listing.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "ansi_text.h"
#include "core/digest.h"
#include "core/file_io.h"
#include "core/file_record.h"
#include "core/memory.h"
#include "core/package_format.h"
#include "core/package_reader.h"
#include "core/setup_state.h"
#include "layout_listing.h"
#include "manifest.h"
#include "manifest_fields.h"
#include "package_writer.h"
#include "uninstall_key_list.h"

namespace {

// Closes the handle when it goes out of scope, so every early return below releases the file.
struct OpenFile {
  FileHandle h;
  explicit OpenFile(const std::string& path) : h(open_for_reading(path.c_str())) {}
  ~OpenFile() { close_file(h); }
};

// The installer's block reader; the uninstall mode block is read in place,
// as the installer does, never decoded.
int read_body(SetupState& state, FileHandle h, ListedBlock& b) {
  // Read raw even when its flags say compressed; a size of 0 reads nothing and succeeds.
  if (b.tag == kTagUninstallMode) {
    b.content.resize(b.size);
    return b.size == 0 || read_exact(h, b.content.data(), b.size) == kIoOk ? 0 : kBlockReadFailed;
  }
  BlockHead head = {b.tag, b.flags, b.size};
  uint8_t* content;
  uint32_t size;
  // On success the decoded buffer comes from read_block_body, is copied here and is released with
  // mem_free; on failure `content` stays empty.
  int result = read_block_body(state, h, head, &content, &size);
  if (result == 0) {
    b.content.assign(content, content + size);
    mem_free(content);
  }
  return result;
}

// The records of a file list block; false when they are not sound.
bool read_file_records(const Bytes& c, std::vector<ListedFile>& files) {
  // Layout: a u32 record count, then records, each led by a u32 length that counts from the
  // record's own start. Records parsed before a bad one stay in `files`, and false marks the block
  // as cut.
  if (c.size() < 4) return false;
  uint64_t at = 4;
  for (uint32_t i = 0, count = get_u32(&c[0]); i < count; ++i) {
    if (at + 4 > c.size()) return false;
    uint32_t length = get_u32(&c[at]);
    // Written as length > size - at so it cannot wrap; at + 4 <= size was checked just above.
    if (length > c.size() - at || !file_record_is_sound(&c[at], length)) return false;
    const uint8_t* r = &c[at];
    ListedFile f;
    f.path = file_record_string(r, kStrPackagePath);
    f.state = record_state(r);
    f.flags = record_u32(r, kRecFlags);
    f.type = record_u32(r, kRecType);
    // The target folder string is read only for the named-folder destination type.
    if (f.type == kDestNamedFolder) f.target_folder = file_record_string(r, kStrTargetFolder);
    f.size = record_u32(r, kRecSize);
    f.data_offset = record_u32(r, kRecDataOffset);
    f.stored_size = record_u32(r, kRecStoredSize);
    f.base_index = record_u32(r, kRecBaseIndex);
    f.base_list = get_u16(r + kRecBaseList);
    // Filled in later by stream_method, once the disk files are known.
    f.method = -1;
    files.push_back(f);
    at += length;
  }
  return true;
}

int byte_at(const std::string& path, uint64_t position) {
  OpenFile file(path);
  uint8_t b;
  // Positions past 32 bits are refused because seek_file takes a uint32_t. Any failure gives -1;
  // otherwise the byte is returned as 0 to 255.
  if (!is_valid(file.h) || position > 0xFFFFFFFFu || !seek_file(file.h, (uint32_t)position) ||
      read_exact(file.h, &b, 1) != kIoOk)
    return -1;
  return b;
}

// The method byte of a record's stream: in the data area, which runs on
// from the installer file through its disk files, or first in its data file
// beside the installer.
int stream_method(const std::string& path, const PackageListing& p, const ListedFile& f) {
  // Patches, folders, external and source-relative files have no stream of their own in the data
  // area.
  if (f.state & kStatePatch || f.flags & (kFileFolder | kFileExternal | kFileSourceRelative))
    return -1;
  if (f.flags & kFileDownload) {
    size_t slash = path.find_last_of("/\\");
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    // Example: data_offset 7 with path "out/setup.exe" probes "out/7.bin"; a path without a slash
    // uses the bare name "7.bin".
    return byte_at(folder + std::to_string(f.data_offset) + ".bin", 0);
  }
  uint64_t offset = f.data_offset;
  // This file's part of the data area starts right after the u32 at data_size_offset.
  if (offset < p.data_held) return byte_at(path, p.data_size_offset + 4ull + offset);
  offset -= p.data_held;
  for (const ListedDisk& d : p.disks) {
    // Example: 1000 bytes held here and 500 on the first disk. Offset 1200 becomes 200 and is read
    // at byte 204 of the first disk, past its 4-byte head.
    if (offset < d.data_held) return byte_at(d.path, 4 + offset);
    offset -= d.data_held;
  }
  // An offset past every disk's data gives -1.
  return -1;
}

// The disk files beside the installer, ".D01" on, as far as they go.
void read_disks(const std::string& path, PackageListing& listing) {
  // Stops at the first number whose file cannot be opened, so a gap ends the list.
  for (int k = 1;; ++k) {
    ListedDisk d;
    d.path = disk_file_name(path, k);
    OpenFile disk(d.path);
    if (!is_valid(disk.h)) break;
    uint8_t size[4];
    d.file_size = file_size(disk.h);
    // A disk shorter than 4 bytes is still listed, holding 0 data bytes.
    d.data_held = read_exact(disk.h, size, 4) == kIoOk ? get_u32(size) : 0;
    listing.disks.push_back(d);
  }
}

}  // namespace

int program_kind(const uint8_t* head, size_t size) {
  // At least 0x40 bytes keep the u32 at 0x3C readable and keep size - 26 from wrapping.
  if (size < 0x40 || head[0] != 'M' || head[1] != 'Z') return kProgramUnknown;
  uint32_t pe = get_u32(head + 0x3C);
  // pe <= size - 26 keeps the signature, the machine u16 at pe+4 and the magic u16 at pe+24 inside
  // `head`.
  if (pe > size - 26 || memcmp(head + pe, "PE\0\0", 4) != 0) return kProgramUnknown;
  uint16_t machine = get_u16(head + pe + 4), magic = get_u16(head + pe + 24);
  // Machine and magic must agree; a mixed pair counts as unknown.
  if (machine == 0x014C && magic == 0x10B) return kProgramX86;
  if (machine == 0x8664 && magic == 0x20B) return kProgramX64;
  return kProgramUnknown;
}

int read_package(const std::string& path, PackageListing& listing) {
  // Value-initialised, so program_kind starts as kProgramUnknown and the counts start at 0.
  listing = PackageListing();
  OpenFile file(path);
  if (!is_valid(file.h)) return kListCannotOpen;
  listing.file_size = file_size(file.h);
  uint8_t head[1024];
  // A file shorter than 1024 bytes is read whole; a failed read leaves the kind unknown.
  uint32_t head_size = listing.file_size < sizeof head ? listing.file_size : sizeof head;
  if (read_exact(file.h, head, head_size) == kIoOk)
    listing.program_kind = program_kind(head, head_size);
  SetupState state;
  init_setup_state(state);
  bool found = locate_package(state, file.h);
  // The locator's buffer is released whether or not the magic was found.
  mem_free(state.locator_buffer);
  if (!found) return kListNoMagic;
  listing.package_offset = state.package_offset;
  uint32_t at = listing.package_offset;
  for (;;) {
    // This head shadows the 1024-byte one above.
    uint8_t head[kBlockHeadSize];
    if (!seek_file(file.h, at) || read_exact(file.h, head, kBlockHeadSize) != kIoOk)
      return kListTruncated;
    ListedBlock b = ListedBlock();
    b.offset = at;
    b.tag = get_u16(head);
    b.flags = get_u16(head + kHeadFlags);
    b.size = get_u32(head + kHeadBodySize);
    if (b.tag == kTagEnd) {
      listing.end_flags = b.flags;
      // The u32 right after the end block's head is how many data-area bytes this file holds. Its
      // offset is kept for stream_method and the digest check.
      listing.data_size_offset = at + kBlockHeadSize;
      uint8_t size[4];
      if (read_exact(file.h, size, 4) != kIoOk) return kListTruncated;
      listing.data_held = get_u32(size);
      break;
    }
    // Computed in 64 bits so a huge size cannot wrap. Once it is within file_size, the cast at the
    // bottom of the loop is exact.
    uint64_t next = (uint64_t)at + kBlockHeadSize + b.size;
    if (next > listing.file_size) return kListTruncated;
    // Size-0 blocks are skipped by the installer, unread.
    if (b.size != 0) b.read_result = read_body(state, file.h, b);
    // Only this result stops the walk; other nonzero results stay in the listing and are shown as
    // unreadable.
    if (b.read_result == kBlockReadFailed) return kListTruncated;
    listing.blocks.push_back(b);
    at = (uint32_t)next;
  }
  // The disks must be known before stream_method can follow an offset past this file.
  read_disks(path, listing);
  for (ListedBlock& b : listing.blocks) {
    // Empty and unreadable file lists get no records.
    if (b.tag != kTagFileList || b.size == 0 || b.read_result != 0) continue;
    b.files_cut = !read_file_records(b.content, b.files);
    for (ListedFile& f : b.files) f.method = stream_method(path, listing, f);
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
    case kTagDigests: return "digests";
    case kTagEnd: return "end";
    default: return "unknown";
  }
}

std::string text_at(const Bytes& content, uint32_t offset) {
  // Offset 0 means absent, and the text must end with a NUL inside the content, else the result is
  // empty. Example: content "\0ab\0" at offset 1 gives "ab".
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
  // Lines longer than 511 characters are cut; vsnprintf still ends the buffer with a NUL.
  vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  return line;
}

// Block 5189: blocks of the uninstall data's format, of which the key list
// (4663) is listed, one key a line.
static std::string describe_uninstall_keys(const Bytes& c) {
  std::string out;
  // Walks the nested blocks: a u16 tag at 0, a u32 size at 4 and the body after kBlockHeadSize
  // bytes. Blocks with other tags are skipped by their size.
  for (uint64_t at = 0; at + kBlockHeadSize <= c.size();) {
    uint16_t tag = get_u16(&c[at]);
    uint64_t size = get_u32(&c[at + 4]), body = at + kBlockHeadSize;
    // A body running past the content keeps the text so far and adds a note.
    if (size > c.size() - body) return out + "\n      uninstall key block cut short";
    at = body + size;
    if (tag != kTagUninstallKeyList) continue;
    // Key list body: a u32 count, then per key a u32 root, a u16 length and that many ANSI bytes.
    uint32_t count = size >= 4 ? get_u32(&c[body]) : 0;
    out += format(": %u %s", count, count == 1 ? "key" : "keys");
    uint64_t k = body + 4;
    for (uint32_t i = 0; i < count; ++i) {
      // Each key, head and name together, must end within its own block (`at`), not merely within
      // the content.
      if (k + 6 > at || k + 6 + get_u16(&c[k + 4]) > at) return out + "\n      key list cut short";
      uint32_t root = get_u32(&c[k]);
      std::string key((const char*)c.data() + k + 6, get_u16(&c[k + 4]));
      const char* name = root_key_name(root);
      // Uses root_key_name's name, or the raw root as 0x%08X when it has none.
      out += "\n      " + (name ? std::string(name) : format("0x%08X", root)) + "\\" +
             ansi_to_utf8(key);
      k += 6 + key.size();
    }
  }
  return out;
}

// Block 21320: how many data files it gives digests for, and whether the
// package region still has its digest.
static std::string describe_digests(const std::string& path, const PackageListing& p,
                                    const ListedBlock& b) {
  const Bytes& c = b.content;
  // The content must be the kDigestEntries-byte fixed part plus exactly count entries of
  // kDigestEntrySize. The product is taken in 64 bits, and a content that is too short or too long
  // is reported.
  if (c.size() < kDigestEntries || c.size() - kDigestEntries !=
                                       (uint64_t)get_u32(&c[kDigestCount]) * kDigestEntrySize)
    return ": entries cut short";
  OpenFile file(path);
  // Checked only for an uncompressed block whose file opens; otherwise it reports "does NOT
  // match". The region runs from the package magic through the data-size u32, and the digest
  // block's body offset is passed as well.
  bool matches = !(b.flags & kBlockCompressed) && is_valid(file.h) &&
                 file_has_digest(file.h, p.package_offset - kMagicSize, p.data_size_offset + 4,
                                 b.offset + kBlockHeadSize, &c[kDigestRegion]);
  uint32_t count = get_u32(&c[kDigestCount]);
  return format(": %u data %s; the package region %s its digest", count,
                count == 1 ? "file" : "files", matches ? "matches" : "does NOT match");
}

// One line per record: where it goes, its size, how it is stored, its flags.
static std::string describe_files(const ListedBlock& b, int language) {
  std::string out;
  for (size_t i = 0; i < b.files.size(); ++i) {
    const ListedFile& f = b.files[i];
    std::string where = ansi_to_utf8(f.path);
    if (f.type == kDestNamedFolder)
      where += " (in \"" + ansi_to_utf8(f.target_folder) + "\")";
    else if (f.type < kDestTypeCount && f.type != kDestInstallDir)
      where += std::string(" (") + kDestinationNames[f.type].name + ")";
    else if (f.type != kDestInstallDir)
      where += format(" (type %u)", f.type);
    // The stream's method byte; "stream" when it could not be read.
    std::string method = f.method == kStoreZlib    ? "zlib"
                         : f.method == kStoreBzip2 ? "bzip2"
                         : f.method < 0            ? "stream"
                                                   : format("method %d", f.method);
    std::string storage;
    if (f.flags & kFileFolder) storage = "folder";
    else if (f.flags & kFileExternal) storage = "external";
    else if (f.flags & kFileSourceRelative) storage = "beside the installer";
    else if (f.state & kStatePatch)
      storage = (f.base_list == language ? format("patch of file %u", f.base_index)
                                         : format("patch of language %u file %u", f.base_list,
                                                  f.base_index)) +
                format(", %u stored", f.stored_size);
    else if (f.flags & kFileDownload)
      storage = format("%s, %u stored in %u.bin", method.c_str(), f.stored_size, f.data_offset);
    else storage = format("%s, %u stored", method.c_str(), f.stored_size);
    std::string flags;
    // Folders, external, source-relative and downloaded files say so above.
    const uint32_t kShownAsStorage =
        kFileFolder | kFileExternal | kFileSourceRelative | kFileDownload;
    for (const NamedValue& n : kFileFlagNames)
      if ((f.flags & n.value) && !(n.value & kShownAsStorage)) flags += std::string(", ") + n.name;
    if (f.state & kStateUninstaller) flags += ", uninstaller";
    out += "\n      file " + std::to_string(i) + " " + where + format(": %u bytes, ", f.size) +
           storage;
    // `flags` begins with ", ", so ", uninstaller" is shown as "; uninstaller".
    if (!flags.empty()) out += ";" + flags.substr(1);
  }
  if (b.files_cut) out += "\n      file records cut short";
  return out;
}

// What a block holds, after its head's line; `language` counts the
// language records so far.
static std::string describe_content(const std::string& path, const PackageListing& p,
                                    const ListedBlock& b, int& language) {
  std::string out;
  // Counts only non-empty language records, so the file lists that follow get the right index.
  if (b.tag == kTagLanguage && b.size != 0) {
    ++language;
    std::string version, product;
    // The 28-byte minimum guards the reads of the two u32 offsets; text_at bounds the strings
    // themselves.
    if (b.content.size() >= 28) {
      version = ansi_to_utf8(text_at(b.content, get_u32(&b.content[kLangVersionName])));
      product = ansi_to_utf8(text_at(b.content, get_u32(&b.content[kLangProductName])));
    }
    out += format("\n      language %d: version \"%s\", product \"%s\"", language,
                  version.c_str(), product.c_str());
  } else if (b.tag == kTagLayout && b.size != 0) {
    out += describe_layout(b.content);
  } else if (b.tag == kTagPagePictures && b.size != 0) {
    out += describe_page_pictures(b.content);
  } else if (b.tag == kTagScreenSizes && b.content.size() >= 4) {
    uint32_t n = get_u32(&b.content[0]);
    // A u32 count, then width and height u32 pairs. The loop also stops at the content's end if
    // the count claims more.
    for (uint32_t i = 0; i < n && 4 + 8 * (uint64_t)i + 8 <= b.content.size(); ++i)
      out += format("%s%ux%u", i ? ", " : ": ", get_u32(&b.content[4 + 8 * i]),
                    get_u32(&b.content[8 + 8 * i]));
  } else if (b.tag == kTagBackgroundTitle) {
    // The whole content becomes the title, and c_str cuts it at its first NUL.
    std::string title(b.content.begin(), b.content.end());
    out += format(": \"%s\"", ansi_to_utf8(title.c_str()).c_str());
  } else if (b.tag == kTagFileList && b.size != 0) {
    out += describe_files(b, language);
  } else if (b.tag == kTagUninstallKeys && b.size != 0) {
    out += describe_uninstall_keys(b.content);
  } else if (b.tag == kTagDigests && b.size != 0) {
    out += describe_digests(path, p, b);
  } else if (b.tag == kTagUninstallMode && b.content.size() >= 4) {
    // A u16 forced page, then a u16 language.
    out += format(": forced page 0x%04X, language %u", get_u16(&b.content[0]),
                  get_u16(&b.content[2]));
  }
  return out;
}

std::string describe_package(const std::string& path, const PackageListing& p) {
  // Indexed by program_kind, which program_kind keeps within 0 to 2.
  static const char* const kKinds[] = {"an unknown program",
                                       "the 32-bit installer (PE32, i386)",
                                       "the 64-bit installer (PE32+, x86-64)"};
  std::string out = format("%s: %u bytes, package at %u, on %s\n", path.c_str(), p.file_size,
                           p.package_offset, kKinds[p.program_kind]);
  // Starts at -1, so the first language record becomes language 0.
  int language = -1;
  for (const ListedBlock& b : p.blocks) {
    out += format("block %5u %-18s flags 0x%04X size %u", b.tag, tag_name(b.tag), b.flags, b.size);
    // An unreadable block gets the reason and no content line.
    if (b.read_result != 0) {
      out += format(", cannot be read (%s)\n",
                    b.read_result == kBlockNoMemory ? "too large" : "bad stream");
      continue;
    }
    // The uninstall mode block is read raw, so its content size says nothing about compression.
    if ((b.flags & kBlockCompressed) && b.tag != kTagUninstallMode && b.size >= 5)
      out += format(", compressed, content %u", (unsigned)b.content.size());
    if (b.size == 0) out += " (skipped)";
    out += describe_content(path, p, b, language) + "\n";
  }
  // Summed in 64 bits because the installer and each disk can each hold up to 2^32-1 bytes.
  uint64_t total = p.data_held;
  for (const ListedDisk& d : p.disks) total += d.data_held;
  out += format("end block flags 0x%04X; data area %llu bytes, %u in this file\n", p.end_flags,
                (unsigned long long)total, p.data_held);
  // The end block's kBlockForCurrentUser flag chooses which install scope line is written.
  out += (p.end_flags & kBlockForCurrentUser)
             ? "installs for the current user (runs with the rights it is started with)\n"
             : "installs for the machine (asks for administrator rights)\n";
  for (const ListedDisk& d : p.disks)
    out += format("disk %s: %u data bytes (%u bytes)\n", d.path.c_str(), d.data_held, d.file_size);
  return out;
}
