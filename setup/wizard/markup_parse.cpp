#include "wizard/markup_parse.h"

#include <string.h>

#include "core/memory.h"

namespace {

// Opening and closing tag of each kind. The link and font size tags carry a
// value up to the next ">", so their opening texts end at "=".
const char* const kOpenTags[kMarkupKinds] = {"<b>",     "<i>",     "<u>",   "<s>",
                                             "<link=",  "<fontsize=",     "<black>",
                                             "<white>", "<red>",   "<green>", "<blue>"};
const char* const kCloseTags[kMarkupKinds] = {"</b>",     "</i>",    "</u>",     "</s>",
                                              "</link>",  "</font>", "</black>", "</white>",
                                              "</red>",   "</green>", "</blue>"};
const uint32_t kNotOpen = 0xFFFFFFFF;

// Prefix match ignoring case; tags hold lower-case letters and punctuation.
uint32_t match_tag(const char* s, const char* tag) {
  uint32_t n = 0;
  for (; tag[n]; ++n) {
    char c = s[n];
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    if (c != tag[n]) return 0;  // also stops at the text's NUL
  }
  return n;
}

// The value text of a link or font size tag: up to ">" or the end.
uint32_t value_length(const char* s) {
  uint32_t n = 0;
  while (s[n] && s[n] != '>') ++n;
  return n;
}

}  // namespace

bool parse_markup(const char* source, MarkupText& out) {
  memset(&out, 0, sizeof(out));
  uint32_t size = (uint32_t)strlen(source);
  // Every span but the 11 closed at the end needs a closing tag of at least
  // four characters; the link list needs no more bytes than its source.
  uint32_t text_room = (size + 4) & ~3u;
  uint32_t max_spans = size / 4 + kMarkupKinds;
  out.text = (char*)mem_alloc(text_room + max_spans * sizeof(MarkupSpan));
  if (!out.text) return false;
  out.spans = (MarkupSpan*)(out.text + text_room);

  uint32_t open_at[kMarkupKinds];
  for (uint32_t& o : open_at) o = kNotOpen;
  uint32_t font_size = 0, length = 0, link_bytes = 4;
  const char* target = nullptr;
  uint32_t target_length = 0;

  const char* s = source;
  while (*s) {
    uint32_t n = 0, kind = 0, closing = 0;
    if (*s == '<') {
      for (; kind < kMarkupKinds; ++kind) {
        if ((n = match_tag(s, kOpenTags[kind]))) break;
        if ((n = match_tag(s, kCloseTags[kind]))) {
          closing = 1;
          break;
        }
      }
      if (closing && open_at[kind] == kNotOpen) n = 0;  // a stray closing tag is text
    }
    if (!n) {
      out.text[length++] = *s++;
      continue;
    }
    s += n;
    if (!closing) {
      if (open_at[kind] == kNotOpen) open_at[kind] = length;
      if (kind == kMarkupLink || kind == kMarkupFontSize) {
        uint32_t v = value_length(s);
        if (kind == kMarkupLink) {
          target = s;
          target_length = v;
        } else {
          font_size = 0;
          for (uint32_t i = 0; i < v; ++i)
            if (s[i] >= '0' && s[i] <= '9') font_size = font_size * 10 + (uint32_t)(s[i] - '0');
        }
        s += v;
        if (*s) ++s;  // the ">"
      }
      continue;
    }
    out.spans[out.span_count++] = {kind, open_at[kind], length, font_size};
    if (kind == kMarkupLink && target_length) {
      if (!out.links) {
        out.links = (uint8_t*)mem_alloc(size + 8);
        if (!out.links) {
          free_markup(out);
          return false;
        }
      }
      memcpy(out.links + link_bytes, &open_at[kind], 4);
      memcpy(out.links + link_bytes + 4, target, target_length);  // NUL from mem_alloc
      link_bytes += 4 + target_length + 1;
      ++*(uint32_t*)out.links;
      target_length = 0;
    }
    open_at[kind] = kNotOpen;
  }
  for (uint32_t kind = 0; kind < kMarkupKinds; ++kind)
    if (open_at[kind] != kNotOpen)
      out.spans[out.span_count++] = {kind, open_at[kind], length, font_size};
  out.text[length] = 0;
  out.length = length;
  return true;
}

void free_markup(MarkupText& markup) {
  mem_free(markup.text);
  mem_free(markup.links);
  markup.spans = nullptr;
  markup.span_count = 0;
  markup.length = 0;
}

const char* link_entry(const uint8_t* links, uint32_t index, uint32_t* position) {
  if (!links) return nullptr;
  uint32_t count;
  memcpy(&count, links, 4);
  if (index >= count) return nullptr;
  const uint8_t* p = links + 4;
  for (;; --index) {
    const char* target = (const char*)p + 4;
    if (!index) {
      memcpy(position, p, 4);
      return target;
    }
    p = (const uint8_t*)target + strlen(target) + 1;
  }
}

const char* find_link_entry(const uint8_t* links, uint32_t position) {
  uint32_t at;
  const char* target;
  for (uint32_t i = 0; (target = link_entry(links, i, &at)); ++i)
    if (at == position) return target;
  return nullptr;
}
