// The wizard's tag language, without any window: turns a tagged text into
// plain text, formatting spans and link entries. The rich text side lives
// in markup.cpp.
#pragma once
#include <stdint.h>

// Tag kinds, in the order in which they are tried at each "<".
enum MarkupKind {
  kMarkupBold, kMarkupItalic, kMarkupUnderline, kMarkupStrikeOut, kMarkupLink,
  kMarkupFontSize, kMarkupBlack, kMarkupWhite, kMarkupRed, kMarkupGreen, kMarkupBlue,
  kMarkupKinds
};

struct MarkupSpan {
  uint32_t kind;
  uint32_t start, end;  // byte offsets into the plain text, end exclusive
  uint32_t font_size;   // points; the value current when the span closed
};

// A link list, one allocation (mem_alloc) that its owner frees:
//   u32 count, then per entry u32 position + NUL-terminated target
// (positions unaligned; read them with memcpy).
struct MarkupText {
  char* text;  // plain text, NUL-terminated; spans follow it in the same block
  uint32_t length;
  MarkupSpan* spans;  // in the order they closed; tags left open come last
  uint32_t span_count;
  uint8_t* links;  // null when no link got a target
};

// False when memory ran out; `out` is then empty. Free with free_markup.
bool parse_markup(const char* source, MarkupText& out);
void free_markup(MarkupText& markup);
// Target of entry `index` of a link list (its position in *position), or
// null past the last entry or without a list.
const char* link_entry(const uint8_t* links, uint32_t index, uint32_t* position);
// Target of the first entry at exactly `position`, or null.
const char* find_link_entry(const uint8_t* links, uint32_t position);
