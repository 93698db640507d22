// The uninstall data reader against data laid out as the installer writes
// it, and against every way of cutting or bending it.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "core/package_format.h"
#include "core/path_utils.h"
#include "uninstall_list.h"
#include "uninstall_test_data.h"

namespace {

std::string str(Text t) { return std::string(t.at, t.length); }

// One installation: files in the uninstall folder, below it, in the fonts
// folder and at a drive root; a folder record; shortcuts with and without
// an alternative folder; the key list with a block we do not use.
Bytes one_installation() {
  Bytes files = file_entries({{".", "readme.txt", 0},
                              {".\\names", "de.txt", 0},
                              {"C:\\windows\\Fonts", "Atlas.ttf", kEntryFont},
                              {"C:", "boot.ini", kEntryShared | kEntryNotInUse},
                              {".", "charts", 0}});
  Bytes links = shortcut_entries(
      {{1, "C:\\users\\me\\Start Menu\\Programs\\Maker\\Atlas", "", "Notes.lnk"},
       {0, "C:\\users\\me\\Desktop", "C:\\users\\Public\\Desktop", "Atlas.lnk"}});
  Bytes keys = key_list({{0x80000001u, "Software\\Maker\\Atlas"},
                         {0x80000002u, "Software\\Maker\\Shared"}});
  Bytes other = block(4666, 0, Bytes(12, 0x5A));
  return cat({files, links, keys, other});
}

ListResult read(const Bytes& data, UninstallList& list) {
  return read_uninstall_list(data.data(), data.size(), list);
}

TEST(UninstallList, ReadsOneInstallation) {
  Bytes data = cat({one_installation(), end_marker()});
  UninstallList list;
  ASSERT_EQ(kListRead, read(data, list));
  ASSERT_EQ(5u, list.file_count);
  EXPECT_EQ(".\\names", str(list.files[1].folder));
  EXPECT_EQ("de.txt", str(list.files[1].name));
  EXPECT_EQ(kEntryFont, list.files[2].flags);
  EXPECT_EQ("C:", str(list.files[3].folder));
  ASSERT_EQ(2u, list.shortcut_count);
  EXPECT_EQ(1, list.shortcuts[0].level);
  EXPECT_EQ("", str(list.shortcuts[0].alternative));
  EXPECT_EQ("C:\\users\\Public\\Desktop", str(list.shortcuts[1].alternative));
  EXPECT_EQ("Atlas.lnk", str(list.shortcuts[1].name));
  ASSERT_EQ(2u, list.key_count);
  EXPECT_EQ(0x80000002u, list.keys[1].root);
  EXPECT_EQ("Software\\Maker\\Shared", str(list.keys[1].key));
  free_uninstall_list(list);
}

// Append mode: the second installation's blocks replace the first one's end
// marker; one list holds both, the first installation's entries first.
TEST(UninstallList, AppendedInstallationsFollowEachOther) {
  Bytes second = file_entries({{"D:\\Games\\Atlas", "atlas.exe", 0}});
  Bytes data = cat({one_installation(), second, end_marker()});
  UninstallList list;
  ASSERT_EQ(kListRead, read(data, list));
  ASSERT_EQ(6u, list.file_count);
  EXPECT_EQ("readme.txt", str(list.files[0].name));
  EXPECT_EQ("atlas.exe", str(list.files[5].name));
  EXPECT_EQ(2u, list.shortcut_count);
  free_uninstall_list(list);
}

TEST(UninstallList, ProgramWithoutDataHasNone) {
  UninstallList list;
  EXPECT_EQ(kListNoData, read(Bytes(), list));
  // The placeholder the builder stores after the program.
  EXPECT_EQ(kListNoData, read(block(kTagFileEntries, 0, Bytes()), list));
}

// Each change is one the installer never writes; the reader must refuse
// the whole data, so that nothing is removed on a guess.
TEST(UninstallList, RefusesDataTheInstallerNeverWrites) {
  struct Case {
    const char* what;
    Bytes data;
  } cases[] = {
      {"no end marker", one_installation()},
      {"first block not the file entries",
       cat({key_list({{0x80000001u, "Software\\Maker\\Atlas"}}), one_installation(), end_marker()})},
      {"only an end marker", end_marker()},
      {"end marker without its flag", cat({one_installation(), block(kTagEnd, 0, Bytes())})},
      {"bytes after the end marker", cat({one_installation(), end_marker(), Bytes(1, 0)})},
      {"end marker with a body", cat({one_installation(), block(kTagEnd, 2, Bytes(4, 0))})},
      {"compressed block", cat({block(kTagFileEntries, kBlockCompressed, Bytes(4, 0)), end_marker()})},
      {"count larger than the entries",
       cat({counted(kTagFileEntries, 2, entry(".", "a.txt", 0)), end_marker()})},
      {"count smaller than the entries",
       cat({counted(kTagFileEntries, 1, cat({entry(".", "a.txt", 0), entry(".", "b.txt", 0)})),
            end_marker()})},
      {"block size past the end", cat({block_head(kTagFileEntries, 0, 1000), Bytes(8, 0)})},
      {"text length past its block",
       cat({block(kTagFileEntries, 0, cat({u32(1), u16(200), Bytes(5, 'a')})), end_marker()})},
      {"unknown flag bits", cat({file_entries({{".", "a.txt", 0x10}}), end_marker()})},
      {"name climbing up", cat({file_entries({{".", "..", 0}}), end_marker()})},
      {"folder climbing up", cat({file_entries({{".\\..\\..\\Windows", "a.dll", 0}}), end_marker()})},
      {"climbing inside an absolute folder",
       cat({file_entries({{"C:\\Games\\..\\Windows", "a.dll", 0}}), end_marker()})},
      {"relative folder without the dot", cat({file_entries({{"sub", "a.txt", 0}}), end_marker()})},
      {"name holding a path", cat({file_entries({{".", "sub\\a.txt", 0}}), end_marker()})},
      {"name with a drive", cat({file_entries({{".", "C:a.txt", 0}}), end_marker()})},
      {"control character", cat({file_entries({{".", std::string("a\x01.txt"), 0}}), end_marker()})},
      {"NUL inside a name", cat({file_entries({{".", std::string("a\0b", 3), 0}}), end_marker()})},
      {"empty name", cat({file_entries({{".", "", 0}}), end_marker()})},
      {"empty folder component", cat({file_entries({{"C:\\Games\\\\Atlas", "a", 0}}), end_marker()})},
      {"trailing backslash", cat({file_entries({{"C:\\Games\\", "a", 0}}), end_marker()})},
      {"forward slash", cat({file_entries({{"C:\\Games/Atlas", "a", 0}}), end_marker()})},
      {"longer than a path", cat({file_entries({{"C:\\" + std::string(300, 'x'), "a", 0}}), end_marker()})},
      {"shortcut in a relative folder", cat({file_entries({}), shortcut_entries({{0, ".\\Menu", "", "a.lnk"}}), end_marker()})},
      {"shortcut levels above the drive",
       cat({file_entries({}), shortcut_entries({{2, "C:\\Menu\\Atlas", "", "a.lnk"}}), end_marker()})},
      {"alternative folder relative",
       cat({file_entries({}), shortcut_entries({{0, "C:\\Menu\\Atlas", "Menu", "a.lnk"}}), end_marker()})},
      {"key under no root", cat({file_entries({}), key_list({{0x12345678u, "Software\\Maker"}}), end_marker()})},
      {"key under HKEY_PERFORMANCE_DATA", cat({file_entries({}), key_list({{0x80000004u, "Software\\Maker"}}), end_marker()})},
      {"empty key (the whole root)", cat({file_entries({}), key_list({{0x80000001u, ""}}), end_marker()})},
      {"key with an empty component", cat({file_entries({}), key_list({{0x80000001u, "Software\\\\Maker"}}), end_marker()})},
      {"key starting with a backslash", cat({file_entries({}), key_list({{0x80000001u, "\\Software"}}), end_marker()})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UninstallList list;
    EXPECT_EQ(kListDamaged, read(c.data, list));
    EXPECT_EQ(nullptr, list.files);
  }
}

// Every cut of the data (a write that stopped half-way, a copy cut short)
// is refused; none is read past its end (the sanitizers watch).
TEST(UninstallList, EveryCutIsRefused) {
  Bytes data = cat({one_installation(), end_marker()});
  for (size_t n = 1; n < data.size(); ++n) {
    Bytes cut(data.begin(), data.begin() + n);
    UninstallList list;
    ListResult r = read(cut, list);
    EXPECT_TRUE(r == kListDamaged || (r == kListNoData && n == 8)) << "cut at " << n;
  }
}

// Every single flipped byte either is refused or still reads as data whose
// every text passes the rules (a letter of a name may become another one).
TEST(UninstallList, FlippedBytesReadOnlyAsValidData) {
  Bytes data = cat({one_installation(), end_marker()});
  int refused = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    Bytes bent = data;
    bent[i] ^= 0xFF;
    UninstallList list;
    ListResult r = read(bent, list);
    if (r == kListDamaged) {
      ++refused;
      continue;
    }
    ASSERT_EQ(kListRead, r) << "byte " << i;
    for (uint32_t f = 0; f < list.file_count; ++f) {
      std::string name = str(list.files[f].name);
      EXPECT_EQ(std::string::npos, name.find_first_of("\\/:")) << "byte " << i;
      EXPECT_NE("..", name);
    }
    free_uninstall_list(list);
  }
  // Heads, counts, lengths and flags: far more than half the bytes.
  EXPECT_GT(refused, (int)data.size() / 4);
}

TEST(UninstallList, EntryPaths) {
  struct Case {
    const char* folder;
    const char* name;
    const char* path;
  } cases[] = {
      {".", "readme.txt", "C:\\Atlas\\readme.txt"},
      {".\\names\\de", "a.txt", "C:\\Atlas\\names\\de\\a.txt"},
      {"C:\\windows\\Fonts", "Atlas.ttf", "C:\\windows\\Fonts\\Atlas.ttf"},
      {"C:", "boot.ini", "C:\\boot.ini"},
  };
  for (const Case& c : cases) {
    char out[kMaxPath];
    Text folder = {c.folder, (uint16_t)strlen(c.folder)}, name = {c.name, (uint16_t)strlen(c.name)};
    ASSERT_TRUE(entry_path("C:\\Atlas", folder, name, out));
    EXPECT_STREQ(c.path, out);
    EXPECT_EQ(c.folder[0] == '.', in_uninstall_folder(folder));
  }
  // Moved into a deeper folder, a relative entry may no longer fit a path.
  std::string deep = "C:\\" + std::string(250, 'd');
  char out[kMaxPath];
  Text folder = {".\\sub", 5}, name = {"file.txt", 8};
  EXPECT_FALSE(entry_path(deep.c_str(), folder, name, out));
}

TEST(UninstallList, ImageEndOfAProgramHeader) {
  // Three sections; the last one in the file is not the last in the table.
  Bytes pe = pe_header(0x14C, {{0x400, 0x1200}, {0x1600, 0x200}, {0x1800, 0x0}, {0x1400, 0x200}});
  EXPECT_EQ(0x1800u, image_end(pe.data(), (uint32_t)pe.size()));
  Bytes not_pe = pe;
  not_pe[0] = 'Z';
  EXPECT_EQ(0u, image_end(not_pe.data(), (uint32_t)not_pe.size()));
  // A section table beyond the bytes read.
  EXPECT_EQ(0u, image_end(pe.data(), 0x100));
  Bytes wrapping = pe_header(0x14C, {{0xFFFFFF00u, 0x200}});
  EXPECT_EQ(0u, image_end(wrapping.data(), (uint32_t)wrapping.size()));
}

}  // namespace
