// The layout block (5173) and the page pictures block (5174).
//
// Layout block:
//   0    header, 182 bytes (package_format.h LayoutOffset); the page offsets
//        at 126 count from the block start, 0 = no page record
//   182  button bar control records, 32 bytes each
//        then per page, in page number order: the 56-byte page record, its
//        page control records, its banner control records (the record's
//        control offsets count from the page record)
//        then the header's texts (installed key, required file, data file
//        prefix)
//
// Page pictures block: u32 count N, N x u32 offset (picture n at byte 4n),
// then the packed pictures one after the other.
#pragma once
#include "manifest.h"

Bytes encode_control_record(const ControlRecord& control);
Bytes encode_page_record(const PageRecord& page);  // without its controls
Bytes encode_layout(const LayoutSettings& layout);
Bytes encode_page_pictures(const std::vector<PagePicture>& pictures);
