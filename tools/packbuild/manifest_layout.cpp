// The layout's design in the manifest: pictures, the button bar's controls
// and the page records.
//
//   "pictures": ["side.bmp", {"name": "mark", "file": "mark.bmp"}, ...]
//   "button_bar_controls": [control, ...]
//   "pages": [{"page": 3, "like": 1, "flags", "colour", "text_colour",
//              "edit_colour", "side_panel": {width, colour, picture, flags},
//              "banner": {height, colour, text_colour, picture, flags,
//                         controls}, "controls": [control, ...]}, ...]
//   control: {"kind": "richtext", "id": 1000 or "text1",
//             "rect": [l, t, r or "fill", b], "style", "exstyle", "flags"}
// Pages are given by number or by name ("welcome", "licence", ...).
#include <stdio.h>

#include "bitmap.h"
#include "manifest_reader.h"

namespace manifest_reader {

namespace {

// Names accepted for a control's "kind"; get_named_or_number also takes a plain number, and
// read_control caps either at 0xFFFF so it fits the record's 16-bit kind.
const NamedValue kControlKinds[] = {
    {"static", kControlStatic},     {"edit", kControlEdit},   {"button", kControlButton},
    {"checkbox", kControlCheckbox}, {"radio", kControlRadio}, {"group", kControlGroup},
    {"progress", kControlProgress}, {"richtext", kControlRichText}};

// The same bits as the WS_CHILD, WS_VISIBLE, WS_TABSTOP and WS_EX_CLIENTEDGE entries of the tables
// below, kept as names so that default_style and the WS_CHILD check in read_styles use exactly the
// values the manifest names give.
const uint32_t kChild = 0x40000000, kVisible = 0x10000000, kTabStop = 0x00010000;
const uint32_t kClientEdge = 0x200;

// The common window, edit, button, static and progress styles. Values of
// one family may overlap (BS_ kinds are numbers, not bits): names are OR'd
// as given.
const NamedValue kStyles[] = {
    {"WS_CHILD", kChild},          {"WS_VISIBLE", kVisible},     {"WS_DISABLED", 0x08000000},
    {"WS_CLIPSIBLINGS", 0x04000000}, {"WS_BORDER", 0x00800000},  {"WS_VSCROLL", 0x00200000},
    {"WS_HSCROLL", 0x00100000},    {"WS_GROUP", 0x00020000},     {"WS_TABSTOP", kTabStop},
    {"ES_LEFT", 0x0},              {"ES_CENTER", 0x1},           {"ES_RIGHT", 0x2},
    {"ES_MULTILINE", 0x4},         {"ES_AUTOVSCROLL", 0x40},     {"ES_AUTOHSCROLL", 0x80},
    {"ES_NOHIDESEL", 0x100},       {"ES_READONLY", 0x800},       {"ES_WANTRETURN", 0x1000},
    {"ES_DISABLENOSCROLL", 0x2000}, {"ES_SUNKEN", 0x4000},
    {"BS_PUSHBUTTON", 0x0},        {"BS_DEFPUSHBUTTON", 0x1},    {"BS_CHECKBOX", 0x2},
    {"BS_AUTOCHECKBOX", 0x3},      {"BS_RADIOBUTTON", 0x4},      {"BS_GROUPBOX", 0x7},
    {"BS_AUTORADIOBUTTON", 0x9},   {"BS_LEFT", 0x100},           {"BS_RIGHT", 0x200},
    {"BS_CENTER", 0x300},          {"BS_MULTILINE", 0x2000},     {"BS_FLAT", 0x8000},
    {"SS_LEFT", 0x0},              {"SS_CENTER", 0x1},           {"SS_RIGHT", 0x2},
    {"SS_ETCHEDHORZ", 0x10},       {"SS_ETCHEDFRAME", 0x12},     {"SS_NOPREFIX", 0x80},
    {"SS_CENTERIMAGE", 0x200},     {"SS_SUNKEN", 0x1000},        {"PBS_SMOOTH", 0x1}};
const NamedValue kExStyles[] = {{"WS_EX_TRANSPARENT", 0x20},   {"WS_EX_CLIENTEDGE", kClientEdge},
                          {"WS_EX_STATICEDGE", 0x20000}, {"WS_EX_NOPARENTNOTIFY", 0x4}};
// Each table feeds get_flags for one field; side panel and banner flags end up OR'd into the
// page's single flags word, so they share it with the page's own "flags".
const NamedValue kControlFlags[] = {{"edit_colour", kControlEditColour}};
const NamedValue kSideFlags[] = {
    {"etched_line", kPageSideLine}, {"centred", kPageSideCentred}, {"sunken", kPageSideSunken}};
const NamedValue kBannerFlags[] = {{"etched_line", kPageBannerLine},
                             {"centred", kPageBannerCentred},
                             {"sunken", kPageBannerSunken},
                             {"picture_right", kPageBannerPictureRight}};

// The style a control of a kind gets when the manifest gives none.
void default_style(uint16_t kind, uint32_t& style, uint32_t& exstyle) {
  // Every kind starts as a visible child; a kind the switch does not name (static, progress, or a
  // bare number) keeps only that and no extended style.
  style = kChild | kVisible;
  exstyle = 0;
  switch (kind) {
    case kControlEdit:
      style |= kTabStop | 0x80;  // ES_AUTOHSCROLL
      exstyle = kClientEdge;
      break;
    case kControlButton: style |= kTabStop; break;
    // The kind's style equals the table's BS_ name: a checkbox gets
    // 0x40000000|0x10000000|0x10000|0x3 = 0x50010003, which includes BS_AUTOCHECKBOX; radio and
    // group use BS_AUTORADIOBUTTON and BS_GROUPBOX the same way.
    case kControlCheckbox: style |= kTabStop | 0x3; break;
    case kControlRadio: style |= kTabStop | 0x9; break;
    case kControlGroup: style |= 0x7; break;
    case kControlRichText: style |= 0x4 | 0x800; break;  // ES_MULTILINE, ES_READONLY
  }
}

// [left, top, right or "fill", bottom].
bool read_rect(Reader& r, const json& j, const std::string& path, ControlRecord& c) {
  // All four edges are required; a shorter or longer array fails before any edge is read.
  if (!j.is_array() || j.size() != 4) return fail(r, path, "expected [left, top, right, bottom]");
  int32_t* edges[] = {&c.left, &c.top, &c.right, &c.bottom};
  for (size_t i = 0; i < 4; ++i) {
    // "fill" is recognised only for the right edge; at any other index the string goes to get_i32
    // like any other value.
    if (i == 2 && j[i].is_string() && j[i].get<std::string>() == "fill") {
      c.right = kControlFill;
      continue;
    }
    if (!get_i32(r, j[i], at(path, i), *edges[i])) return false;
  }
  // The installer reads 0xFFFF as "fill"; a control really reaching that
  // far right must say so.
  if (c.right == kControlFill && !j[2].is_string())
    return fail(r, at(path, 2), "65535 means \"fill\": write \"fill\"");
  return true;
}

// "style", "exstyle" and "flags"; without a style, the kind's own.
bool read_styles(Reader& r, const json& j, const std::string& path, ControlRecord& c) {
  // The defaults are set first so that a control giving no "style" or "exstyle" keeps its kind's;
  // the WS_CHILD check below runs only on a given style, since every default already has it.
  default_style(c.kind, c.style, c.exstyle);
  const json* v;
  if ((v = member(j, "style"))) {
    if (!get_flags(r, *v, dot(path, "style"), kStyles, 0xFFFFFFFF, c.style)) return false;
    // Without it CreateWindowEx makes a window of its own, not a control.
    if (!(c.style & kChild)) return fail(r, dot(path, "style"), "lacks WS_CHILD");
  }
  if ((v = member(j, "exstyle")) &&
      !get_flags(r, *v, dot(path, "exstyle"), kExStyles, 0xFFFFFFFF, c.exstyle))
    return false;
  return !(v = member(j, "flags")) ||
         get_flags(r, *v, dot(path, "flags"), kControlFlags, 0xFFFFFFFF, c.flags);
}

bool read_control(Reader& r, const json& j, const std::string& path, ControlRecord& c) {
  // The record is reset so that nothing from an earlier use survives; kind is read before the
  // styles because read_styles picks its defaults from c.kind.
  c = ControlRecord();
  const json *kind, *id, *rect;
  uint32_t kind_value, id_value;
  if (!check_object(r, j, path, kControlKeys) || !(kind = required(r, j, path, "kind")) ||
      !get_named_or_number(r, *kind, dot(path, "kind"), kControlKinds, 0xFFFF, kind_value) ||
      !(id = required(r, j, path, "id")) ||
      !get_named_or_number(r, *id, dot(path, "id"), kControlNames, 0xFFFF, id_value))
    return false;
  c.kind = (uint16_t)kind_value;
  c.id = (uint16_t)id_value;
  return (rect = required(r, j, path, "rect")) && read_rect(r, *rect, dot(path, "rect"), c) &&
         read_styles(r, j, path, c);
}

bool read_controls(Reader& r, const json& j, const std::string& path,
                   std::vector<ControlRecord>& controls) {
  // Up to 0xFFFF controls; on a failure the vector keeps the records read so far, but the caller
  // stops on the false result.
  if (!check_array(r, j, path, 0xFFFF)) return false;
  controls.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i)
    if (!read_control(r, j[i], at(path, i), controls[i])) return false;
  return true;
}

// A .bmp file, named by its file name, or {"name", "file"}.
bool read_picture(Reader& r, const json& j, const std::string& path, PagePicture& picture) {
  // A plain string is itself the file field; in an object, "file" is required and "name" optional.
  const json* file = &j;
  std::string p = path;
  if (j.is_object()) {
    if (!check_object(r, j, path, kPictureKeys) || !(file = required(r, j, path, "file")))
      return false;
    p = dot(path, "file");
  }
  const json* name = j.is_object() ? member(j, "name") : nullptr;
  Bytes bmp;
  std::string problem;
  // The name first becomes the file text and is then replaced by "name" when given: "side.bmp" is
  // named "side.bmp", while {"name": "mark", "file": "mark.bmp"} is named "mark".
  if (!get_string(r, *file, p, picture.name) ||
      (name && !get_string(r, *name, dot(path, "name"), picture.name)) ||
      !read_file_field(r, *file, p, bmp))
    return false;
  // The file's bytes become the stored DIB; when packed_dib rejects them, its own reason is
  // reported at the file field.
  return packed_dib(bmp, picture.dib, problem) || fail(r, p, problem);
}

bool read_pictures(Reader& r, const json& j, const std::string& path,
                   std::vector<PagePicture>& pictures) {
  if (!check_array(r, j, path)) return false;
  pictures.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    if (!read_picture(r, j[i], at(path, i), pictures[i])) return false;
    // Each name is compared with every earlier one, because get_picture takes the first match and
    // a second picture of the same name could never be reached by name.
    for (size_t k = 0; k < i; ++k)
      if (pictures[k].name == pictures[i].name)
        return fail(r, at(path, i), "a second picture \"" + pictures[i].name + "\"");
  }
  return true;
}

// A picture number, or the name of one of the layout's pictures.
bool get_picture(Reader& r, const json& j, const std::string& path,
                 const std::vector<PagePicture>& pictures, int32_t& number) {
  if (j.is_string()) {
    std::string name = j.get<std::string>();
    for (size_t i = 0; i < pictures.size(); ++i) {
      if (pictures[i].name == name) {
        // Picture numbers count from 1: with pictures ["side.bmp", "mark"], "mark" becomes 2.
        number = (int32_t)i + 1;
        return true;
      }
    }
    return fail(r, path, "no picture \"" + name + "\" in layout.pictures");
  }
  uint32_t n;
  // A number may run from 0 up to the count of pictures, so with two pictures 3 fails.
  if (!get_u32(r, j, path, (uint32_t)pictures.size(), n)) return false;
  number = (int32_t)n;
  return true;
}

bool get_size(Reader& r, const json& j, const std::string& path, int32_t& out) {
  int64_t v;
  // Sizes run from 0 to 0x7FFF, so the cast to int32_t never changes the value.
  if (!get_integer(r, j, path, 0, 0x7FFF, v)) return false;
  out = (int32_t)v;
  return true;
}

bool read_side_panel(Reader& r, const json& j, const std::string& path,
                     const LayoutDesign& design, PageRecord& page) {
  if (!check_object(r, j, path, kSidePanelKeys)) return false;
  const json* v;
  uint32_t flags = 0;
  // Each field is optional; an absent one keeps what read_page set, such as kNoColour for the
  // colours.
  if ((v = member(j, "width")) && !get_size(r, *v, dot(path, "width"), page.side_width))
    return false;
  if ((v = member(j, "colour")) && !get_colour(r, *v, dot(path, "colour"), page.side_colour))
    return false;
  if ((v = member(j, "picture")) &&
      !get_picture(r, *v, dot(path, "picture"), design.pictures, page.side_picture))
    return false;
  if ((v = member(j, "flags")) &&
      !get_flags(r, *v, dot(path, "flags"), kSideFlags, 0xFFFFFFFF, flags))
    return false;
  // OR'd rather than assigned so that the page's own "flags", which read_page reads first, are
  // kept.
  page.flags |= flags;
  return true;
}

bool read_banner(Reader& r, const json& j, const std::string& path, const LayoutDesign& design,
                 PageRecord& page) {
  if (!check_object(r, j, path, kBannerKeys)) return false;
  const json* v;
  uint32_t flags = 0;
  if ((v = member(j, "height")) && !get_size(r, *v, dot(path, "height"), page.banner_height))
    return false;
  if ((v = member(j, "colour")) && !get_colour(r, *v, dot(path, "colour"), page.banner_colour))
    return false;
  if ((v = member(j, "text_colour")) &&
      !get_colour(r, *v, dot(path, "text_colour"), page.banner_text_colour))
    return false;
  if ((v = member(j, "picture")) &&
      !get_picture(r, *v, dot(path, "picture"), design.pictures, page.banner_picture))
    return false;
  if ((v = member(j, "flags")) &&
      !get_flags(r, *v, dot(path, "flags"), kBannerFlags, 0xFFFFFFFF, flags))
    return false;
  // Like the side panel, the banner's flags add to the page's flags instead of replacing them.
  page.flags |= flags;
  if ((v = member(j, "controls")) &&
      !read_controls(r, *v, dot(path, "controls"), page.banner_controls))
    return false;
  return true;
}

bool read_page(Reader& r, const json& j, const std::string& path, const LayoutDesign& design,
               PageRecord& page) {
  if (!check_object(r, j, path, kPageKeys)) return false;
  // Reset after the key check; all six colours then start as kNoColour, so any colour the entry
  // leaves out stays unset.
  page = PageRecord();
  page.colour = page.text_colour = page.edit_colour = kNoColour;
  page.side_colour = page.banner_colour = page.banner_text_colour = kNoColour;
  const json* v = required(r, j, path, "page");
  uint8_t number;
  if (!v || !get_page(r, *v, dot(path, "page"), number)) return false;
  page.number = number;
  // Read before the side panel and banner, whose flags are OR'd into this value afterwards;
  // reading it later would overwrite theirs.
  if ((v = member(j, "flags")) && !get_u32(r, *v, dot(path, "flags"), 0xFFFFFFFF, page.flags))
    return false;
  struct ColourField {
    const char* key;
    uint32_t* out;
  } colours[] = {{"colour", &page.colour},
                 {"text_colour", &page.text_colour},
                 {"edit_colour", &page.edit_colour}};
  for (const ColourField& f : colours)
    if ((v = member(j, f.key)) && !get_colour(r, *v, dot(path, f.key), *f.out)) return false;
  if ((v = member(j, "side_panel")) &&
      !read_side_panel(r, *v, dot(path, "side_panel"), design, page))
    return false;
  if ((v = member(j, "banner")) && !read_banner(r, *v, dot(path, "banner"), design, page))
    return false;
  if ((v = member(j, "controls")) && !read_controls(r, *v, dot(path, "controls"), page.controls))
    return false;
  return true;
}

// "like": N starts the entry from the entry of page N, given earlier in the
// list (`earlier`, read as `records`); the entry's own fields replace that
// page's fields whole.
bool resolve_like(Reader& r, const json& page, const std::string& path,
                  const std::vector<json>& earlier, const std::vector<PageRecord>& records,
                  json& out) {
  const json* like = member(page, "like");
  // An entry that is not an object, or has no "like", is passed on unchanged; read_page then
  // reports whatever is wrong with it.
  if (!page.is_object() || !like) {
    out = page;
    return true;
  }
  uint8_t n;
  if (!get_page(r, *like, dot(path, "like"), n)) return false;
  // `earlier` and `records` are filled in step by read_pages, so index i names the same page in
  // both; only pages read before this entry can match, and a later one fails.
  for (size_t i = 0; i < earlier.size(); ++i) {
    if (records[i].number == n) {
      out = earlier[i];
      // update replaces top-level keys whole: from earlier {"page": 1, "colour": ..., "banner":
      // {...}}, the entry {"page": 4, "like": 1, "colour": ...} gives page 4 with the new colour
      // and page 1's banner, while an entry giving "banner" replaces the whole banner object.
      // Because `earlier` holds resolved entries, a chain of "like"s carries through.
      out.update(page);
      out.erase("like");
      return true;
    }
  }
  return fail(r, dot(path, "like"), "no page " + std::to_string(n) + " earlier in layout.pages");
}

bool read_pages(Reader& r, const json& j, const std::string& path, LayoutDesign& d) {
  if (!check_array(r, j, path)) return false;
  std::vector<json> resolved;
  // Marks the page numbers already given, so a second entry for the same page fails.
  bool seen[kPageTableUsed] = {};
  for (size_t i = 0; i < j.size(); ++i) {
    json page;
    PageRecord record;
    if (!resolve_like(r, j[i], at(path, i), resolved, d.pages, page) ||
        !read_page(r, page, at(path, i), d, record))
      return false;
    if (seen[record.number])
      return fail(r, dot(at(path, i), "page"), "page " + std::to_string(record.number) + " twice");
    seen[record.number] = true;
    // Pushed together so that resolved[i] and d.pages[i] stay the same page for resolve_like.
    resolved.push_back(page);
    d.pages.push_back(record);
  }
  // The block holds them in page number order.
  std::vector<PageRecord> ordered;
  // Sorting waits until every entry is read because resolve_like pairs the two lists by index;
  // entries given as pages 3 then 1 are stored 1 then 3, at most one per number thanks to `seen`.
  for (int n = 0; n < kPageTableUsed; ++n)
    for (const PageRecord& record : d.pages)
      if (record.number == n) ordered.push_back(record);
  d.pages.swap(ordered);
  return true;
}

}  // namespace

bool read_layout_design(Reader& r, const json& j, const std::string& path, LayoutDesign& d) {
  const json* v;
  // Pictures are read before the pages, whose side panel and banner look names up in d.pictures;
  // read in the other order, every picture name would fail.
  if ((v = member(j, "pictures")) && !read_pictures(r, *v, dot(path, "pictures"), d.pictures))
    return false;
  if ((v = member(j, "button_bar_controls")) &&
      !read_controls(r, *v, dot(path, "button_bar_controls"), d.button_bar))
    return false;
  return !(v = member(j, "pages")) || read_pages(r, *v, dot(path, "pages"), d);
}

bool check_page_sequences(Reader& r, const Manifest& m) {
  const std::vector<PageRecord>& pages = m.layout.design.pages;
  // A layout without page records accepts any sequence.
  if (pages.empty()) return true;
  for (size_t l = 0; l < m.languages.size(); ++l) {
    const std::vector<uint8_t>& sequence = m.languages[l].pages;
    for (size_t i = 0; i < sequence.size(); ++i) {
      bool found = false;
      // Each sequence entry is searched for among all the page records; the first entry without
      // one fails, naming that entry under the language's "pages".
      for (const PageRecord& p : pages) found = found || p.number == sequence[i];
      if (!found)
        return fail(r, at(dot(at("languages", l), "pages"), i),
                    "page " + std::to_string(sequence[i]) + " has no record in layout.pages");
    }
  }
  return true;
}

}  // namespace manifest_reader
