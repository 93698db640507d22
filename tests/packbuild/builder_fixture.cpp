#include "builder_fixture.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include "core/package_format.h"
#include "package_writer.h"

BuildFolder::BuildFolder() : dir(make_temp_dir()) {
  stub = path("packsetup.exe");
  output = path("setup.exe");
  Bytes image(2000);
  for (size_t i = 0; i < image.size(); ++i) image[i] = (uint8_t)(i * 13 + 7);
  write_file(stub, image);
}

BuildFolder::~BuildFolder() { remove_tree(dir); }

// With PACKBUILD_MANIFEST_LOG set, every manifest read goes into that folder
// as NNNN.json, and NNNN.txt says "accepted", or "rejected", the field and
// the message on lines of their own: the schema's test checks the schema
// against what the reader accepts and refuses.
static void log_manifest(const std::string& json, bool accepted, const BuildError& error) {
  static int count = 0;
  const char* folder = getenv("PACKBUILD_MANIFEST_LOG");
  if (!folder || !*folder) return;
  char name[16];
  snprintf(name, sizeof name, "%04d", count++);
  std::string base = join_path(folder, name);
  write_file(base + ".json", text_bytes(json));
  std::string outcome =
      accepted ? "accepted\n" : "rejected\n" + error.field + "\n" + error.message + "\n";
  write_file(base + ".txt", text_bytes(outcome));
}

bool BuildFolder::build(const std::string& json, BuildError& error,
                        std::vector<std::string>* notes) const {
  Manifest manifest;
  std::string base = dir + "/";
  bool read = parse_manifest(json, base, manifest, error, definitions);
  log_manifest(json, read, error);
  bool built = read && build_installer(manifest, stub, uninstaller, output, error);
  if (notes) *notes = manifest.notes;
  return built;
}

PackageListing BuildFolder::build_and_read(const std::string& json) const {
  PackageListing listing;
  BuildError error;
  EXPECT_TRUE(build(json, error)) << error_text(error);
  EXPECT_EQ(kListOk, read_package(output, listing));
  return listing;
}

std::string picture(const std::string& name) {
  std::string json;
  for (char c : join_path(fixture_dir(), name)) {
    if (c == '\\') json += '\\';  // a Windows path inside a JSON string
    json += c;
  }
  return json;
}

std::vector<const ListedBlock*> blocks_of(const PackageListing& listing, uint16_t tag) {
  std::vector<const ListedBlock*> found;
  for (const ListedBlock& b : listing.blocks)
    if (b.tag == tag) found.push_back(&b);
  return found;
}

uint32_t u32_at(const Bytes& content, uint32_t offset) {
  return offset + 4 <= content.size() ? get_u32(&content[offset]) : 0xDEADBEEF;
}

// String group: u16 count, then count NUL-terminated texts.
std::string string_entry(const Bytes& record, int group, int index) {
  uint32_t at = u32_at(record, kLangStringGroups + 4 * group);
  if (at == 0 || at + 2 > record.size()) return "<absent>";
  uint32_t count = get_u16(&record[at]);
  if ((uint32_t)index >= count) return "<absent>";
  at += 2;
  for (int i = 0; i < index; ++i) at += (uint32_t)text_at(record, at).size() + 1;
  return text_at(record, at);
}
