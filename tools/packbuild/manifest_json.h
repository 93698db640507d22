// The manifest reader's JSON helpers, shared by the parts of the manifest
// that live in files of their own. Each reports a failure through the
// Reader's error, naming the field, and returns false.
#pragma once
#include <stdint.h>

#include <nlohmann/json.hpp>
#include <string>

#include "manifest.h"
#include "manifest_fields.h"

namespace manifest_json {

using nlohmann::json;

struct Reader {
  std::string base_dir;
  Storage default_storage;
  BuildError& error;
};

struct Name {
  const char* name;
  uint32_t value;
};

bool fail(Reader& r, const std::string& field, const std::string& message);
std::string at(const std::string& path, size_t i);        // path[i]
std::string dot(const std::string& path, const char* key);  // path.key
const json* member(const json& object, const char* key);
// An object whose every key is one of `known`.
bool check_object(Reader& r, const json& j, const std::string& path, const KeySet& known);
bool get_integer(Reader& r, const json& j, const std::string& path, int64_t min, int64_t max,
                 int64_t& out);
bool get_u32(Reader& r, const json& j, const std::string& path, uint32_t max, uint32_t& out);
bool get_i32(Reader& r, const json& j, const std::string& path, int32_t& out);
// A COLORREF: an integer (-1 for "system default") or "#RRGGBB".
bool get_colour(Reader& r, const json& j, const std::string& path, uint32_t& out);
bool get_string(Reader& r, const json& j, const std::string& path, std::string& out);
bool get_named(Reader& r, const json& j, const std::string& path, const Name* names, size_t count,
               uint32_t& out);
// A number, or an array of names OR'd together.
bool get_flags(Reader& r, const json& j, const std::string& path, const Name* names,
               size_t count, uint32_t max, uint32_t& out);
bool read_file_field(Reader& r, const json& j, const std::string& path, Bytes& out);
// Expands the definitions in every string value below `j` (keys stay as
// they are); a failure names the string's field.
bool substitute_definitions(Reader& r, json& j, const std::string& path,
                            const Definitions& definitions);

// The layout's pictures, button bar controls and pages (manifest_layout.cpp).
bool read_layout_design(Reader& r, const json& layout, const std::string& path,
                        LayoutDesign& design);
// Every page of every language's sequence has a page record, when the
// layout has any.
bool check_page_sequences(Reader& r, const Manifest& m);

}  // namespace manifest_json
