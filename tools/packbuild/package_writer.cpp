#include "package_writer.h"

#include <bzlib.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "core/digest.h"
#include "core/package_reader.h"
#include "layout_writer.h"
#include "uninstaller_program.h"

// Fixed levels, so the same input always gives the same bytes.
const int kZlibLevel = 9;
const int kBzip2BlockSize = 9;

static bool compress_zlib(const Bytes& in, Bytes& out) {
  uLongf size = compressBound((uLong)in.size());
  out.resize(size);
  if (compress2(out.data(), &size, in.data(), (uLong)in.size(), kZlibLevel) != Z_OK) return false;
  out.resize(size);
  return true;
}

static bool compress_bzip2(const Bytes& in, Bytes& out) {
  // libbzip2's documented worst case: 1% larger plus 600 bytes.
  unsigned size = (unsigned)(in.size() + in.size() / 100 + 601);
  out.resize(size);
  if (BZ2_bzBuffToBuffCompress((char*)out.data(), &size, (char*)in.data(), (unsigned)in.size(),
                               kBzip2BlockSize, 0, 0) != BZ_OK)
    return false;
  out.resize(size);
  return true;
}

bool store_block(uint16_t tag, uint16_t flags, const Bytes& content, Storage storage,
                 StoredBlock& block, BuildError& error) {
  block.tag = tag;
  block.flags = flags;
  block.content_size = (uint32_t)content.size();
  // The installer refuses larger contents as damaged.
  if (content.size() > kMaxBlockContent) {
    error = {"block " + std::to_string(tag), std::to_string(content.size()) +
                 " bytes; the installer reads blocks of at most " +
                 std::to_string(kMaxBlockContent) + " bytes"};
    return false;
  }
  if (storage == kStorePlain || content.empty()) {
    block.body = content;
    return true;
  }
  Bytes stream;
  bool ok = storage == kStoreZlib ? compress_zlib(content, stream) : compress_bzip2(content, stream);
  if (!ok) {
    error = {"block " + std::to_string(tag), "compression failed"};
    return false;
  }
  block.flags |= kBlockCompressed;
  block.body.clear();
  append_u32(block.body, (uint32_t)content.size());
  block.body.push_back((uint8_t)storage);  // the method byte
  append_bytes(block.body, stream);
  return true;
}

//   0 i32 height   12 i32 orientation  20 u8 italic, underline, strike-out,
//   4 i32 width    16 i32 weight          charset, out precision, clip
//   8 i32 escapement                       precision, quality, pitch+family
//  28 char face[32]
Bytes encode_logfont(const LogFont& f) {
  Bytes b(kLogFontSize, 0);
  store_u32(b, 0, (uint32_t)f.height);
  store_u32(b, 4, (uint32_t)f.width);
  store_u32(b, 8, (uint32_t)f.escapement);
  store_u32(b, 12, (uint32_t)f.orientation);
  store_u32(b, 16, (uint32_t)f.weight);
  b[20] = f.italic;
  b[21] = f.underline;
  b[22] = f.strike_out;
  b[23] = f.charset;
  b[24] = f.out_precision;
  b[25] = f.clip_precision;
  b[26] = f.quality;
  b[27] = f.pitch_and_family;
  memcpy(&b[28], f.face.data(), f.face.size() < 31 ? f.face.size() : 31);
  return b;
}

// Appends an optional text and stores its offset (0 when absent).
static void put_text(Bytes& b, uint32_t offset_at, const Text& text) {
  if (!text) return;
  store_u32(b, offset_at, (uint32_t)b.size());
  append_text(b, *text);
}

// Header (146 bytes), the texts, then the string groups: u16 count and
// count NUL-terminated texts each.
Bytes encode_language_record(const LanguageSettings& lang) {
  Bytes b(kLangHeaderSize, 0);
  store_u16(b, kLangFlags, lang.flags);
  store_u32(b, kLangFlags2, lang.flags2);
  store_u32(b, kLangFolderRoot, lang.folder_root);
  memset(&b[kLangPageSequence], kSequenceEnd, kPageSequenceSize);
  if (!lang.pages.empty()) memcpy(&b[kLangPageSequence], lang.pages.data(), lang.pages.size());
  put_text(b, kLangProductName, lang.product_name);
  put_text(b, kLangVersionName, lang.version_name);
  put_text(b, kLangDefaultFolder, lang.default_folder);
  put_text(b, kLangFolderKey, lang.folder_key);
  put_text(b, kLangFolderValue, lang.folder_value);
  put_text(b, kLangFolderIniFile, lang.ini_file);
  put_text(b, kLangFolderIniSection, lang.ini_section);
  put_text(b, kLangFolderIniKey, lang.ini_key);
  for (int g = 0; g < kStringGroupCount; ++g) {
    if (!lang.group_present[g]) continue;
    store_u32(b, kLangStringGroups + 4 * g, (uint32_t)b.size());
    append_u16(b, (uint16_t)lang.groups[g].size());
    for (const std::string& s : lang.groups[g]) append_text(b, s);
  }
  return b;
}

Bytes encode_title_style(const TitleStyle& s) {
  Bytes b;
  append_u32(b, s.shadow_colour);
  append_u32(b, s.text_colour);
  append_u32(b, s.alignment);
  append_bytes(b, encode_logfont(s.font));
  return b;
}

Bytes encode_screen_sizes(const std::vector<Background>& backgrounds) {
  Bytes b;
  append_u32(b, (uint32_t)backgrounds.size());
  for (const Background& bg : backgrounds) {
    append_u32(b, bg.width);
    append_u32(b, bg.height);
  }
  return b;
}

bool build_blocks(const Manifest& m, std::vector<StoredBlock>& blocks, BuildError& error) {
  blocks.clear();
  auto add = [&](uint16_t tag, uint16_t flags, const Bytes& content, Storage storage) {
    blocks.emplace_back();
    return store_block(tag, flags, content, storage, blocks.back(), error);
  };
  if (m.layout.present && !add(kTagLayout, 0, encode_layout(m.layout), m.layout.storage))
    return false;
  if (!m.layout.design.pictures.empty() &&
      !add(kTagPagePictures, 0, encode_page_pictures(m.layout.design.pictures), m.layout.storage))
    return false;
  if (!m.backgrounds.empty()) {
    // The table comes first: the installer keeps no picture read before it.
    if (!add(kTagScreenSizes, 0, encode_screen_sizes(m.backgrounds), m.storage)) return false;
    for (const Background& bg : m.backgrounds)
      if (!add(kTagBackgroundPicture, 0, bg.picture, bg.storage)) return false;
  }
  if (m.background_title) {
    Bytes text;
    append_text(text, *m.background_title);
    if (!add(kTagBackgroundTitle, 0, text, m.background_title_storage)) return false;
  }
  if (m.title_style.present &&
      !add(kTagTitleStyle, 0, encode_title_style(m.title_style), m.title_style.storage))
    return false;
  if (m.has_file_prefix && !add(kTagFilePrefix, 0, m.file_prefix, m.file_prefix_storage))
    return false;
  if (m.has_uninstall_mode) {
    // Read in place, four bytes, without the body reader: always plain.
    Bytes mode;
    append_u16(mode, m.forced_page);
    append_u16(mode, m.uninstall_language);
    if (!add(kTagUninstallMode, 0, mode, kStorePlain)) return false;
  }
  for (const RawBlock& raw : m.blocks)
    if (!add(raw.tag, raw.flags, raw.content, raw.storage)) return false;
  for (const LanguageSettings& lang : m.languages) {
    if (!add(kTagLanguage, 0, encode_language_record(lang), lang.storage)) return false;
    for (const RawBlock& raw : lang.blocks)
      if (!add(raw.tag, raw.flags, raw.content, raw.storage)) return false;
    const std::pair<uint16_t, Bytes> lists[] = {
        {kTagIniEntries, encode_ini_list(lang.actions.ini)},
        {kTagRegistryEntries, encode_registry_list(lang.actions.registry)},
        {kTagFileEdits, encode_file_edit_list(lang.actions.edits)}};
    for (const auto& list : lists)
      if (!list.second.empty() && !add(list.first, 0, list.second, lang.storage)) return false;
  }
  Bytes digests;
  return encode_digests(m.data_files, digests, error) &&
         add(kTagDigests, 0, digests, kStorePlain);
}

bool encode_digests(const std::vector<DataFile>& data_files, Bytes& content, BuildError& error) {
  content.assign(kDigestEntries, 0);
  store_u32(content, kDigestCount, (uint32_t)data_files.size());
  for (const DataFile& f : data_files) {
    uint8_t digest[kDigestSize];
    if (!digest_bytes(f.stream.data(), f.stream.size(), digest)) {
      error = {std::to_string(f.number) + ".bin", "SHA-256 failed"};
      return false;
    }
    append_u32(content, f.number);
    content.insert(content.end(), digest, digest + kDigestSize);
  }
  return true;
}

bool seal_package(Bytes& installer, size_t magic_at, BuildError& error) {
  size_t head = magic_at + kMagicSize, digest_at = 0;
  while (head + kBlockHeadSize <= installer.size()) {
    uint16_t tag = get_u16(&installer[head]);
    if (tag == kTagEnd) break;
    if (tag == kTagDigests) digest_at = head + kBlockHeadSize;
    head += kBlockHeadSize + get_u32(&installer[head + kHeadBodySize]);
  }
  if (!digest_at) return true;
  DigestContext context = {};
  uint8_t digest[kDigestSize];
  const uint8_t* region = installer.data();
  size_t after = digest_at + kDigestSize;
  bool ok = digest_begin(context) &&
            digest_add(context, region + magic_at, (uint32_t)(digest_at - magic_at)) &&
            digest_add(context, region + after, (uint32_t)(installer.size() - after));
  if (!digest_end(context, digest) || !ok) {
    error = {"package", "SHA-256 failed"};
    return false;
  }
  memcpy(&installer[digest_at], digest, kDigestSize);
  return true;
}

static Bytes package_magic() {
  Bytes magic(kMagicHead, kMagicHead + 2);
  for (uint8_t b : kMagicTailInverted) magic.push_back((uint8_t)~b);
  return magic;
}

Bytes package_bytes(const std::vector<StoredBlock>& blocks, uint16_t end_flags) {
  Bytes p = package_magic();
  for (const StoredBlock& b : blocks) {
    append_u16(p, b.tag);
    append_u16(p, b.flags);
    append_u32(p, (uint32_t)b.body.size());
    append_bytes(p, b.body);
  }
  bool digested = false;
  for (const StoredBlock& b : blocks) digested |= b.tag == kTagDigests;
  append_u16(p, kTagEnd);
  append_u16(p, end_flags | (digested ? kBlockDigested : 0));
  append_u32(p, 0);
  return p;
}

namespace {

// Where the package magic goes after `stub`: the stub must leave it room
// within the bytes the installer scans, and must not hold a magic itself.
bool place_magic(const Bytes& stub, uint64_t& magic_at, BuildError& error) {
  const uint64_t kScanEnd = (uint64_t)kMagicScanStart + kMagicScanBytes;  // 200,000
  magic_at = stub.size() > kMagicEarliest ? stub.size() : kMagicEarliest;
  if (magic_at + kMagicSize > kScanEnd) {
    error = {"stub", "too large: " + std::to_string(stub.size()) +
                         " bytes; the package magic must end within the first " +
                         std::to_string(kScanEnd) + " bytes"};
    return false;
  }
  // The installer takes the first magic it finds; one inside the stub would
  // hide the package.
  Bytes magic = package_magic();
  for (size_t i = kMagicEarliest; i + kMagicSize <= stub.size() && i + kMagicSize <= kScanEnd; ++i) {
    if (memcmp(&stub[i], magic.data(), kMagicSize) == 0) {
      error = {"stub", "holds the package magic at offset " + std::to_string(i)};
      return false;
    }
  }
  return true;
}

// Where the disk holding data from `start` ends: after `room` bytes or the
// data's end, earlier rather than part a patch base from its patch.
uint64_t disk_end(uint64_t start, uint64_t room, uint64_t data_size,
                  const std::vector<DataSpan>& unbroken) {
  uint64_t end = data_size - start > room ? start + room : data_size;
  for (bool moved = true; moved && end < data_size;) {
    moved = false;
    for (const DataSpan& s : unbroken) {
      if (s.from < end && end < s.to) {
        end = s.from;
        moved = true;
      }
    }
  }
  return end;
}

// The data area cut into disks, [start, end) each; the installer file is
// disk 0 and holds `head` bytes before its data.
bool cut_disks(uint64_t head, uint64_t data_size, uint32_t disk_size,
               const std::vector<DataSpan>& unbroken,
               std::vector<std::pair<uint64_t, uint64_t>>& cuts, BuildError& error) {
  if (disk_size != 0 && head > disk_size) {
    error = {"data.disk_size", std::to_string(disk_size) + " bytes cannot hold the installer's " +
                                   std::to_string(head) + " bytes before its data"};
    return false;
  }
  for (uint64_t start = 0; start < data_size || cuts.empty();) {
    uint64_t end = data_size;
    if (disk_size != 0) {
      end = disk_end(start, cuts.empty() ? disk_size - head : disk_size - 4, data_size, unbroken);
      if (end <= start && !cuts.empty()) {
        error = {"data.disk_size", std::to_string(disk_size) +
                                       " bytes cannot hold a patch base and the data up to its "
                                       "patch on one disk"};
        return false;
      }
    }
    cuts.push_back({start, end});
    start = end;
  }
  return true;
}

}  // namespace

bool lay_out_installer(const Bytes& stub, const Bytes& package, const Bytes& data,
                       uint32_t disk_size, const std::vector<DataSpan>& unbroken,
                       InstallerFiles& files, BuildError& error) {
  uint64_t magic_at;
  if (!place_magic(stub, magic_at, error)) return false;
  files.installer = stub;
  files.installer.resize(magic_at, 0);
  append_bytes(files.installer, package);
  uint64_t head = files.installer.size() + 4;
  if (head + data.size() > 0xFFFFFFFFu) {
    error = {"data", "the installer would be larger than 4 GiB"};
    return false;
  }
  std::vector<std::pair<uint64_t, uint64_t>> cuts;
  if (!cut_disks(head, data.size(), disk_size, unbroken, cuts, error)) return false;
  append_u32(files.installer, (uint32_t)cuts[0].second);
  if (!seal_package(files.installer, magic_at, error)) return false;
  files.installer.insert(files.installer.end(), data.begin(), data.begin() + cuts[0].second);
  files.disks.clear();
  for (size_t k = 1; k < cuts.size(); ++k) {
    Bytes disk;
    append_u32(disk, (uint32_t)(cuts[k].second - cuts[k].first));
    disk.insert(disk.end(), data.begin() + cuts[k].first, data.begin() + cuts[k].second);
    files.disks.push_back(disk);
  }
  return true;
}

std::string disk_file_name(const std::string& installer_path, int disk) {
  char ext[16];
  snprintf(ext, sizeof ext, ".D%02d", disk);
  size_t name = installer_path.find_last_of("/\\");
  name = name == std::string::npos ? 0 : name + 1;
  size_t dot = installer_path.rfind('.');
  if (dot == std::string::npos || dot < name) return installer_path + ext;
  return installer_path.substr(0, dot) + ext;
}

namespace {

// Temporary files that are removed unless kept.
struct TempFiles {
  std::vector<std::string> paths;
  bool keep = false;
  ~TempFiles() {
    if (!keep)
      for (const std::string& p : paths) remove(p.c_str());
  }
};

bool write_all(const std::string& path, const Bytes& data) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = data.empty() || fwrite(data.data(), 1, data.size(), f) == data.size();
  return fclose(f) == 0 && ok;
}

bool replace_file(const std::string& from, const std::string& to) {
#ifdef _WIN32
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return rename(from.c_str(), to.c_str()) == 0;
#endif
}

bool exists(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f) fclose(f);
  return f != nullptr;
}

}  // namespace

bool write_installer_files(const InstallerFiles& files, const std::string& output,
                           BuildError& error, std::vector<WrittenFile>* written) {
  std::vector<std::string> finals;
  std::vector<const Bytes*> contents;
  std::vector<WrittenKind> kinds;
  size_t slash = output.find_last_of("/\\");
  std::string folder = slash == std::string::npos ? "" : output.substr(0, slash + 1);
  for (const DataFile& f : files.data_files) {
    finals.push_back(folder + std::to_string(f.number) + ".bin");
    contents.push_back(&f.stream);
    kinds.push_back(kWrittenDataFile);
  }
  for (size_t k = 0; k < files.disks.size(); ++k) {
    finals.push_back(disk_file_name(output, (int)k + 1));
    contents.push_back(&files.disks[k]);
    kinds.push_back(kWrittenDisk);
  }
  finals.push_back(output);
  contents.push_back(&files.installer);
  kinds.push_back(kWrittenInstaller);
  TempFiles temps;
  for (size_t i = 0; i < finals.size(); ++i) {
    std::string temp = finals[i] + ".partial";
    temps.paths.push_back(temp);
    const Bytes& data = *contents[i];
    if (!write_all(temp, data)) {
      error = {finals[i], std::string("cannot write: ") + strerror(errno), true};
      return false;
    }
  }
  // Data and disk files first: the installer file appears last, complete.
  for (size_t i = 0; i < finals.size(); ++i) {
    if (!replace_file(temps.paths[i], finals[i])) {
      error = {finals[i], "cannot replace", true};
      return false;
    }
  }
  if (written) {
    written->clear();
    for (size_t i = 0; i < finals.size(); ++i)
      written->push_back({finals[i], contents[i]->size(), kinds[i]});
  }
  temps.keep = true;
  for (int k = (int)files.disks.size() + 1;; ++k) {
    std::string stale = disk_file_name(output, k);
    if (!exists(stale)) break;
    remove(stale.c_str());
  }
  return true;
}

bool build_installer(Manifest& m, const std::string& stub_path,
                     const std::string& uninstaller_path, const std::string& output,
                     BuildError& error, std::vector<WrittenFile>* written) {
  Bytes stub;
  if (!read_whole_file(stub_path, stub)) {
    error = {stub_path, std::string("cannot read the stub: ") + strerror(errno), true};
    return false;
  }
  if (!add_own_uninstaller(m, stub, stub_path, uninstaller_path, error)) return false;
  std::vector<StoredBlock> blocks;
  InstallerFiles files;
  files.data_files = m.data_files;
  uint16_t end_flags = m.for_current_user ? kBlockForCurrentUser : 0;
  return build_blocks(m, blocks, error) &&
         lay_out_installer(stub, package_bytes(blocks, end_flags), m.data, m.disk_size,
                           m.unbroken_spans, files, error) &&
         write_installer_files(files, output, error, written);
}
