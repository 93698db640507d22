#include "action_lists_writer.h"

#include <nlohmann/json.hpp>

#include "action_lists.h"
#include "ansi_text.h"
#include "manifest_fields.h"
#include "package_format.h"

using nlohmann::json;

namespace {

void put_u32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(v >> (8 * i)));
}
void put_text(Bytes& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}
Bytes finish(Bytes b, size_t count, uint8_t key) {
  if (!count) return Bytes();
  b[0] = (uint8_t)count;
  b[1] = (uint8_t)(count >> 8);
  unscramble_list(b.data(), (uint32_t)b.size(), key);
  return b;
}

struct Parser {
  BuildError& error;
  bool failed;
  bool fail(const std::string& field, const std::string& message) {
    failed = true;
    error.field = field;
    error.message = message;
    return false;
  }
  bool known(const json& j, const std::string& path, const KeySet& keys) {
    if (!j.is_object()) return fail(path, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it)
      if (key_index(keys, it.key()) < 0) return fail(path + "." + it.key(), "unknown field");
    return true;
  }
  bool text(const json& j, const std::string& path, const char* key, std::string& out,
            bool required = true) {
    auto it = j.find(key);
    if (it == j.end()) return !required || fail(path + "." + key, "missing");
    if (!it->is_string()) return fail(path + "." + key, "expected a string");
    std::string bad;
    if (!utf8_to_ansi(it->get<std::string>(), out, bad))
      return fail(path + "." + key, "cannot be stored as ANSI text: " + bad);
    return true;
  }
  bool flag(const json& j, const std::string& path, const char* key, uint8_t bit, uint8_t& flags) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_boolean()) return fail(path + "." + key, "expected true or false");
    if (it->get<bool>()) flags |= bit;
    return true;
  }
  const json* list(const json& j, const std::string& path, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) return nullptr;
    if (!it->is_array()) {
      fail(path + "." + key, "expected an array");
      return nullptr;
    }
    if (it->size() > 0xFFFF) {
      fail(path + "." + key, "more than 65,535 entries");
      return nullptr;
    }
    return &*it;
  }
};

}  // namespace

Bytes encode_ini_list(const std::vector<IniListEntry>& entries) {
  Bytes b(2);
  for (const IniListEntry& e : entries) {
    b.push_back(e.flags);
    put_text(b, e.file);
    put_text(b, e.section);
    put_text(b, e.key);
    put_text(b, e.value);
  }
  return finish(b, entries.size(), kIniListKey);
}

Bytes encode_registry_list(const std::vector<RegistryListEntry>& entries) {
  Bytes b(2);
  for (const RegistryListEntry& e : entries) {
    put_u32(b, e.root_index);
    b.push_back(e.flags);
    put_text(b, e.key);
    put_text(b, e.name);
    put_text(b, e.data);
  }
  return finish(b, entries.size(), kRegistryListKey);
}

Bytes encode_file_edit_list(const std::vector<FileEditEntry>& entries) {
  Bytes b(2);
  for (const FileEditEntry& e : entries) {
    put_u32(b, e.offset);
    put_u32(b, (uint32_t)e.pattern.size());
    put_u32(b, 0);
    b.push_back(e.flags);
    put_text(b, e.file);
    put_text(b, e.text);
    b.insert(b.end(), e.pattern.begin(), e.pattern.end());
  }
  return finish(b, entries.size(), kFileEditListKey);
}

bool parse_action_lists(const std::string& language_json, const std::string& path,
                        ActionLists& lists, BuildError& error) {
  Parser p{error, false};
  json j = json::parse(language_json, nullptr, false);
  if (!j.is_object()) return p.fail(path, "expected an object");
  if (const json* v = p.list(j, path, "ini_entries")) {
    for (size_t i = 0; i < v->size(); ++i) {
      const json& e = (*v)[i];
      std::string at = path + ".ini_entries[" + std::to_string(i) + "]";
      IniListEntry entry{0, "", "", "", ""};
      if (!p.known(e, at, kIniEntryKeys) ||
          !p.text(e, at, "file", entry.file) || !p.text(e, at, "section", entry.section) ||
          !p.text(e, at, "key", entry.key) || !p.text(e, at, "value", entry.value) ||
          !p.flag(e, at, "only_if_absent", kIniOnlyIfAbsent, entry.flags))
        return false;
      lists.ini.push_back(entry);
    }
  } else if (p.failed) {
    return false;
  }
  if (const json* v = p.list(j, path, "registry_entries")) {
    static const char* kRoots[] = {"HKCR", "HKCU", "HKLM", "HKU"};
    for (size_t i = 0; i < v->size(); ++i) {
      const json& e = (*v)[i];
      std::string at = path + ".registry_entries[" + std::to_string(i) + "]";
      RegistryListEntry entry{1, 0, "", "", ""};
      if (!p.known(e, at, kRegistryEntryKeys))
        return false;
      auto root = e.find("root");
      if (root == e.end()) return p.fail(at + ".root", "missing");
      bool named = false;
      for (uint32_t k = 0; k < 4 && root->is_string(); ++k)
        if (root->get<std::string>() == kRoots[k]) entry.root_index = k, named = true;
      if (!named) {
        if (!root->is_number_unsigned() || root->get<uint64_t>() > 4)
          return p.fail(at + ".root", "expected \"HKCR\", \"HKCU\", \"HKLM\", \"HKU\" or 0 to 4");
        entry.root_index = root->get<uint32_t>();
      }
      if (!p.text(e, at, "key", entry.key) || !p.text(e, at, "name", entry.name, false) ||
          !p.text(e, at, "data", entry.data, false) ||
          !p.flag(e, at, "number", kRegNumber, entry.flags) ||
          !p.flag(e, at, "only_if_absent", kRegOnlyIfAbsent, entry.flags) ||
          !p.flag(e, at, "delete", kRegDelete, entry.flags))
        return false;
      if (entry.key.empty()) return p.fail(at + ".key", "must not be empty");
      lists.registry.push_back(entry);
    }
  } else if (p.failed) {
    return false;
  }
  if (const json* v = p.list(j, path, "file_edits")) {
    for (size_t i = 0; i < v->size(); ++i) {
      const json& e = (*v)[i];
      std::string at = path + ".file_edits[" + std::to_string(i) + "]";
      FileEditEntry entry{0, 0, "", "", Bytes()};
      if (!p.known(e, at, kFileEditKeys) ||
          !p.text(e, at, "file", entry.file) || !p.text(e, at, "text", entry.text) ||
          !p.flag(e, at, "append", kEditAppend, entry.flags) ||
          !p.flag(e, at, "new_line", kEditNewLine, entry.flags))
        return false;
      std::string after;
      if (!p.text(e, at, "after", after, false)) return false;
      bool has_offset = e.contains("offset"), has_after = e.contains("after");
      int places = has_offset + has_after + !!(entry.flags & kEditAppend);
      if (places != 1)
        return p.fail(at, "needs exactly one of \"offset\", \"after\" and \"append\"");
      if ((entry.flags & kEditNewLine) && !(entry.flags & kEditAppend))
        return p.fail(at + ".new_line", "only with \"append\"");
      if (has_offset) {
        const json& o = e["offset"];
        if (!o.is_number_unsigned() || o.get<uint64_t>() >= kEditAfterPattern)
          return p.fail(at + ".offset", "expected 0 to 4294967294");
        entry.offset = o.get<uint32_t>();
      }
      if (has_after) {
        if (after.empty()) return p.fail(at + ".after", "must not be empty");
        entry.offset = kEditAfterPattern;
        entry.pattern.assign(after.begin(), after.end());
      }
      lists.edits.push_back(entry);
    }
  } else if (p.failed) {
    return false;
  }
  return true;
}
