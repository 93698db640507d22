// File lists built from the manifest's "files": every record field as the
// installer's record reader sees it, the streams in the data area decoded
// by the installer's decoders, and the manifest errors.
#include <gtest/gtest.h>

#include "builder_fixture.h"
#include "core/file_record.h"
#include "core/package_format.h"
#include "core/streams.h"

namespace {

// Five records that use every field: the uninstaller, a zlib file with times and run and shortcut
// fields, a bzip2 file bound for a named folder with version and language checks, a folder with no
// content, and an external file with only a size; the file_prefix and one uninstall key come
// along.
const char* kFiles = R"({"file_prefix": {"hex": "4D5A"}, "languages": [{
  "files": [
    {"path": "uninst.exe", "uninstaller": true, "hex": "AABB"},
    {"path": "a.txt", "hex": "616263", "storage": "zlib", "flags": ["times", "not_in_use"],
     "times": [1, 2, 129120000000000000], "windows": ["xp", "vista"], "event": 2,
     "run_options": 3, "menu_folders": "Sample;Tools", "menu_name": "A", "menu_arguments": "/x",
     "menu_icon": "a.ico", "desktop_name": "A on the desktop", "desktop_arguments": "/d",
     "desktop_icon": "d.ico", "parameters": "-p", "icon_index": 2, "menu_show": 3,
     "desktop_show": 1, "extra_flags": ["read_only"], "dotnet": 5},
    {"path": "b.dll", "hex": "00010203040506070809", "storage": "bzip2", "type": "named_folder",
     "target_folder": "#AppData#\\Maker", "flags": ["version_check", "language_check",
     "self_registering"], "version": "1.2.3.4", "translation": 67371017,
     "registration": "type_library"},
    {"path": "Logs", "flags": ["folder"]},
    {"path": "manual.pdf", "flags": ["external"], "size": 1234}],
  "uninstall_keys": [{"root": "HKLM", "key": "Software\\Maker"}]}]})";

// Checks each record's fields against want, then decodes each stream straight out of the built
// installer with the installer's own decoder.
TEST(FileList, EveryFieldAndStream) {
  BuildFolder folder;
  PackageListing listing = folder.build_and_read(kFiles);
  auto lists = blocks_of(listing, kTagFileList);
  ASSERT_EQ(1u, lists.size());
  Bytes list = lists[0]->content;
  // The list starts with a u32 record count, here the five files of the manifest.
  ASSERT_EQ(5u, u32_at(list, 0));
  // For a.txt, event 2 appears in the flags as 2u << 24, run_options 3 as 3u << 27 and dotnet 5 in
  // the extra flags as 5 << 20; the uninstaller's 10 bytes are its two hex bytes followed by eight
  // more from the builder.
  struct Want {
    uint16_t state, icon;
    uint32_t flags, extra, type, size;
    bool stream;
    Bytes content;
    uint8_t method;
  } want[] = {
      {kStateUninstaller, 0, 0xFE000, 0, 0, 10, true, {0xAA, 0xBB, 0x35, 0x12, 0, 0, 0, 0, 0, 0}, 1},
      {0, 2, 0xC0000 | 0x8 | 0x1 | 2u << 24 | 3u << 27, 0x1000 | 3 | 1 << 2 | 5 << 20, 0, 3, true,
       {'a', 'b', 'c'}, 1},
      {0, 0, 0xFE000 | 0x2 | 0x4 | 0x1000, 0x4000, 8, 10, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 2},
      {0, 0, 0xFE000 | 0x200, 0, 0, 0, false, {}, 0},
      {0, 0, 0xFE000 | 0x20, 0, 0, 1234, false, {}, 0},
  };
  FileHandle installer = open_for_reading(folder.output.c_str());
  ASSERT_TRUE(is_valid(installer));
  // Records start after the 4-byte count, and each one's length field gives the step to the next.
  uint32_t at = 4;
  for (uint32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const uint8_t* r = &list[at];
    uint32_t length = record_u32(r, kRecLength);
    // file_record_is_sound checks the record before any of its fields is trusted to be inside it.
    ASSERT_TRUE(file_record_is_sound(r, length));
    const Want& w = want[i];
    EXPECT_EQ(w.state, record_state(r));
    EXPECT_EQ(w.icon, get_u16(r + kRecIconIndex));
    EXPECT_EQ(w.flags, record_u32(r, kRecFlags));
    EXPECT_EQ(w.extra, record_u32(r, kRecExtraFlags));
    EXPECT_EQ(w.type, record_u32(r, kRecType));
    EXPECT_EQ(w.size, record_u32(r, kRecSize));
    EXPECT_EQ(0u, record_u32(r, kRecRunData));
    // The base index of each record equals its position in the list.
    EXPECT_EQ(i, record_u32(r, kRecBaseIndex));
    uint32_t stored = record_u32(r, kRecStoredSize);
    if (w.stream) {
      uint32_t c = 0;
      // The checksum turns the sum left by one bit and adds the byte: for "abc" it goes 97, then
      // 97*2+98=292, then 292*2+99=683.
      for (uint8_t b : w.content) c = ((c << 1) | (c >> 31)) + b;
      EXPECT_EQ(c, record_u32(r, kRecChecksum));
      SetupState state;
      init_setup_state(state);
      Bytes out(w.content.size());
      // The record's data offset counts from 4 bytes past listing.data_size_offset.
      ASSERT_TRUE(seek_file(installer, listing.data_size_offset + 4 + record_u32(r, kRecDataOffset)));
      uint8_t method;
      // The stream's first byte names its method; the zlib files expect 1 and the bzip2 file 2.
      ASSERT_EQ(0, read_exact(installer, &method, 1));
      EXPECT_EQ(w.method, method);
      // The seek goes back to the same place so that decode_to_memory starts at the method byte as
      // well.
      ASSERT_TRUE(seek_file(installer, listing.data_size_offset + 4 + record_u32(r, kRecDataOffset)));
      EXPECT_EQ(0, decode_to_memory(state, out.data(), installer, (uint32_t)out.size(), stored));
      EXPECT_EQ(w.content, out);
    } else {
      // The folder and the external file have no stream, so their stored size is 0.
      EXPECT_EQ(0u, stored);
    }
    at += length;
  }
  close_file(installer);
  // u32_at(list, 4) is read as the first record's length, which skips the uninstaller and lands on
  // a.txt.
  const uint8_t* a = &list[4 + u32_at(list, 4)];
  const uint8_t* times = file_record_times(a);
  ASSERT_NE(nullptr, times);
  EXPECT_EQ(1u, get_u32(times));
  EXPECT_EQ(2u, get_u32(times + 8));
  // The third time is 64 bits wide, joined from the low u32 at +16 and the high one at +20; the
  // first two are checked by their low halves only.
  EXPECT_EQ(129120000000000000ull, get_u32(times + 16) | (uint64_t)get_u32(times + 20) << 32);
  const char* strings[] = {"a.txt", "Sample;Tools", "A", "/x", "a.ico", "A on the desktop",
                           "/d", "d.ico", "-p"};
  // The nine strings read back in manifest order, index 0 being the path.
  for (int s = 0; s < 9; ++s) EXPECT_STREQ(strings[s], file_record_string(a, s));
  const uint8_t* b = a + record_u32(a, kRecLength);
  EXPECT_EQ(0x10002u, get_u32(b + kRecFixedSize));
  EXPECT_EQ(0x30004u, get_u32(b + kRecFixedSize + 4));
  EXPECT_EQ(67371017u, get_u32(b + kRecFixedSize + 16));
  EXPECT_STREQ("#AppData#\\Maker", file_record_string(b, kStrTargetFolder));

  auto keys = blocks_of(listing, kTagUninstallKeys);
  ASSERT_EQ(1u, keys.size());
  // The 4 + 4 + 2 + 14 byte is the length computed in place, and the 14 before the text is the
  // length of "Software\Maker" (8 + 1 + 5 characters).
  Bytes k = {0x37, 0x12, 0, 0, 4 + 4 + 2 + 14, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0x80, 14, 0};
  for (char c : std::string("Software\\Maker")) k.push_back((uint8_t)c);
  EXPECT_EQ(k, keys[0]->content);
  auto prefix = blocks_of(listing, kTagFilePrefix);
  ASSERT_EQ(1u, prefix.size());
  // The file_prefix given as hex 4D5A becomes a block of its own holding exactly those two bytes.
  EXPECT_EQ((Bytes{0x4D, 0x5A}), prefix[0]->content);
}

// With store_incompressible, a file the compressor cannot shrink goes into
// stored zlib blocks; the others, the uninstaller and the default keep theirs.
TEST(FileList, IncompressibleFilesAreStored) {
  // noise is 3000 bytes, the top byte of each step of a linear congruential generator, which
  // neither compressor can shrink; text is "line" repeated 300 times, which compresses well.
  std::string noise, text;
  uint32_t x = 12345;
  for (int i = 0; i < 3000; ++i) {
    x = x * 1103515245u + 12345u;
    char hex[3];
    snprintf(hex, sizeof hex, "%02X", (unsigned)(x >> 24));
    noise += hex;
  }
  for (int i = 0; i < 300; ++i) text += "6C696E65";  // "line"
  std::string files = R"("files": [
      {"path": "u.exe", "uninstaller": true, "hex": "4D5A"},
      {"path": "noise.bin", "hex": ")" + noise + R"(", "storage": "bzip2"},
      {"path": "noise.z", "hex": ")" + noise + R"(", "storage": "zlib"},
      {"path": "text.txt", "hex": ")" + text + R"(", "storage": "bzip2"}])";
  // The four methods are those of u.exe, noise.bin, noise.z and text.txt. Only noise.bin changes:
  // it asks for bzip2 (2), and store_incompressible true turns it into 1, while leaving the option
  // out gives the same as false.
  struct Case {
    const char* option;
    uint8_t methods[4];
  } cases[] = {
      {"", {1, 2, 1, 2}},
      {R"("store_incompressible": false,)", {1, 2, 1, 2}},
      {R"("store_incompressible": true,)", {1, 1, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    BuildFolder folder;
    PackageListing listing = folder.build_and_read(std::string("{") + c.option +
                                                   R"("languages": [{)" + files + "}]}");
    Bytes list = blocks_of(listing, kTagFileList)[0]->content;
    FileHandle installer = open_for_reading(folder.output.c_str());
    ASSERT_TRUE(is_valid(installer));
    uint32_t at = 4;
    for (uint32_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const uint8_t* r = &list[at];
      uint32_t data = listing.data_size_offset + 4 + record_u32(r, kRecDataOffset);
      uint8_t method = 0;
      ASSERT_TRUE(seek_file(installer, data));
      ASSERT_EQ(0, read_exact(installer, &method, 1));
      EXPECT_EQ(c.methods[i], method);
      Bytes out(record_u32(r, kRecSize));
      SetupState state;
      init_setup_state(state);
      ASSERT_TRUE(seek_file(installer, data));
      EXPECT_EQ(0, decode_to_memory(state, out.data(), installer, (uint32_t)out.size(),
                                    record_u32(r, kRecStoredSize)));
      uint32_t sum = 0;
      for (uint8_t b : out) sum = ((sum << 1) | (sum >> 31)) + b;
      EXPECT_EQ(record_u32(r, kRecChecksum), sum);
      // When noise.bin is stored, its stored size stays under its 3000 raw bytes plus 20, leaving
      // only a little framing around them.
      if (i == 1 && method == 1) {
        EXPECT_LT(record_u32(r, kRecStoredSize), 3000u + 20);
      }
      at += record_u32(r, kRecLength);
    }
    close_file(installer);
  }
  BuildFolder folder;
  BuildError error;
  // The option must be a boolean; 1 is refused and the error names the option's field.
  EXPECT_FALSE(folder.build(R"({"store_incompressible": 1, "languages": [{}]})", error));
  EXPECT_EQ("store_incompressible", error.field);
}

// Both languages mark the same uninstaller, yet its content becomes a single file_prefix block.
TEST(FileList, UninstallerBecomesTheFilePrefix) {
  BuildFolder folder;
  ASSERT_TRUE(write_file(folder.path("u.exe"), text_bytes("MZ program")));
  PackageListing listing = folder.build_and_read(R"({"languages": [
    {"files": [{"path": "u.exe", "source": "u.exe", "uninstaller": true}]},
    {"files": [{"path": "u.exe", "source": "u.exe", "uninstaller": true}]}]})");
  auto prefix = blocks_of(listing, kTagFilePrefix);
  ASSERT_EQ(1u, prefix.size());
  EXPECT_EQ(text_bytes("MZ program"), prefix[0]->content);
  // In each language's list, the size of the first record, the uninstaller, is read as 8.
  for (const ListedBlock* list : blocks_of(listing, kTagFileList))
    EXPECT_EQ(8u, u32_at(list->content, 4 + kRecSize));  // only the placeholder
}

// The run fields by name: event, options and the .NET Framework version of
// a prerequisite, as the installer reads them.
TEST(FileList, RunFieldsByName) {
  BuildFolder folder;
  PackageListing listing = folder.build_and_read(R"({"languages": [{"files": [
    {"path": "a.exe", "hex": "00", "event": "after_files", "run_options": ["wait_and_delete"],
     "dotnet": "2.0", "parameters": "/q #InstallDir#"},
    {"path": "b.pdf", "hex": "00", "event": "on_request", "run_options": ["document", "ask_first"]},
    {"path": "c.exe", "hex": "00", "event": "end_page", "run_options": ["wait", "after_restart"],
     "dotnet": "3.5"},
    {"path": "d.exe", "hex": "00", "event": "after_wizard", "run_options": 2, "dotnet": 1}]}]})");
  // Events and run options given by name set the same top-byte bits as numbers: after_files is 1,
  // end_page 2, after_wizard 3 and on_request 4, and the numeric run_options 2 gives 2 << 27 =
  // 0x10000000.
  Bytes list = blocks_of(listing, kTagFileList)[0]->content;
  struct Want {
    uint32_t run, extra;
  } want[] = {{1u << 24 | 0x30000000, 3 << 20},
              {4u << 24 | 0x48000000, 0},
              {2u << 24 | 0x90000000, 5 << 20},
              {3u << 24 | 0x10000000, 1 << 20}};
  const uint8_t* r = &list[4];
  for (const Want& w : want) {
    // Only the top byte of the flags, which holds the event and the run options, is compared.
    EXPECT_EQ(w.run, record_u32(r, kRecFlags) & 0xFF000000);
    EXPECT_EQ(w.extra, record_u32(r, kRecExtraFlags));
    r += record_u32(r, kRecLength);
  }
  EXPECT_STREQ("/q #InstallDir#", file_record_string(&list[4], kStrParameters));
}

// Every case must fail the build with error.field naming the culprit, including each path that
// would leave its folder, such as .., a drive letter, a leading backslash, or a stream suffix
// after a colon.
TEST(FileList, ManifestErrors) {
  struct Case {
    const char* files;
    const char* field;
  } cases[] = {
      {R"([{"hex": "00"}])", "languages[0].files[0].path"},
      {R"([{"path": "a"}])", "languages[0].files[0]"},
      {R"([{"path": "a", "source": "missing.bin"}])", "languages[0].files[0].source"},
      {R"([{"path": "a", "hex": "00", "flags": ["version_check"]}])", "languages[0].files[0]"},
      {R"([{"path": "a", "hex": "00", "flags": ["times"]}])", "languages[0].files[0]"},
      {R"([{"path": "a", "hex": "00", "type": "named_folder"}])",
       "languages[0].files[0].target_folder"},
      {R"([{"path": "a", "hex": "00", "flags": ["bogus"]}])", "languages[0].files[0].flags[0]"},
      {R"([{"path": "a", "hex": "00", "storage": "plain"}])", "languages[0].files[0].storage"},
      {R"([{"path": "a", "uninstaller": true}, {"path": "b", "uninstaller": true}])",
       "languages[0].files[1]"},
      {R"([{"path": "a", "hex": "00", "size": 3}])", "languages[0].files[0].size"},
      {R"([{"path": "a", "uninstaller": true, "hex": ""}])", "languages[0].files[0]"},
      {R"([{"path": "a", "hex": "00", "event": "soon"}])", "languages[0].files[0].event"},
      {R"([{"path": "a", "hex": "00", "event": 8}])", "languages[0].files[0].event"},
      {R"([{"path": "a", "hex": "00", "event": ["end_page", "on_request"]}])",
       "languages[0].files[0].event"},
      {R"([{"path": "a", "hex": "00", "run_options": ["wait", "quickly"]}])",
       "languages[0].files[0].run_options[1]"},
      {R"([{"path": "a", "hex": "00", "dotnet": "4.0"}])", "languages[0].files[0].dotnet"},
      // Paths the installer would refuse mid-run: out of their folder.
      {R"([{"path": "..\\evil.dll", "hex": "00"}])", "languages[0].files[0].path"},
      {R"([{"path": "sub\\..\\..\\evil.dll", "hex": "00"}])", "languages[0].files[0].path"},
      {R"([{"path": "C:\\evil.dll", "hex": "00"}])", "languages[0].files[0].path"},
      {R"([{"path": "\\evil.dll", "hex": "00"}])", "languages[0].files[0].path"},
      {R"([{"path": "file.txt:stream", "hex": "00"}])", "languages[0].files[0].path"},
      {R"([{"path": "a.txt", "hex": "00"}, {"path": "Docs\\..\\..\\x", "hex": "00",
          "type": "documents"}])", "languages[0].files[1].path"},
  };
  // Each files array is wrapped as the only language of a fresh manifest in a folder of its own.
  for (const Case& c : cases) {
    BuildFolder folder;
    BuildError error;
    EXPECT_FALSE(folder.build(std::string(R"({"languages": [{"files": )") + c.files + "}]}", error))
        << c.files;
    EXPECT_EQ(c.field, error.field) << c.files << ": " << error_text(error);
  }
  BuildFolder folder;
  BuildError error;
  // A raw block with tag 5178 next to the files is refused, and the error names the blocks field.
  EXPECT_FALSE(folder.build(R"({"languages": [{"files": [],
      "blocks": [{"tag": 5178, "hex": "00000000"}]}]})", error));
  EXPECT_EQ("languages[0].blocks", error.field);

  // A flat destination appends the name only; a source-relative record is
  // never written: both build.
  for (const char* files : {R"([{"path": "..\\lib\\tool.dll", "hex": "00", "type": "windows"}])",
                            R"([{"path": "..\\viewer.exe", "flags": ["source_relative"]}])"}) {
    // Each of these builds in a folder of its own and must succeed, even though its path starts
    // with ..\.
    BuildFolder ok;
    EXPECT_TRUE(ok.build(std::string(R"({"languages": [{"files": )") + files + "}]}", error))
        << files << ": " << error_text(error);
  }
}

}  // namespace

namespace {

// Records with flag "download" keep their streams out of the data area: each
// becomes "<data offset>.bin" beside the installer, numbered so that no two
// share a name, and the layout names where the installer fetches them.
TEST(FileList, DownloadedFilesBecomeDataFiles) {
  // Two of the three files carry the download flag, with zlib and bzip2, and the plain b.txt
  // between them stays in the data area.
  BuildFolder folder;
  PackageListing listing = folder.build_and_read(R"({
    "layout": {"data_file_prefix": "http://example.invalid/data/"},
    "languages": [{"files": [
      {"path": "a.txt", "hex": "616263616263", "storage": "zlib", "flags": ["download"]},
      {"path": "b.txt", "hex": "6262", "storage": "zlib"},
      {"path": "c.txt", "hex": "63636363", "storage": "bzip2", "flags": ["download"]}]}]})");
  Bytes list = blocks_of(listing, kTagFileList)[0]->content;
  const Bytes contents[] = {{'a', 'b', 'c', 'a', 'b', 'c'}, {'b', 'b'}, {'c', 'c', 'c', 'c'}};
  // next_number is where the next data file should start, the sum of the stored sizes of the
  // downloads before it: a.txt at 0 and c.txt at a.txt's stored size; in_data_area sums the
  // streams kept inside.
  uint32_t at = 4, next_number = 0, in_data_area = 0;
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const uint8_t* r = &list[at];
    at += record_u32(r, kRecLength);
    uint32_t offset = record_u32(r, kRecDataOffset), stored = record_u32(r, kRecStoredSize);
    std::string data_file = folder.path(std::to_string(offset) + ".bin");
    // b.txt is not downloaded; only its stored size is added to the streams kept inside the
    // installer.
    if (i == 1) {
      EXPECT_FALSE(record_u32(r, kRecFlags) & kFileDownload);
      in_data_area += stored;
      continue;
    }
    EXPECT_TRUE(record_u32(r, kRecFlags) & kFileDownload);
    EXPECT_EQ(next_number, offset);
    next_number += stored;
    // The file holds exactly the stored stream, method byte first.
    FileHandle h = open_for_reading(data_file.c_str());
    ASSERT_TRUE(is_valid(h));
    // The data file holds the stored stream and nothing else, so its size equals the record's
    // stored size.
    EXPECT_EQ(stored, file_size(h));
    Bytes out(contents[i].size());
    SetupState state;
    init_setup_state(state);
    EXPECT_EQ(0, decode_to_memory(state, out.data(), h, (uint32_t)out.size(), stored));
    EXPECT_EQ(contents[i], out);
    close_file(h);
  }
  // data_held counts only b.txt's stream, since the downloaded streams are not in the installer.
  EXPECT_EQ(in_data_area, listing.data_held);
  Bytes layout = blocks_of(listing, kTagLayout)[0]->content;
  // The layout keeps the prefix as a NUL-terminated text, at the offset found at
  // kLayoutDataFilePrefix.
  EXPECT_STREQ("http://example.invalid/data/",
               (const char*)&layout[u32_at(layout, kLayoutDataFilePrefix)]);

  // Without a prefix there is nowhere to fetch them from.
  BuildFolder bare;
  BuildError error;
  // A download with no data_file_prefix in the layout fails, and the error names that field.
  EXPECT_FALSE(bare.build(R"({"layout": {}, "languages": [{"files": [
      {"path": "a.txt", "hex": "61", "flags": ["download"]}]}]})", error));
  EXPECT_EQ("layout.data_file_prefix", error.field);
  // The failed build writes neither the installer nor the first data file.
  EXPECT_FALSE(file_exists(bare.output));
  EXPECT_FALSE(file_exists(bare.path("0.bin")));
}

}  // namespace
