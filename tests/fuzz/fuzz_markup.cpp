// Arbitrary texts through the tag parser: spans and links stay inside the
// plain text, and every link entry can be found again.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "wizard/markup_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char* source = (char*)malloc(size + 1);
  memcpy(source, data, size);
  source[size] = 0;
  MarkupText m;
  if (!parse_markup(source, m)) abort();
  if (m.length > strlen(source) || strlen(m.text) != m.length) abort();
  for (uint32_t i = 0; i < m.span_count; ++i) {
    const MarkupSpan& s = m.spans[i];
    if (s.kind >= kMarkupKinds || s.start > s.end || s.end > m.length) abort();
  }
  uint32_t at;
  const char* target;
  for (uint32_t i = 0; (target = link_entry(m.links, i, &at)); ++i)
    if (at > m.length || !*target || !find_link_entry(m.links, at)) abort();
  free_markup(m);
  free(source);
  return 0;
}
