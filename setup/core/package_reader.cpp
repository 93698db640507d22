/*
 * Loads an installer's package into SetupState. locate_package finds the magic after the program
 * image, and load_package reads the block heads from there, dispatching each body by tag until the
 * end block. Blocks take effect in file order: a per-language block belongs to the language record
 * read last, and the screen-size table decides which later background picture is kept. The end
 * block locates the data area and runs the digest and completeness checks.
 */
#include "core/package_reader.h"

#include <string.h>

#include "core/digest.h"
#include "core/file_record.h"
#include "core/memory.h"
#include "core/package_format.h"
#include "core/streams.h"
#include "core/string_table.h"

bool locate_package(SetupState& state, FileHandle file) {
  // Kept in the state for reuse; free_package releases it.
  if (!state.locator_buffer) state.locator_buffer = (uint8_t*)mem_alloc(kMagicScanBytes + 8);
  uint8_t* buffer = state.locator_buffer;
  if (!buffer || !seek_file(file, kMagicScanStart)) return false;
  uint32_t got = 0;
  while (got < kMagicScanBytes) {
    int32_t n = read_some(file, buffer + got, kMagicScanBytes - got);
    if (n <= 0) break;
    got += (uint32_t)n;
  }
  // Buffer index 8 is file offset 1020, the earliest start allowed.
  const uint32_t first = kMagicEarliest - kMagicScanStart;
  for (uint32_t i = first; i + kMagicSize <= got; ++i) {
    if (buffer[i] != kMagicHead[0] || buffer[i + 1] != kMagicHead[1]) continue;
    bool tail = true;
    // Each inverted tail byte is flipped back before comparing.
    for (int k = 0; k < 4; ++k) tail &= buffer[i + 2 + k] == (uint8_t)~kMagicTailInverted[k];
    if (tail) {
      // A magic at index 8 gives 1012 + 8 + 6 = 1026, the offset of the first block head.
      state.package_offset = kMagicScanStart + i + kMagicSize;
      return true;
    }
  }
  return false;
}

// Returns 0 with a caller-owned buffer in *content, else an error code with *content null. A
// compressed head size includes the 4-byte unpacked size: a head size of 100 decodes 96 stored
// bytes.
int read_block_body(SetupState& state, FileHandle file, const BlockHead& head,
                    uint8_t** content, uint32_t* size) {
  *content = nullptr;
  uint32_t unpacked = head.size;
  if (head.flags & kBlockCompressed) {
    // u32 unpacked size, method byte, stream: fewer than 5 bytes is no body.
    if (head.size < 5) return kBlockBadStream;
    if (read_exact(file, &unpacked, 4) != kIoOk) return kBlockReadFailed;
  }
  // Real blocks (layout, pictures, file lists) are far smaller; a larger
  // claim comes from a damaged or hostile file and is not worth the memory.
  if (unpacked > kMaxBlockContent) return kBlockNoMemory;
  // An empty plain body still gets one byte, so success always leaves a non-null buffer.
  uint8_t* buffer = (uint8_t*)mem_alloc(unpacked ? unpacked : 1);
  if (!buffer) return kBlockNoMemory;
  if (head.flags & kBlockCompressed) {
    if (decode_to_memory(state, buffer, file, unpacked, head.size - 4) != kDecodeOk) {
      mem_free(buffer);
      return kBlockBadStream;
    }
  } else if (read_exact(file, buffer, unpacked) != kIoOk) {
    mem_free(buffer);
    return kBlockReadFailed;
  }
  *content = buffer;
  if (size) *size = unpacked;
  return 0;
}

// Picks the screen-size pair for the screen, or -1 when count is 0. An exact match returns at
// once; otherwise a size covering the screen beats a smaller one, the smallest covering size wins,
// or else the largest smaller one. For 1024x768 with 800x600, 1280x1024, 1152x864 the choice moves
// 0, 1, 2.
int choose_screen_size(const uint32_t* pairs, uint32_t count, uint32_t width, uint32_t height) {
  int choice = -1;
  uint32_t cw = 0, ch = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t w = pairs[2 * i], h = pairs[2 * i + 1];
    if (w == width && h == height) return (int)i;
    bool take;
    if (choice < 0) take = true;
    else if (w < width && h < height) take = w > cw && h > ch;  // smaller: the larger wins
    else take = (w < cw && h < ch) || (cw < width && ch < height);  // covering: the smaller wins
    if (take) {
      choice = (int)i;
      cw = w;
      ch = h;
    }
  }
  return choice;
}

namespace {

struct Loader {
  SetupState& state;
  FileHandle file;
  uint32_t file_size;
  int language;           // index of the last language record read, -1 before
  int background_choice;  // picture blocks to skip before the chosen one; -1 none
  int chosen_language;
  // Set by the end block when the file holds its data, or by an uninstall mode block.
  bool complete;
  bool sound;         // the region digest matched, or the package has none
  uint32_t digest_at;  // file offset of the region digest
};

// Reads a body into a single-block field, replacing an earlier copy.
bool read_into(Loader& l, const BlockHead& head, uint8_t** field, uint32_t* size) {
  // Freeing first means a repeated tag replaces the earlier body instead of leaking it.
  mem_free(*field);
  return read_block_body(l.state, l.file, head, field, size) == 0;
}

bool page_table_is_sound(SetupState& s) {
  if (s.layout_size < kLayoutHeaderSize) return false;
  for (int p = 0; p < kPageTableUsed; ++p) {
    uint32_t offset = get_u32(s.layout + kLayoutPageTable + 4 * p);
    // A nonzero offset must leave a whole 56-byte record inside the layout: with size 300, offset
    // 250 fails.
    if (offset && (offset >= s.layout_size || s.layout_size - offset < kPageRecordSize))
      return false;
    s.page_records[p] = offset ? s.layout + offset : nullptr;
  }
  return true;
}

bool read_screen_sizes(Loader& l, const BlockHead& head) {
  uint8_t* table;
  uint32_t size;
  if (read_block_body(l.state, l.file, head, &table, &size) != 0) return false;
  uint32_t count = size >= 4 ? get_u32(table) : 0;
  // Bounding count by the remaining bytes keeps count * 8 from wrapping; a 20-byte body allows 2
  // pairs.
  bool sound = size >= 4 && count <= (size - 4) / 8;
  if (sound) {
    uint32_t* pairs = (uint32_t*)mem_alloc(count * 8 + 8);
    sound = pairs != nullptr;
    if (pairs) {
      for (uint32_t i = 0; i < 2 * count; ++i) pairs[i] = get_u32(table + 4 + 4 * i);
      // Picture blocks before this table are all skipped, as the choice starts at -1.
      l.background_choice = choose_screen_size(pairs, count, (uint32_t)l.state.screen_width,
                                               (uint32_t)l.state.screen_height);
      mem_free(pairs);
    }
  }
  mem_free(table);
  return sound;
}

bool read_language(Loader& l, const BlockHead& head) {
  SetupState& s = l.state;
  // At most 16 language records; one more ends the load.
  if (l.language + 1 >= kMaxLanguageRecords) return false;
  int i = ++l.language;
  if (read_block_body(s, l.file, head, &s.languages[i], &s.language_sizes[i]) != 0) return false;
  if (!language_record_is_sound(s.languages[i], s.language_sizes[i])) return false;
  s.language_dirs[i] = (char*)mem_alloc(kMaxPath);
  if (!s.language_dirs[i]) return false;
  // This language's folder is copied from state.install_dir right after compute_default_folder ran
  // for its record.
  compute_default_folder(s, s.languages[i], s.language_sizes[i]);
  copy_path(s.language_dirs[i], s.install_dir);
  return true;
}

// A file list: u32 count, then self-sized records (first u32: length),
// each sound in itself.
bool file_list_is_sound(const uint8_t* list, uint32_t size) {
  if (size < 4) return false;
  uint32_t count = get_u32(list), at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    // at stays at most size, so size - at cannot wrap.
    if (size - at < 4) return false;
    uint32_t length = get_u32(list + at);
    if (length > size - at || !file_record_is_sound(list + at, length)) return false;
    at += length;
  }
  return true;
}

bool read_per_language(Loader& l, const BlockHead& head) {
  SetupState& s = l.state;
  int i = l.language;
  if (i < 0) return false;  // every per-language block follows its language record
  switch (head.tag) {
    case kTagFileList:
      return read_into(l, head, &s.file_lists[i], &s.file_list_sizes[i]) &&
             file_list_is_sound(s.file_lists[i], s.file_list_sizes[i]);
    case kTagIniEntries:
      return read_into(l, head, &s.ini_entries[i], &s.ini_entries_size[i]);
    case kTagRegistryEntries:
      return read_into(l, head, &s.registry_entries[i], &s.registry_entries_size[i]);
    case kTagFileEdits:
      return read_into(l, head, &s.file_edits[i], &s.file_edits_size[i]);
    default:
      return read_into(l, head, &s.uninstall_keys[i], &s.uninstall_keys_size[i]);
  }
}

// The digest block: the region digest, then whole entries as counted.
bool read_digests(Loader& l, const BlockHead& head) {
  SetupState& s = l.state;
  // Taken before the body is read, this is the region digest's file offset, which is left out of
  // the digested region.
  l.digest_at = file_position(l.file);
  // A compressed block is refused: the region digest must lie in the file as stored.
  if ((head.flags & kBlockCompressed) || !read_into(l, head, &s.digests, &s.digests_size))
    return false;
  // Exactly 36 bytes plus 36 per counted entry, reckoned in 64 bits so a huge count cannot wrap to
  // a match.
  return s.digests_size >= kDigestEntries &&
         s.digests_size - kDigestEntries ==
             (uint64_t)get_u32(s.digests + kDigestCount) * kDigestEntrySize;
}

bool read_end_block(Loader& l, const BlockHead& head) {
  SetupState& s = l.state;
  // The end block's head is followed by the u32 data-area size, and the data area starts right
  // after it.
  s.data_size_offset = file_position(l.file);
  s.data_area_offset = s.data_size_offset + 4;
  uint32_t data_size;
  if (read_exact(l.file, &data_size, 4) != kIoOk) return false;
  // A package that says it has digests is only taken with its region as
  // packbuild wrote it.
  if ((head.flags & kBlockDigested) || s.digests)
    l.sound = s.digests && file_has_digest(l.file, s.package_offset - kMagicSize,
                                           s.data_area_offset, l.digest_at,
                                           s.digests + kDigestRegion);
  s.for_current_user = (head.flags & kBlockForCurrentUser) != 0;
  s.disk_data_size = s.disk_remaining = data_size;
  s.disk_data_base = 0;
  s.disk_index = 0;
  if (s.resume_language != 0) {
    // A restart copy ends right after the data-area size, so only a file ending exactly there
    // counts.
    l.complete = l.complete || l.file_size == s.data_area_offset;  // a restart copy holds no data
  } else {
    // The 64-bit sum keeps a huge size from wrapping past the check.
    l.complete = l.complete || (uint64_t)l.file_size >= (uint64_t)s.data_area_offset + data_size;
  }
  return true;
}

// Handles one block; false ends the load.
bool handle_block(Loader& l, const BlockHead& head) {
  SetupState& s = l.state;
  // A restart copy passes over pictures and screen sizes by their size.
  const bool resume = s.resume_language != 0;
  switch (head.tag) {
    case kTagLayout:
      return read_into(l, head, &s.layout, &s.layout_size) && page_table_is_sound(s);
    case kTagPagePictures:
      return resume || read_into(l, head, &s.page_pictures, &s.page_pictures_size);
    case kTagBackgroundTitle:
      return read_into(l, head, &s.background_title, &s.background_title_size);
    case kTagTitleStyle:
      return read_into(l, head, &s.title_style, &s.title_style_size);
    case kTagFilePrefix:
      return read_into(l, head, &s.file_prefix, &s.file_prefix_size);
    case kTagBackgroundPicture:
      if (resume) return true;
      // The picture reached at choice 0 is read and the choice is set to -1; with choice 2, the
      // third picture is read.
      if (l.background_choice == 0) {
        l.background_choice = -1;
        return read_into(l, head, &s.background_picture, &s.background_picture_size);
      }
      if (l.background_choice > 0) l.background_choice--;
      return true;
    case kTagScreenSizes:
      return resume || read_screen_sizes(l, head);
    case kTagLanguage:
      return read_language(l, head);
    case kTagFileList:
    case kTagIniEntries:
    case kTagRegistryEntries:
    case kTagFileEdits:
    case kTagUninstallKeys:
      return read_per_language(l, head);
    case kTagDigests:
      return read_digests(l, head);
    case kTagUninstallMode: {
      uint16_t page, language;
      if (read_exact(l.file, &page, 2) != kIoOk || read_exact(l.file, &language, 2) != kIoOk)
        return false;
      // The file then loads without a data area; a language index beyond the records read fails
      // the load afterwards.
      s.uninstall_mode = true;
      s.forced_page = page;
      l.chosen_language = language;
      l.complete = true;
      return true;
    }
    default:
      return true;  // unknown tags are skipped by their size
  }
}

}  // namespace

bool load_package(SetupState& state) {
  copy_path(state.package_path, state.source_path);
  // Starts with no language, no background choice, language 0, incomplete, and sound until a
  // digest check fails.
  Loader l = {state, open_for_reading(state.package_path), 0, -1, -1, 0, false, true, 0};
  if (!is_valid(l.file)) return false;
  l.file_size = file_size(l.file);
  bool ok = locate_package(state, l.file) && seek_file(l.file, state.package_offset);
  while (ok) {
    BlockHead head;
    uint8_t raw[kBlockHeadSize];
    if (read_exact(l.file, raw, kBlockHeadSize) != kIoOk) {
      ok = false;
      break;
    }
    head.tag = get_u16(raw);
    head.flags = get_u16(raw + kHeadFlags);
    head.size = get_u32(raw + kHeadBodySize);
    if (head.tag == kTagEnd) {
      ok = read_end_block(l, head);
      break;
    }
    // No body, so the next head follows at once.
    if (head.size == 0) continue;
    // A block that claims more than the file holds cannot be read, and its
    // size must never wrap the next-head position round to an earlier one.
    uint64_t next = (uint64_t)file_position(l.file) + head.size;
    // Seeking to the next head means handlers need not read a body to its end.
    ok = next <= l.file_size && handle_block(l, head) && seek_file(l.file, (uint32_t)next);
  }
  close_file(l.file);
  if (!ok) return false;

  state.language_count = l.language + 1;
  // A package with no version to install, or an uninstall block naming a
  // version it does not hold, cannot run.
  if (state.language_count == 0 || l.chosen_language >= state.language_count) return false;
  // Selected first, so the error message below comes from its strings.
  select_language(state, l.chosen_language);
  if (l.complete && l.sound) return true;
  const char* invalid = string_at(state, kGroupMessages, kErrInvalidData);
  if (*invalid) show_message(state, invalid, kStyleInfo, kErrInvalidData);
  return false;
}

// mem_free nulls each pointer, so the state can load again; the current-language fields go back to
// none.
void free_package(SetupState& s) {
  mem_free(s.layout);
  mem_free(s.page_pictures);
  mem_free(s.background_picture);
  mem_free(s.background_title);
  mem_free(s.title_style);
  mem_free(s.file_prefix);
  mem_free(s.digests);
  mem_free(s.locator_buffer);
  for (int i = 0; i < kMaxLanguages; ++i) {
    mem_free(s.languages[i]);
    mem_free(s.file_lists[i]);
    mem_free(s.ini_entries[i]);
    mem_free(s.registry_entries[i]);
    mem_free(s.file_edits[i]);
    mem_free(s.uninstall_keys[i]);
    mem_free(s.language_dirs[i]);
  }
  // They point into the freed layout.
  for (const uint8_t*& p : s.page_records) p = nullptr;
  s.language_count = 0;
  s.current_language = -1;
  s.current_language_record = nullptr;
  s.current_file_list = nullptr;
  s.current_file_count = 0;
}
