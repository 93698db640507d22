/*
 * Reads and checks values out of a parsed JSON manifest for the rest of the manifest reader. Each
 * helper takes the Reader and a path string naming the value being read. On a mistake it stores
 * that path and a message in r.error through fail and returns false. Because a later fail
 * overwrites the error, callers return as soon as they get false. Paths are built with at and dot
 * as the reader goes down the tree, and substitute_definitions rewrites string values in place.
 */
#include "manifest_reader.h"

#include <ctype.h>
#include <stdio.h>

#include "ansi_text.h"

namespace manifest_reader {

namespace {

// Names accepted for a "storage" field, mapped to their Storage values; get_storage looks names up
// here, and its error lists them in this order.
const NamedValue kStorages[] = {
    {"plain", kStorePlain}, {"zlib", kStoreZlib}, {"bzip2", kStoreBzip2}};

// Joins the names with ", " for an error message: for kStorages this gives "plain, zlib, bzip2",
// and zero names give an empty string.
std::string known_names(const NamedValue* names, size_t count) {
  std::string list;
  for (size_t i = 0; i < count; ++i) list += std::string(i ? ", " : "") + names[i].name;
  return list;
}

}  // namespace

// Overwrites any earlier error and always returns false, so a caller can write return fail(...).
bool fail(Reader& r, const std::string& field, const std::string& message) {
  r.error.field = field;
  r.error.message = message;
  return false;
}

// Example: at("files", 2) gives "files[2]".
std::string at(const std::string& path, size_t i) {
  return path + "[" + std::to_string(i) + "]";
}

std::string dot(const std::string& path, const char* key) {
  // An empty path means the top level, so dot("", "storage") gives "storage" with no leading dot,
  // while dot("languages[1]", "files") gives "languages[1].files".
  return path.empty() ? std::string(key) : path + "." + key;
}

const json* member(const json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

const json* required(Reader& r, const json& object, const std::string& path, const char* key) {
  const json* j = member(object, key);
  // The error is recorded but null is still returned, so the caller must test it and return false
  // itself.
  if (!j) fail(r, dot(path, key), "missing");
  return j;
}

bool check_object(Reader& r, const json& j, const std::string& path, const KeySet& known) {
  if (!j.is_object()) return fail(r, path, "expected an object");
  // Stops at the first key that key_index cannot find in `known` and names that key's full path;
  // an empty object passes.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (key_index(known, it.key()) < 0)
      return fail(r, dot(path, it.key().c_str()), "unknown field");
  return true;
}

bool check_array(Reader& r, const json& j, const std::string& path, size_t max) {
  if (!j.is_array()) return fail(r, path, "expected an array");
  if (j.size() > max) return fail(r, path, "more than " + std::to_string(max) + " entries");
  return true;
}

bool get_integer(Reader& r, const json& j, const std::string& path, int64_t min, int64_t max,
                 int64_t& out) {
  if (!j.is_number_integer()) return fail(r, path, "expected an integer");
  // An unsigned value above `max` is caught before get<int64_t>, which cannot hold values past
  // INT64_MAX. For example, 2^64-1 with max 0xFFFFFFFF is too_big, so `out` becomes max and the
  // range message is given. `out` is written even when the call fails.
  bool too_big = j.is_number_unsigned() && j.get<uint64_t>() > (uint64_t)max;
  out = too_big ? max : j.get<int64_t>();
  if (too_big || out < min || out > max)
    return fail(r, path, "must be from " + std::to_string(min) + " to " + std::to_string(max));
  return true;
}

bool get_u32(Reader& r, const json& j, const std::string& path, uint32_t max, uint32_t& out) {
  int64_t v;
  // min is 0, so a negative value fails with "must be from 0 to max" before the narrowing cast.
  if (!get_integer(r, j, path, 0, max, v)) return false;
  out = (uint32_t)v;
  return true;
}

bool get_i32(Reader& r, const json& j, const std::string& path, int32_t& out) {
  int64_t v;
  if (!get_integer(r, j, path, INT32_MIN, INT32_MAX, v)) return false;
  out = (int32_t)v;
  return true;
}

bool get_u64(Reader& r, const json& j, const std::string& path, uint64_t& out) {
  if (!j.is_number_integer()) return fail(r, path, "expected an integer");
  // nlohmann::json holds parsed non-negative integers as unsigned, so a signed one here is
  // negative.
  if (!j.is_number_unsigned())
    return fail(r, path, "must be from 0 to " + std::to_string(UINT64_MAX));
  out = j.get<uint64_t>();
  return true;
}

bool get_bool(Reader& r, const json& j, const std::string& path, bool& out) {
  if (!j.is_boolean()) return fail(r, path, "expected true or false");
  out = j.get<bool>();
  return true;
}

bool get_colour(Reader& r, const json& j, const std::string& path, uint32_t& out) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    unsigned rgb;
    char tail;
    // If the hex run stops early, %c picks up the next character and the count becomes 2. So
    // "#12G456" is rejected even though it has seven characters.
    if (s.size() != 7 || s[0] != '#' || sscanf(s.c_str() + 1, "%6x%c", &rgb, &tail) != 1)
      return fail(r, path, "expected an integer or \"#RRGGBB\"");
    // Swaps the outer bytes into COLORREF order, with red lowest: "#112233" reads as 0x112233 and
    // is stored as 0x332211.
    out = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
    return true;
  }
  int64_t v;
  // -1 passes the range check and is cast to 0xFFFFFFFF.
  if (!get_integer(r, j, path, -1, 0xFFFFFFFFLL, v)) return false;
  out = (uint32_t)v;
  return true;
}

bool get_string(Reader& r, const json& j, const std::string& path, std::string& out) {
  if (!j.is_string()) return fail(r, path, "expected a string");
  out = j.get<std::string>();
  return true;
}

bool get_text(Reader& r, const json& j, const std::string& path, std::string& out) {
  std::string utf8, bad;
  if (!get_string(r, j, path, utf8)) return false;
  if (!utf8_to_ansi(utf8, out, bad)) return fail(r, path, "cannot be stored as ANSI text: " + bad);
  return true;
}

bool get_optional_text(Reader& r, const json& object, const std::string& path, const char* key,
                       Text& out) {
  const json* j = member(object, key);
  // An absent key leaves `out` unchanged and counts as success; a present key of the wrong type
  // still fails.
  if (!j) return true;
  std::string s;
  if (!get_text(r, *j, dot(path, key), s)) return false;
  out = s;
  return true;
}

bool get_named(Reader& r, const json& j, const std::string& path, const NamedValue* names,
               size_t count, uint32_t& out) {
  std::string s;
  if (!get_string(r, j, path, s)) return false;
  // Names are matched exactly, case included, and the first entry with that name wins.
  for (size_t i = 0; i < count; ++i) {
    if (s == names[i].name) {
      out = names[i].value;
      return true;
    }
  }
  return fail(r, path, "unknown value \"" + s + "\" (known: " + known_names(names, count) + ")");
}

bool get_named_or_number(Reader& r, const json& j, const std::string& path,
                         const NamedValue* names, size_t count, uint32_t max, uint32_t& out) {
  if (j.is_string()) return get_named(r, j, path, names, count, out);
  // Booleans, null, arrays and objects fail here. Any number, a float included, goes on to
  // get_u32, whose get_integer rejects non-integers.
  if (!j.is_number()) return fail(r, path, "expected a name or an integer");
  return get_u32(r, j, path, max, out);
}

bool get_flags(Reader& r, const json& j, const std::string& path, const NamedValue* names,
               size_t count, uint32_t max, uint32_t& out) {
  // A bare name or number takes the non-array path. Inside an array only names are accepted, so
  // [1, 2] fails at its first entry.
  if (!j.is_array()) return get_named_or_number(r, j, path, names, count, max, out);
  // An empty array yields 0, and a repeated name only sets the same bit again.
  out = 0;
  for (size_t i = 0; i < j.size(); ++i) {
    uint32_t bit;
    if (!get_named(r, j[i], at(path, i), names, count, bit)) return false;
    out |= bit;
  }
  return true;
}

bool get_page(Reader& r, const json& j, const std::string& path, uint8_t& page) {
  uint32_t v;
  // Uses the array overload, so every name in kPageNames is accepted and numbers run from 0 to
  // kPageTableUsed - 1.
  if (!get_named_or_number(r, j, path, kPageNames, kPageTableUsed - 1, v)) return false;
  page = (uint8_t)v;
  return true;
}

bool get_storage(Reader& r, const json& object, const std::string& path, Storage& out) {
  // Set before the lookup, so an absent field gives the default and a bad name also leaves the
  // default in place.
  out = r.default_storage;
  const json* j = member(object, "storage");
  if (!j) return true;
  uint32_t v;
  if (!get_named(r, *j, dot(path, "storage"), kStorages, v)) return false;
  out = (Storage)v;
  return true;
}

bool get_hex(Reader& r, const json& j, const std::string& path, Bytes& out) {
  std::string s;
  if (!get_string(r, j, path, s)) return false;
  std::string digits;
  for (char c : s)
    if (c != ' ') digits += c;
  if (digits.size() % 2) return fail(r, path, "expected an even number of hex digits");
  // Cleared only after the parity check; a later bad pair still leaves the bytes read so far in
  // `out`.
  out.clear();
  for (size_t i = 0; i < digits.size(); i += 2) {
    unsigned v;
    char pair[3] = {digits[i], digits[i + 1], 0};
    // The isxdigit tests are needed because %2x alone would accept a sign or stop after one digit,
    // reading "1g" as 1.
    if (!isxdigit((unsigned char)pair[0]) || !isxdigit((unsigned char)pair[1]) ||
        sscanf(pair, "%2x", &v) != 1)
      return fail(r, path, "expected hex digits");
    out.push_back((uint8_t)v);
  }
  return true;
}

bool read_file_field(Reader& r, const json& j, const std::string& path, Bytes& out,
                     std::string* resolved) {
  std::string name;
  if (!get_string(r, j, path, name)) return false;
  // An empty name is refused before it is joined to base_dir.
  if (name.empty()) return fail(r, path, "expected a file name");
  std::string file = resolve_path(r.base_dir, name);
  // The message names the file as written in the manifest, not the resolved path.
  if (!read_whole_file(file, out)) return fail(r, path, cannot_read(name));
  if (resolved) *resolved = file;
  return true;
}

bool get_content(Reader& r, const json& object, const std::string& path, const char* file_key,
                 Bytes& out, std::string* resolved) {
  const json* file = member(object, file_key);
  const json* hex = member(object, "hex");
  std::string either = std::string("\"") + file_key + "\" or \"hex\"";
  // Exactly one of the two keys must be present, and the error is reported on the object's path
  // rather than on either key.
  if (file && hex) return fail(r, path, "give either " + either + ", not both");
  if (file) return read_file_field(r, *file, dot(path, file_key), out, resolved);
  if (hex) return get_hex(r, *hex, dot(path, "hex"), out);
  // Example: with file_key "source" the message reads missing "source" or "hex".
  return fail(r, path, "missing " + either);
}

bool substitute_definitions(Reader& r, json& j, const std::string& path,
                            const Definitions& definitions) {
  if (j.is_string()) {
    // Edited through a reference, so the tree itself is changed.
    std::string& text = j.get_ref<std::string&>();
    // Strings without '$' are left alone and never reach expand_definitions.
    if (text.find('$') == std::string::npos) return true;
    std::string out, problem;
    if (!expand_definitions(text, definitions, out, problem)) return fail(r, path, problem);
    text = out;
  } else if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i)
      if (!substitute_definitions(r, j[i], at(path, i), definitions)) return false;
  } else if (j.is_object()) {
    // Only values are visited, so keys keep any '$' they contain. The first failing string stops
    // the walk, and strings visited before it stay expanded.
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!substitute_definitions(r, it.value(), dot(path, it.key().c_str()), definitions))
        return false;
  }
  return true;
}

}  // namespace manifest_reader
