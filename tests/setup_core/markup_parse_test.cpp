#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "wizard/markup_parse.h"

namespace {

// Spans written "kind:start-end" (font size spans "5:start-end@size"),
// links "position=target", each list joined by blanks.
struct Parsed {
  std::string text, spans, links;
};

Parsed parse(const char* source) {
  MarkupText m;
  EXPECT_TRUE(parse_markup(source, m));
  Parsed p;
  p.text.assign(m.text, m.length);
  EXPECT_EQ(strlen(m.text), m.length);
  for (uint32_t i = 0; i < m.span_count; ++i) {
    const MarkupSpan& s = m.spans[i];
    if (!p.spans.empty()) p.spans += ' ';
    p.spans += std::to_string(s.kind) + ":" + std::to_string(s.start) + "-" + std::to_string(s.end);
    if (s.kind == kMarkupFontSize) p.spans += "@" + std::to_string(s.font_size);
  }
  uint32_t at;
  const char* target;
  for (uint32_t i = 0; (target = link_entry(m.links, i, &at)); ++i) {
    if (!p.links.empty()) p.links += ' ';
    p.links += std::to_string(at) + "=" + target;
    EXPECT_STREQ(target, find_link_entry(m.links, at));
  }
  free_markup(m);
  return p;
}

TEST(MarkupParse, Cases) {
  struct Case {
    const char* source;
    const char* text;
    const char* spans;
    const char* links;
  } cases[] = {
      {"", "", "", ""},
      {"plain text", "plain text", "", ""},
      // A bold title at 12 points, then a plain full stop.
      {"<b><fontsize=12>Title</font></b>.", "Title.", "5:0-5@12 0:0-5", ""},
      {"a</b>c", "a</b>c", "", ""},                          // stray closing tag stays text
      {"x<b>bold to the end", "xbold to the end", "0:1-16", ""},
      {"<B>Big</B> <I>it</i>", "Big it", "0:0-3 1:4-6", ""},  // capitals
      {"<u>u</u><s>s</s>", "us", "2:0-1 3:1-2", ""},
      {"See <link=#InstallDir#\\readme.txt>the notes</link>.", "See the notes.", "4:4-13",
       "4=#InstallDir#\\readme.txt"},
      // An empty target stores no entry: a click opens the text itself.
      {"<link=>http://example.com/</link>", "http://example.com/", "4:0-19", ""},
      {"<fontsize=1a2>x</font>", "x", "5:0-1@12", ""},       // non-digits skipped
      {"<link>word</link>", "<link>word</link>", "", ""},  // no "=": not a tag, nor its end
      // Different kinds closing out of order; colours in kind order.
      {"<b>a<red>b</b>c</red>", "abc", "0:0-2 8:1-3", ""},
      {"<black>1</black><white>2</white><green>3</green><blue>4</blue>", "1234",
       "6:0-1 7:1-2 9:2-3 10:3-4", ""},
      // A repeated opening tag keeps the first position.
      {"<b>a<b>b</b>", "ab", "0:0-2", ""},
      // Open tags close at the end in kind order; an open link gets no entry.
      {"<red>r<link=t>l<b>b", "rlb", "0:2-3 4:1-3 8:0-3", ""},
      // A later target replaces an earlier one; it is used once.
      {"<link=a><link=b>x</link><link=>y</link>", "xy", "4:0-1 4:1-2", "0=b"},
      {"<link=a>x</link> <link=b>y</link>", "x y", "4:0-1 4:2-3", "0=a 2=b"},
      // Values run to ">" or the end of the text.
      {"<link=abc", "", "4:0-0", ""},
      {"<fontsize=8", "", "5:0-0@8", ""},
      {"<fontsize=9>a<fontsize=14>b</font>", "ab", "5:0-2@14", ""},
      {"<<b>>", "<>", "0:1-2", ""},
      {"<", "<", "", ""},
      {"</", "</", "", ""},
      {"a<bx", "a<bx", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Parsed p = parse(c.source);
    EXPECT_EQ(c.text, p.text);
    EXPECT_EQ(c.spans, p.spans);
    EXPECT_EQ(c.links, p.links);
  }
}

// Worst cases for the bounds of the span and link storage.
TEST(MarkupParse, DenseTags) {
  std::string closes, links;
  for (int i = 0; i < 1000; ++i) closes += "<b></b>";
  for (int i = 0; i < 500; ++i) links += "<link=x></link>";
  Parsed p = parse(closes.c_str());
  EXPECT_EQ("", p.text);
  EXPECT_EQ(1000u * 6 - 1, p.spans.size());  // "0:0-0" joined by blanks
  p = parse(links.c_str());
  EXPECT_EQ(500u * 4 - 1, p.links.size());  // "0=x" joined by blanks
  std::string opens;
  for (int k = 0; k < 300; ++k) opens += "</b><b>";
  p = parse(opens.c_str());
  EXPECT_EQ("</b>", p.text);
}

TEST(MarkupParse, FindLinkEntry) {
  MarkupText m;
  ASSERT_TRUE(parse_markup("<link=one></link><link=two>a</link><link=three>b</link>", m));
  EXPECT_STREQ("one", find_link_entry(m.links, 0));  // the first entry at a position wins
  EXPECT_STREQ("three", find_link_entry(m.links, 1));
  EXPECT_EQ(nullptr, find_link_entry(m.links, 2));
  EXPECT_EQ(nullptr, find_link_entry(nullptr, 0));
  free_markup(m);
}

}  // namespace
