/*
 * Encodes a language's file records and their stored streams, the uninstall key list block, and
 * the uninstaller's placeholder head. encode_file_list walks the records in order and, for each
 * one with a stream, stores the stream first, in the data area or as a separate data file, because
 * the record it then appends carries the stream's offset and stored size. The data area and the
 * data file list grow across records, so each new offset follows the bytes already there. Streams
 * start with a method byte followed by zlib or bzip2 output.
 */
#include "file_list_writer.h"

#include <bzlib.h>
#include <zlib.h>

uint32_t file_checksum_of(const Bytes& content) {
  uint32_t c = 0;
  // Rotate left by one bit, then add the byte: bytes 1, 2 give 1, then 2 + 2 = 4.
  for (uint8_t b : content) c = ((c << 1) | (c >> 31)) + b;
  return c;
}

// Fixed levels, so that the same input always gives the same bytes.
static bool encode_zlib(const Bytes& content, int level, Bytes& stream) {
  // The leading byte 1 marks a zlib stream.
  stream.assign(1, 1);
  // compressBound gives the largest possible output; the buffer is cut to the real size
  // afterwards.
  uLongf n = compressBound((uLong)content.size());
  stream.resize(1 + n);
  if (compress2(&stream[1], &n, content.data(), (uLong)content.size(), level) != Z_OK) return false;
  stream.resize(1 + n);
  return true;
}

bool encode_stream(const Bytes& content, uint8_t method, Bytes& stream) {
  // Any method other than 1 is written with bzip2 and keeps its own method byte.
  if (method == 1) return encode_zlib(content, 9, stream);
  stream.assign(1, method);
  // Output room for bzip2: the input plus 1% plus 601 bytes.
  unsigned n = (unsigned)(content.size() + content.size() / 100 + 601);
  stream.resize(1 + n);
  if (BZ2_bzBuffToBuffCompress((char*)&stream[1], &n, (char*)content.data(),
                               (unsigned)content.size(), 9, 0, 0) != BZ_OK)
    return false;
  stream.resize(1 + n);
  return true;
}

namespace {

// Where a record's stream is: in the data area or a data file of its own.
struct StoredStream {
  uint32_t offset, stored;
};

// Encodes the record's stream and puts it after the data area's bytes, or
// (flag download) after the data files'.
bool store_stream(FileEntry& f, Bytes& data, bool store_incompressible,
                  std::vector<DataFile>* data_files, StoredStream& where, std::string& problem) {
  Bytes stream, plain;
  // Patch and uninstaller records never get the stored-block alternative.
  bool try_plain = store_incompressible && !(f.state & (kStatePatch | kStateUninstaller));
  if (f.state & kStatePatch) {
    stream = f.patch;
  } else if (!encode_stream(f.content, f.method, stream) ||
             (try_plain && !encode_zlib(f.content, 0, plain))) {
    problem = "compression failed";
    return false;
  }
  // The stored-block stream wins only when strictly smaller.
  if (try_plain && plain.size() < stream.size()) stream.swap(plain);
  bool separate = data_files && (f.flags & kFileDownload);
  uint64_t next = data.size();
  // A data file's number is the previous number plus the previous stream's size: a first 500-byte
  // stream at 0 puts the next at 500.
  if (separate)
    next = data_files->empty() ? 0 : data_files->back().number + (uint64_t)data_files->back().stream.size();
  // Offsets and stored sizes are written as 32-bit fields.
  if (next + stream.size() > 0xFFFFFFFFu) {
    problem = separate ? "the data files would pass 4 GiB" : "the data area would pass 4 GiB";
    return false;
  }
  where.offset = (uint32_t)next;
  where.stored = f.stored_size = (uint32_t)stream.size();
  if (separate) {
    data_files->push_back({where.offset, stream});
  } else {
    append_bytes(data, stream);
    f.data_offset = where.offset;
  }
  return true;
}

// The record: its length, fixed fields, version and times when its flags
// ask for them, and its strings.
void append_record(Bytes& list, const FileEntry& f, const StoredStream& where) {
  // A record without a stream writes the manifest's size and a checksum of 0.
  uint32_t size = f.has_stream ? (uint32_t)f.content.size() : f.size;
  uint32_t checksum = f.has_stream ? file_checksum_of(f.content) : 0;
  size_t start = list.size();
  append_u32(list, 0);  // length, set below
  append_u16(list, f.state);
  append_u16(list, f.icon_index);
  for (uint32_t v : {f.flags, f.extra_flags, f.type, checksum, size, where.offset, where.stored, 0u,
                     f.base_index})
    append_u32(list, v);
  append_u16(list, f.base_list);
  if (f.flags & (kFileVersionCheck | kFileLanguageCheck)) {
    for (uint32_t v : {f.version_high, f.version_low, 0u, 0u, f.translation}) append_u32(list, v);
  }
  if (f.flags & kFileTimes) {
    for (uint64_t t : f.times) {
      append_u32(list, (uint32_t)t);
      append_u32(list, (uint32_t)(t >> 32));
    }
  }
  // The last record string is written only for kDestNamedFolder records.
  int count = f.type == kDestNamedFolder ? kRecStringCount : kRecStringCount - 1;
  for (int i = 0; i < count; ++i) append_text(list, f.strings[i]);
  // The length counts the whole record, its own 4 bytes included.
  store_u32(list, start, (uint32_t)(list.size() - start));
}

}  // namespace

bool encode_file_list(std::vector<FileEntry>& files, Bytes& data, Bytes& list,
                      std::string& problem, bool store_incompressible,
                      std::vector<DataFile>* data_files) {
  list.clear();
  append_u32(list, (uint32_t)files.size());
  for (FileEntry& f : files) {
    // Reset first, so a record without a stream never keeps an offset from an earlier run.
    f.data_offset = kNotInDataArea;
    f.stored_size = 0;
    StoredStream where = {0, 0};
    if (f.has_stream &&
        !store_stream(f, data, store_incompressible, data_files, where, problem))
      return false;
    append_record(list, f, where);
  }
  return true;
}

Bytes encode_uninstall_keys(const std::vector<UninstallKey>& keys) {
  Bytes body;
  append_u32(body, (uint32_t)keys.size());
  for (const UninstallKey& k : keys) {
    append_u32(body, k.root);
    // The key's byte length is written as 16 bits.
    append_u16(body, (uint16_t)k.key.size());
    body.insert(body.end(), k.key.begin(), k.key.end());
  }
  Bytes block;
  // Block head: u16 tag, u16 zero, u32 body length, then the body.
  append_u16(block, kTagUninstallKeyList);
  append_u16(block, 0);
  append_u32(block, (uint32_t)body.size());
  append_bytes(block, body);
  return block;
}

// The same 8-byte head as a block, with a length of 0.
Bytes uninstall_data_placeholder() {
  Bytes head;
  append_u16(head, kTagFileEntries);
  append_u16(head, 0);
  append_u32(head, 0);
  return head;
}
