// What packbuild tells: the files of each language in --list, with where
// each one's stream really is, and the few lines after a build.
#include <gtest/gtest.h>

#include <stdio.h>

#include "build_summary.h"
#include "builder_fixture.h"
#include "core/package_format.h"

namespace {

// The --list line of every record; "%S" stands for the record's stored size.
TEST(ListFiles, WhereAndHowEachFileIsStored) {
  BuildFolder folder;
  Bytes payload(30000);
  // The payload is larger than the 25,000-byte disk size, so the build must produce disk files, as
  // asserted after the build.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = (uint8_t)(i * 7919 >> 3);
  ASSERT_TRUE(write_file(folder.path("payload.bin"), payload));
  struct Case {
    int language;
    const char* record;
    const char* line;
  } cases[] = {
      {0, R"({"path": "a.txt", "hex": "616263"})", "file 0 a.txt: 3 bytes, zlib, %S stored"},
      {0, R"({"path": "b\\b.txt", "hex": "62626262", "storage": "bzip2",
              "flags": ["shared", "not_in_use"]})",
       "file 1 b\\b.txt: 4 bytes, bzip2, %S stored; not_in_use, shared"},
      {0, R"({"path": "Sans.ttf", "type": "fonts", "hex": "00"})",
       "file 2 Sans.ttf (fonts): 1 bytes, zlib, %S stored"},
      {0, R"({"path": "n.txt", "type": "named_folder", "target_folder": "D:\\Data", "hex": "00"})",
       "file 3 n.txt (in \"D:\\Data\"): 1 bytes, zlib, %S stored"},
      {0, R"({"path": "big.dat", "flags": ["external", "only_if_absent"], "size": 1234})",
       "file 4 big.dat: 1234 bytes, external; only_if_absent"},
      {0, R"({"path": "docs", "flags": ["folder"]})", "file 5 docs: 0 bytes, folder"},
      {0, R"({"path": "tool.exe", "flags": ["source_relative"]})",
       "file 6 tool.exe: 0 bytes, beside the installer"},
      {0, R"({"path": "a.txt", "hex": "61626364", "patch_base": 0})",
       "file 7 a.txt: 4 bytes, patch of file 0, %S stored"},
      {0, R"({"path": "d.txt", "hex": "6465", "storage": "bzip2", "flags": ["download"]})",
       "file 8 d.txt: 2 bytes, bzip2, %S stored in 0.bin"},
      {0, R"({"path": "u.exe", "uninstaller": true, "hex": "4D5A"})",
       "file 9 u.exe: 8 bytes, zlib, %S stored; uninstaller"},
      // After the payload and the first language's streams: on a disk file.
      {1, R"({"path": "late.txt", "hex": "6c617465", "storage": "bzip2"})",
       "file 0 late.txt: 4 bytes, bzip2, %S stored"},
      {1, R"({"path": "a.txt", "hex": "6162", "patch_base": {"language": 0, "file": 0}})",
       "file 1 a.txt: 2 bytes, patch of language 0 file 0, %S stored"},
  };
  std::string files[2];
  // Each language's records are joined with commas, in case order, into its files array.
  for (const Case& c : cases)
    files[c.language] += std::string(files[c.language].empty() ? "" : ",") + c.record;
  PackageListing listing = folder.build_and_read(
      R"({"layout": {"data_file_prefix": "http://example.com/"}, "data": {"payload": "payload.bin",
          "disk_size": 25000}, "languages": [{"files": [)" + files[0] + R"(]}, {"files": [)" +
      files[1] + "]}]}");
  ASSERT_FALSE(listing.disks.empty());
  std::string text = describe_package(folder.output, listing);
  auto lists = blocks_of(listing, kTagFileList);
  ASSERT_EQ(2u, lists.size());
  // The per-language index assumes the listing keeps records in the order the cases give them.
  size_t index[2] = {0, 0};
  for (const Case& c : cases) {
    ASSERT_LT(index[c.language], lists[c.language]->files.size()) << c.line;
    const ListedFile& f = lists[c.language]->files[index[c.language]++];
    std::string line = c.line;
    size_t s = line.find("%S");
    // Only the first "%S" is replaced, with the stored size that --list reports for that record.
    if (s != std::string::npos) line.replace(s, 2, std::to_string(f.stored_size));
    // Each file line stands alone, indented by six spaces.
    EXPECT_NE(std::string::npos, text.find("\n      " + line + "\n")) << line << "\n" << text;
  }

  // A data file that is not beside the installer: its method is unknown.
  ASSERT_EQ(0, remove(folder.path("0.bin").c_str()));
  ASSERT_EQ(kListOk, read_package(folder.output, listing));
  text = describe_package(folder.output, listing);
  EXPECT_NE(std::string::npos, text.find(": 2 bytes, stream, ")) << text;
}

TEST(ListFiles, RecordsCutShortAreSaid) {
  BuildFolder folder;
  // One record announced, four bytes of it given.
  PackageListing listing = folder.build_and_read(
      R"({"languages": [{"blocks": [{"tag": 5178, "hex": "0100000005000000"}]}]})");
  auto lists = blocks_of(listing, kTagFileList);
  ASSERT_EQ(1u, lists.size());
  EXPECT_TRUE(lists[0]->files_cut);
  std::string text = describe_package(folder.output, listing);
  EXPECT_NE(std::string::npos, text.find("\n      file records cut short\n")) << text;
}

// A null name leaves that field empty, and the summary then leaves it out.
LanguageSettings language(const char* version, const char* product, bool has_files) {
  LanguageSettings lang = LanguageSettings();
  if (version) lang.version_name = std::string(version);
  if (product) lang.product_name = std::string(product);
  lang.has_files = has_files;
  return lang;
}

// This is a file with a stream, size bytes of content, and the given stored size.
FileEntry stored_file(size_t size, uint32_t stored) {
  FileEntry f;
  f.has_stream = true;
  f.content.resize(size);
  f.stored_size = stored;
  return f;
}

// Language 0 packs 100 + 300 = 400 bytes into 50 + 100 = 150, and 150 / 400 is 37.5%, shown as
// 38%. The empty FileEntry counts as a file but adds no bytes. Language 3 packs 0 bytes into 9,
// and no percentage is printed for it.
TEST(BuildSummary, FilesWrittenAndPackingPerLanguage) {
  Manifest m;
  m.languages.push_back(language("English", "Lumen", true));
  m.languages[0].files = {stored_file(100, 50), stored_file(300, 100), FileEntry()};
  // The Windows-1252 byte 0xE9 appears in the summary as UTF-8 C3 A9.
  m.languages.push_back(language(nullptr, "Lumen \xE9", true));  // Windows-1252
  m.languages[1].files = {FileEntry()};
  m.languages.push_back(language("Deutsch", nullptr, false));
  m.languages.push_back(language(nullptr, nullptr, true));
  m.languages[3].files = {stored_file(0, 9)};
  // The summary lists the installer first, then the disks in order, then the data files, whatever
  // order they were written in. Five data files are collapsed into one line with their total of 1
  // + 2 + 3 + 4 + 5 = 15 bytes.
  struct Case {
    std::vector<WrittenFile> written;
    const char* files;
  } cases[] = {
      {{{"out/setup.exe", 1000, kWrittenInstaller}}, "wrote out/setup.exe (1000 bytes)\n"},
      {{{"out/0.bin", 7, kWrittenDataFile},
        {"out/setup.D01", 500, kWrittenDisk},
        {"out/setup.D02", 20, kWrittenDisk},
        {"out/setup.exe", 1000, kWrittenInstaller}},
       "wrote out/setup.exe (1000 bytes)\n"
       "wrote out/setup.D01 (500 bytes, disk 1)\n"
       "wrote out/setup.D02 (20 bytes, disk 2)\n"
       "wrote out/0.bin (7 bytes, data file)\n"},
      // More than four of a kind: one line.
      {{{"0.bin", 1, kWrittenDataFile},
        {"1.bin", 2, kWrittenDataFile},
        {"3.bin", 3, kWrittenDataFile},
        {"6.bin", 4, kWrittenDataFile},
        {"10.bin", 5, kWrittenDataFile},
        {"setup.exe", 100, kWrittenInstaller}},
       "wrote setup.exe (100 bytes)\n"
       "wrote 0.bin to 10.bin (5 data files, 15 bytes)\n"},
  };
  const std::string languages =
      "language 0: version \"English\", product \"Lumen\", 3 files, 400 bytes packed to 150 "
      "(38%)\n"
      "language 1: product \"Lumen \xC3\xA9\", 1 file (no data)\n"
      "language 2: version \"Deutsch\", no files\n"
      "language 3: 1 file, 0 bytes packed to 9\n";
  // The written-files lines come first and the per-language lines follow, identical in every case.
  for (const Case& c : cases) EXPECT_EQ(c.files + languages, describe_build(m, c.written));
}

}  // namespace
