// The manifest reader: one Reader over the parsed JSON, the helpers every
// part of the manifest reads its fields with, and the parts that live in
// files of their own. A helper that meets a mistake records it in the
// Reader's error, naming the field by its path
// ("languages[1].files[0].flags[2]"), and returns false. Each kind of
// mistake has one wording:
//   unknown field                          a key the object does not have
//   missing                                a field that must be given
//   expected an object / an array / a string / an integer / true or false /
//     a name or an integer                 a value of another type
//   must be from MIN to MAX                an integer out of range
//   unknown value "x" (known: a, b, ...)   a name that is not one of the names
//   more than N entries                    an array that is too long
//   also given as FIELD                    a string table entry given twice
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <nlohmann/json.hpp>
#include <string>

#include "manifest.h"
#include "manifest_fields.h"

namespace manifest_reader {

using nlohmann::json;

struct Reader {
  std::string base_dir;     // relative file names count from here
  Storage default_storage;  // the manifest's "storage"
  BuildError& error;
};

bool fail(Reader& r, const std::string& field, const std::string& message);
std::string at(const std::string& path, size_t i);          // path[i]
std::string dot(const std::string& path, const char* key);  // path.key

const json* member(const json& object, const char* key);
// The member, or null after "missing".
const json* required(Reader& r, const json& object, const std::string& path, const char* key);
// An object whose every key is one of `known`.
bool check_object(Reader& r, const json& j, const std::string& path, const KeySet& known);
// An array of at most `max` entries.
bool check_array(Reader& r, const json& j, const std::string& path, size_t max = 0xFFFFFFFF);

bool get_integer(Reader& r, const json& j, const std::string& path, int64_t min, int64_t max,
                 int64_t& out);
bool get_u32(Reader& r, const json& j, const std::string& path, uint32_t max, uint32_t& out);
bool get_i32(Reader& r, const json& j, const std::string& path, int32_t& out);
bool get_u64(Reader& r, const json& j, const std::string& path, uint64_t& out);
bool get_bool(Reader& r, const json& j, const std::string& path, bool& out);
// A COLORREF: an integer (-1 for "system default") or "#RRGGBB".
bool get_colour(Reader& r, const json& j, const std::string& path, uint32_t& out);
bool get_string(Reader& r, const json& j, const std::string& path, std::string& out);
// A string stored as ANSI (Windows-1252) text.
bool get_text(Reader& r, const json& j, const std::string& path, std::string& out);
// object[key] as ANSI text when it is there.
bool get_optional_text(Reader& r, const json& object, const std::string& path, const char* key,
                       Text& out);
bool get_named(Reader& r, const json& j, const std::string& path, const NamedValue* names,
               size_t count, uint32_t& out);
// A name, or an integer from 0 to `max`.
bool get_named_or_number(Reader& r, const json& j, const std::string& path,
                         const NamedValue* names, size_t count, uint32_t max, uint32_t& out);
// An integer from 0 to `max`, a name, or an array of names OR'd together.
bool get_flags(Reader& r, const json& j, const std::string& path, const NamedValue* names,
               size_t count, uint32_t max, uint32_t& out);

template <size_t N>
bool get_named(Reader& r, const json& j, const std::string& path, const NamedValue (&names)[N],
               uint32_t& out) {
  return get_named(r, j, path, names, N, out);
}
template <size_t N>
bool get_named_or_number(Reader& r, const json& j, const std::string& path,
                         const NamedValue (&names)[N], uint32_t max, uint32_t& out) {
  return get_named_or_number(r, j, path, names, N, max, out);
}
template <size_t N>
bool get_flags(Reader& r, const json& j, const std::string& path, const NamedValue (&names)[N],
               uint32_t max, uint32_t& out) {
  return get_flags(r, j, path, names, N, max, out);
}

// A page number from 0 to 12, or a page's name.
bool get_page(Reader& r, const json& j, const std::string& path, uint8_t& page);
// object["storage"], else the manifest's default.
bool get_storage(Reader& r, const json& object, const std::string& path, Storage& out);
// Pairs of hex digits; blanks between them are ignored.
bool get_hex(Reader& r, const json& j, const std::string& path, Bytes& out);
// The bytes of the file the field names; `resolved`, when given, receives
// its path.
bool read_file_field(Reader& r, const json& j, const std::string& path, Bytes& out,
                     std::string* resolved = nullptr);
// Content from object[file_key] ("file", "source") or "hex", exactly one.
bool get_content(Reader& r, const json& object, const std::string& path, const char* file_key,
                 Bytes& out, std::string* resolved = nullptr);
// Expands the definitions in every string value below `j` (keys stay as
// they are); a failure names the string's field.
bool substitute_definitions(Reader& r, json& j, const std::string& path,
                            const Definitions& definitions);

// Raw blocks, before the language records or in one (manifest.cpp).
bool read_raw_blocks(Reader& r, const json& j, const std::string& path, bool in_language,
                     std::vector<RawBlock>& blocks);
// A language record's fields, its strings and blocks (manifest_language.cpp).
bool read_language(Reader& r, const json& j, const std::string& path, LanguageSettings& lang);
// "ini_entries", "registry_entries", "file_edits" (manifest_actions.cpp).
bool read_action_lists(Reader& r, const json& language, const std::string& path,
                       ActionLists& lists);
// "files" and "uninstall_keys" (manifest_files.cpp).
bool read_language_files(Reader& r, const json& language, const std::string& path,
                         LanguageSettings& lang);
// The layout's pictures, button bar controls and pages (manifest_layout.cpp).
bool read_layout_design(Reader& r, const json& layout, const std::string& path,
                        LayoutDesign& design);
// Every page of every language's sequence has a page record, when the
// layout has any.
bool check_page_sequences(Reader& r, const Manifest& m);

}  // namespace manifest_reader
