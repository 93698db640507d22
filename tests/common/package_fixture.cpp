/*
 * Builds installer files in memory for tests. build_installer pads the executable image, then
 * writes a marker, each block as tag, flags, size and body, and an optional end block followed by
 * the data area. The other helpers produce block contents, such as language records, layout
 * blocks, file records and file lists, in little-endian form, with text offsets counted from the
 * start of each record. store_file appends compressed content to a data area and fills in the
 * record fields that point at it. The override fields let a test write sizes that disagree with
 * the bytes actually written.
 */
#include "package_fixture.h"

#include <bzlib.h>
#include <string.h>
#include <zlib.h>

#include "core/package_format.h"

// Values are written least significant byte first.
static void put_u16(Bytes& b, uint16_t v) {
  b.push_back((uint8_t)v);
  b.push_back((uint8_t)(v >> 8));
}
// This overwrites bytes already present, so b must hold at least at + 4 bytes.
static void set_u32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(v >> (8 * i));
}

// The body is the content size as a u32, then the storage byte, then the compressed stream.
Bytes compressed_body(const Bytes& content, Storage storage) {
  Bytes body;
  put_u32(body, (uint32_t)content.size());
  body.push_back((uint8_t)storage);
  // The output buffer is the content size plus a fiftieth plus 700 bytes, then trimmed to what the
  // compressor wrote. For example, 1000 bytes gives a 1720-byte buffer.
  Bytes stream(content.size() + content.size() / 50 + 700);
  if (storage == kZlib) {
    uLongf n = (uLongf)stream.size();
    compress2(stream.data(), &n, content.data(), (uLong)content.size(), 9);
    stream.resize(n);
  } else {
    unsigned n = (unsigned)stream.size();
    BZ2_bzBuffToBuffCompress((char*)stream.data(), &n, (char*)content.data(),
                             (unsigned)content.size(), 9, 0, 0);
    stream.resize(n);
  }
  body.insert(body.end(), stream.begin(), stream.end());
  return body;
}

Bytes build_installer(const TestPackage& p) {
  Bytes file = p.image;
  // A shorter image is padded with zeros so the marker starts exactly at magic_at. A longer image
  // is kept whole, and the marker follows it.
  if (file.size() < p.magic_at) file.resize(p.magic_at, 0);
  const uint8_t magic[6] = {0x77, 0x77, 0x67, 0x54, 0x29, 0x48};
  file.insert(file.end(), magic, magic + 6);
  for (const TestBlock& b : p.blocks) {
    Bytes body = b.storage == kPlain ? b.content : compressed_body(b.content, b.storage);
    // The compressed flag is set for any storage other than plain, and extra_flags are OR-ed in.
    uint16_t flags = (uint16_t)((b.storage != kPlain ? kBlockCompressed : 0) | b.extra_flags);
    put_u16(file, b.tag);
    put_u16(file, flags);
    // A non-negative size_override is written in place of the real size, but the whole body is
    // still appended.
    put_u32(file, b.size_override >= 0 ? (uint32_t)b.size_override : (uint32_t)body.size());
    file.insert(file.end(), body.begin(), body.end());
  }
  // The end block has a zero tag flags word and a zero size. It is followed by the data size and
  // then the data area itself.
  if (p.end_block) {
    put_u16(file, kTagEnd);
    put_u16(file, 0);
    put_u32(file, 0);
    put_u32(file, p.data_size_override >= 0 ? (uint32_t)p.data_size_override
                                             : (uint32_t)p.data.size());
    file.insert(file.end(), p.data.begin(), p.data.end());
  }
  return file;
}

Bytes language_record(const TestLanguage& l) {
  // The zeroed header leaves every text offset that is not set at 0.
  Bytes r(kLangHeaderSize, 0);
  r[0] = (uint8_t)l.flags;
  r[1] = (uint8_t)(l.flags >> 8);
  set_u32(r, kLangFlags2, l.flags2);
  set_u32(r, kLangFolderRoot, l.folder_root);
  // At most 14 page numbers are taken. Every other slot of the page sequence stays 0xFF.
  size_t n = l.pages.size() < 14 ? l.pages.size() : 14;
  for (size_t i = 0; i < kPageSequenceSize; ++i) r[kLangPageSequence + i] = 0xFF;
  for (size_t i = 0; i < n; ++i) r[kLangPageSequence + i] = l.pages[i];
  // An empty string leaves its field at 0. Otherwise the field gets the offset of a NUL-terminated
  // copy appended at the end of the record.
  auto text = [&](uint32_t field, const std::string& s) {
    if (s.empty()) return;
    set_u32(r, field, (uint32_t)r.size());
    r.insert(r.end(), s.begin(), s.end());
    r.push_back(0);
  };
  text(kLangProductName, l.product);
  text(kLangVersionName, l.version);
  text(kLangDefaultFolder, l.default_folder);
  text(kLangFolderKey, l.folder_key);
  text(kLangFolderValue, l.folder_value);
  text(kLangFolderIniFile, l.ini_file);
  text(kLangFolderIniSection, l.ini_section);
  text(kLangFolderIniKey, l.ini_key);
  // Up to 13 groups are written. Each non-empty group gets its offset, a u16 count, and then its
  // strings, each NUL-terminated.
  for (size_t g = 0; g < l.groups.size() && g < 13; ++g) {
    if (l.groups[g].empty()) continue;
    set_u32(r, kLangStringGroups + 4 * g, (uint32_t)r.size());
    put_u16(r, (uint16_t)l.groups[g].size());
    for (const std::string& s : l.groups[g]) {
      r.insert(r.end(), s.begin(), s.end());
      r.push_back(0);
    }
  }
  return r;
}

Bytes layout_block(int pages_with_records, uint32_t installed_root, const std::string& key) {
  Bytes b(kLayoutHeaderSize, 0);
  set_u32(b, kLayoutClientWidth, 400);
  set_u32(b, kLayoutClientHeight, 300);
  set_u32(b, kLayoutInstalledRoot, installed_root);
  if (!key.empty()) {
    set_u32(b, kLayoutInstalledKey, (uint32_t)b.size());
    b.insert(b.end(), key.begin(), key.end());
    b.push_back(0);
  }
  // Each of the first pages_with_records pages, up to 13, gets a zeroed entry of 56 bytes at the
  // end, and its offset goes into the page table.
  for (int p = 0; p < pages_with_records && p < 13; ++p) {
    set_u32(b, kLayoutPageTable + 4 * p, (uint32_t)b.size());
    b.resize(b.size() + 56, 0);
  }
  return b;
}

Bytes file_record(const TestFileRecord& f) {
  Bytes r;
  // This length placeholder is overwritten with the record's final size at the end of the
  // function.
  put_u32(r, 0);  // length, set below
  put_u16(r, f.state);
  put_u16(r, 0);
  for (uint32_t v : {f.flags, f.extra_flags, f.type, f.checksum, f.size, f.data_offset,
                     f.stored_size, 0u, f.base_index})
    put_u32(r, v);
  put_u16(r, f.base_list);
  // The version block is present only when the version check or the language check flag is set.
  if (f.flags & (kFileVersionCheck | kFileLanguageCheck)) {
    for (uint32_t v : {f.version_high, f.version_low, 0u, 0u, f.translation}) put_u32(r, v);
  }
  if (f.flags & kFileTimes) {
    // Each 64-bit time is written as its low half and then its high half.
    for (uint64_t t : f.times) {
      put_u32(r, (uint32_t)t);
      put_u32(r, (uint32_t)(t >> 32));
    }
  }
  for (int i = 0; i < kRecStringCount; ++i) {
    // The string list stops before the target folder when the type is not a named folder and no
    // more than 9 strings are given. Otherwise all kRecStringCount strings are written, and
    // missing ones are empty.
    if (i == kStrTargetFolder && f.type != kDestNamedFolder && f.strings.size() <= 9) break;
    if (i < (int)f.strings.size()) r.insert(r.end(), f.strings[i].begin(), f.strings[i].end());
    r.push_back(0);
  }
  set_u32(r, 0, (uint32_t)r.size());
  return r;
}

Bytes file_list(const std::vector<TestFileRecord>& records) {
  Bytes list;
  // The count comes first, and the records follow back to back, so a reader steps through them by
  // each record's length field.
  put_u32(list, (uint32_t)records.size());
  for (const TestFileRecord& f : records) {
    Bytes r = file_record(f);
    list.insert(list.end(), r.begin(), r.end());
  }
  return list;
}

void store_file(Bytes& data, TestFileRecord& record, const Bytes& content, Storage storage) {
  Bytes body = compressed_body(content, storage);
  record.data_offset = (uint32_t)data.size();
  // The body's leading size is dropped, so stored_size counts the storage byte and the stream. For
  // example, a body of 4 + 1 + N bytes gives a stored size of 1 + N.
  record.stored_size = (uint32_t)body.size() - 4;  // method byte and stream
  record.size = (uint32_t)content.size();
  uint32_t c = 0;
  // Each byte is added after rotating the sum left by one bit. For example, the content {1, 2}
  // gives 1, then 2 + 2 = 4.
  for (uint8_t b : content) c = ((c << 1) | (c >> 31)) + b;
  record.checksum = c;
  data.insert(data.end(), body.begin() + 4, body.end());
}
