// Any bytes as the layout block and the page pictures block, read through
// load_package. The page records that pass the reader must lie inside the
// layout, and every picture they name must lie inside its block with all
// its colour table and rows.
//
// Input: u16 layout size n, n bytes of layout, then the pictures block.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "core/package_reader.h"
#include "core/path_utils.h"
#include "fuzz_package.h"
#include "wizard/frame_geometry.h"

static void check_picture(const SetupState& state, int number, uint32_t page_flags,
                          const uint8_t* page) {
  PictureInfo info;
  const uint8_t* block = state.page_pictures;
  uint32_t size = state.page_pictures_size;
  const uint8_t* dib = find_page_picture(block, size, number, &info);
  if (!dib) return;
  uint64_t rows = info.height < 0 ? -(int64_t)info.height : info.height;
  uint64_t stride = ((uint64_t)info.width * (uint32_t)info.bits + 31) / 32 * 4;
  if (info.width <= 0 || info.colours > 256 || info.rows_offset != kDibHeaderSize + 4 * info.colours ||
      !within(dib, info.rows_offset + stride * rows, block, size))
    abort();
  if (page) {
    // Only the arithmetic, on panels the size the record asks for as a
    // client area reports it (0 to 32767): free of overflow for any picture.
    int side = (int)(get_u32(page + kPageSideWidth) & 0x7FFF);
    int banner = (int)(get_u32(page + kPageBannerHeight) & 0x7FFF);
    banner_picture_rect(page_flags, 497, banner, info.width, (int)rows);
    side_picture_rect(page_flags, side, 360, info.width, (int)rows);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t layout_size = data[0] | data[1] << 8;
  if (layout_size > size - 2) layout_size = size - 2;
  FILE* f = begin_package();
  put_block(f, kTagLayout, data + 2, (uint32_t)layout_size);
  put_block(f, kTagPagePictures, data + 2 + layout_size, (uint32_t)(size - 2 - layout_size));
  put_empty_language(f);
  end_package(f);

  SetupState state;
  init_setup_state(state);
  copy_path(state.source_path, fuzz_package_path());
  if (load_package(state) && state.layout) {
    for (int p = 0; p < kPageTableUsed; ++p) {
      const uint8_t* page = state.page_records[p];
      if (!page) continue;
      if (!within(page, kPageRecordSize, state.layout, state.layout_size)) abort();
      uint32_t flags = get_u32(page + kPageFlags);
      check_picture(state, (int)get_u32(page + kPageSidePicture), flags, page);
      check_picture(state, (int)get_u32(page + kPageBannerPicture), flags, page);
    }
    for (int n = -1; n < 40; ++n) check_picture(state, n, 0, nullptr);
    // The same block as a background picture file: file header, then the DIB.
    PictureInfo info;
    if (state.page_pictures_size > kBitmapFileHeaderSize &&
        check_packed_dib(state.page_pictures + kBitmapFileHeaderSize,
                         state.page_pictures_size - kBitmapFileHeaderSize, &info)) {
      int x, y;
      place_background_picture(get_u32(state.layout + kLayoutFlags), 1024, 768, info.width,
                               info.height, &x, &y);
    }
  }
  free_package(state);
  return 0;
}
