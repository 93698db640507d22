// The installer file as a whole: the stub and the magic, disk spanning read
// back through the installer's data-area reader, reproducible output, and
// nothing half-written.
#include <gtest/gtest.h>

#include <string.h>

#include "builder_fixture.h"
#include "core/digest.h"
#include "core/package_format.h"
#include "core/streams.h"
#include "package_writer.h"

namespace {

// A minimal manifest with one language and no files or data, for cases where only the stub and the
// magic matter.
const char* kSmallManifest = R"({"languages": [{"version_name": "English"}]})";

// The magic is the two head bytes followed by the tail, which is kept complemented in
// kMagicTailInverted and turned back here with ~ on each byte.
Bytes magic_bytes() {
  Bytes m(kMagicHead, kMagicHead + 2);
  for (uint8_t b : kMagicTailInverted) m.push_back((uint8_t)~b);
  return m;
}

// The builder copies the stub, pads with zeros up to the magic, and places the magic no earlier
// than offset 1020. Stubs of 1020 bytes or less therefore all give a magic at 1020, and larger
// stubs get it right after their last byte. The case comment puts the limit at byte 200,000:
// 199994 is accepted and 199995 is refused.
TEST(Stub, MagicPlacementAndSizeLimit) {
  struct Case {
    size_t stub_size;
    bool accepted;
    uint32_t magic_at;
  } cases[] = {
      {0, true, 1020},          // padded up to the earliest place
      {100, true, 1020},
      {1020, true, 1020},
      {5000, true, 5000},
      {199994, true, 199994},   // ends exactly at byte 200,000
      {199995, false, 0},
      {300000, false, 0},
  };
  // Each case gets a fresh folder, so a refused case really shows that no output was written, not
  // an output left over from an earlier case.
  for (const Case& c : cases) {
    BuildFolder folder;
    Bytes stub(c.stub_size);
    // The pattern runs 1 to 251 and never holds a zero, so stub bytes cannot pass for the zero
    // padding that follows them.
    for (size_t i = 0; i < stub.size(); ++i) stub[i] = (uint8_t)(i % 251 + 1);
    ASSERT_TRUE(write_file(folder.stub, stub));
    BuildError error;
    bool built = folder.build(kSmallManifest, error);
    EXPECT_EQ(c.accepted, built) << c.stub_size << ": " << error_text(error);
    // A refused stub must be named in error.field and must leave no installer file behind.
    if (!built) {
      EXPECT_EQ("stub", error.field);
      EXPECT_FALSE(file_exists(folder.output));
      continue;
    }
    Bytes file = read_file(folder.output);
    // The file must be long enough for the magic before its bytes are compared.
    ASSERT_GE(file.size(), c.magic_at + kMagicSize);
    EXPECT_TRUE(std::equal(stub.begin(), stub.end(), file.begin())) << c.stub_size;
    // This is the zero gap between the stub and the magic. For a 100-byte stub it covers bytes 100
    // to 1019, which is 920 zeros. It is empty once the stub reaches 1020 bytes.
    for (size_t i = stub.size(); i < c.magic_at; ++i) ASSERT_EQ(0, file[i]);
    EXPECT_EQ(0, memcmp(&file[c.magic_at], magic_bytes().data(), kMagicSize));
    PackageListing listing;
    ASSERT_EQ(kListOk, read_package(folder.output, listing));
    // The package starts immediately after the magic, for example at 1020 + kMagicSize for any
    // stub of up to 1020 bytes.
    EXPECT_EQ(c.magic_at + kMagicSize, listing.package_offset);
  }
}

// A stub that already contains the magic is refused when that copy begins at 1020 or later. Copies
// at 1000 and 1014 sit before that point and are accepted.
TEST(Stub, HoldingTheMagicWhereTheScanLooksIsRefused) {
  struct Case {
    size_t at;
    bool accepted;
  } cases[] = {{1000, true}, {1014, true}, {1020, false}, {3000, false}, {3994, false}};
  for (const Case& c : cases) {
    BuildFolder folder;
    // The stub is 4000 bytes of 0x90, which is longer than 1020, so no padding is added and the
    // builder's magic follows the stub directly.
    Bytes stub(4000, 0x90);
    Bytes magic = magic_bytes();
    std::copy(magic.begin(), magic.end(), stub.begin() + c.at);
    ASSERT_TRUE(write_file(folder.stub, stub));
    BuildError error;
    EXPECT_EQ(c.accepted, folder.build(kSmallManifest, error)) << c.at;
    if (c.accepted) {
      PackageListing listing;
      ASSERT_EQ(kListOk, read_package(folder.output, listing));
      // The accepted stub is copied unchanged, so the package offset is the stub length plus the
      // magic: 4000 + kMagicSize.
      EXPECT_EQ(stub.size() + kMagicSize, listing.package_offset);
    } else {
      EXPECT_EQ("stub", error.field);
    }
  }
}

// Reads the whole data area back the way the installer does, across the
// disk files.
Bytes read_data_area(const std::string& installer, const PackageListing& listing, uint32_t n) {
  // The state is set up as the installer would set it: pointed at the installer file and given the
  // offsets that --list found.
  SetupState state;
  init_setup_state(state);
  copy_path(state.source_path, installer.c_str());
  state.data_size_offset = listing.data_size_offset;
  // The data area begins after the four-byte size field at data_size_offset.
  state.data_area_offset = listing.data_size_offset + 4;
  // The amount left to read starts at the installer's own share of the data, listing.data_held.
  // Disk files hold the rest.
  state.disk_data_size = state.disk_remaining = listing.data_held;
  Bytes data(n);
  // These are expectations, not assertions, so a failure still returns the zero-filled buffer, and
  // the caller's comparison with the payload then fails too.
  EXPECT_TRUE(open_data_area(state));
  EXPECT_EQ(0, seek_data(state, 0));
  FileHandle source = state.data_file;
  EXPECT_EQ(0, read_data(state, source, data.data(), n));
  // The file closed is the one in the state, not the local copy taken for read_data.
  close_file(state.data_file);
  return data;
}

TEST(DiskSpanning, FileSizesAndContent) {
  struct Case {
    const char* name;
    uint32_t payload;
    uint32_t disk_size;  // 0: one file
    int disks;
  } cases[] = {
      {"no spanning", 9000, 0, 0},
      {"fits in the installer", 1000, 8000, 0},
      {"exactly fills the installer", 0, 0, 0},  // payload set from the head size below
      {"two disks", 9000, 4000, 2},
      {"last disk exactly full", 0, 4000, 2},    // payload set below
      {"one byte per disk beyond", 0, 4000, 3},  // payload set below
  };
  for (const Case& c : cases) {
    BuildFolder folder;
    // Learn the installer's size before its data with an empty payload.
    ASSERT_TRUE(write_file(folder.path("payload.bin"), Bytes()));
    std::string json = R"({"languages": [{"version_name": "E"}], "data": {"payload": "payload.bin")";
    BuildError error;
    ASSERT_TRUE(folder.build(json + "}}", error)) << error_text(error);
    // With an empty payload the installer ends right after the data-size field, so this size is
    // everything ahead of the data. Any data beyond disk_size minus head must go to disk files.
    uint32_t head = (uint32_t)read_file(folder.output).size();

    uint32_t disk_size = c.disk_size, size = c.payload;
    // A disk size of head + 500 with a 500-byte payload makes the installer exactly one disk long,
    // with no disk files.
    if (!strcmp(c.name, "exactly fills the installer")) {
      disk_size = head + 500;
      size = 500;
    } else if (!strcmp(c.name, "last disk exactly full")) {
      // The installer holds disk_size - head data bytes. Each disk file spends four bytes on its
      // own size field and holds disk_size - 4. If head were 1,500, this would give 2,500 + 3,996
      // × 2 = 10,492 bytes, which exactly fills two disks.
      size = (disk_size - head) + (disk_size - 4) * 2;
    } else if (!strcmp(c.name, "one byte per disk beyond")) {
      // One byte more than two full disks forces a third disk. That disk holds a single data byte
      // after its header, five bytes in all.
      size = (disk_size - head) + (disk_size - 4) * 2 + 1;
    }
    Bytes payload(size);
    // Mixing i / 256 into the pattern keeps 256-byte stretches from repeating, so a chunk joined
    // at the wrong place does not compare equal.
    for (uint32_t i = 0; i < size; ++i) payload[i] = (uint8_t)(i * 7 + i / 256);
    ASSERT_TRUE(write_file(folder.path("payload.bin"), payload));
    // The disk_size member is only written when it is non-zero. The first case therefore builds
    // without spanning at all.
    std::string spanning = disk_size ? ", \"disk_size\": " + std::to_string(disk_size) : "";
    ASSERT_TRUE(folder.build(json + spanning + "}}", error)) << c.name << ": " << error_text(error);

    PackageListing listing;
    ASSERT_EQ(kListOk, read_package(folder.output, listing)) << c.name;
    ASSERT_EQ((size_t)c.disks, listing.disks.size()) << c.name;
    // No disk file may exist past the expected count. With no disks, this checks that D01 is
    // absent.
    EXPECT_FALSE(file_exists(disk_file_name(folder.output, c.disks + 1))) << c.name;
    Bytes installer = read_file(folder.output);
    if (disk_size) {
      EXPECT_LE(installer.size(), disk_size) << c.name;
    }
    if (c.disks > 0) {
      // Whenever disk files follow, the installer is filled to exactly one disk size.
      EXPECT_EQ(disk_size, installer.size()) << c.name;
    }
    // The installer always ends with its data area: the four-byte size field followed by data_held
    // bytes.
    EXPECT_EQ(installer.size(), listing.data_size_offset + 4 + listing.data_held) << c.name;

    // The payload is rebuilt in order: the installer's tail first, then each disk's bytes after
    // its four-byte count.
    Bytes joined(installer.end() - listing.data_held, installer.end());
    for (int k = 0; k < c.disks; ++k) {
      Bytes disk = read_file(listing.disks[k].path);
      ASSERT_GE(disk.size(), 5u) << c.name;
      EXPECT_LE(disk.size(), disk_size) << c.name;
      // Every disk but the last is full. The last may be shorter, down to the five bytes of the
      // one-byte case.
      if (k + 1 < c.disks) {
        EXPECT_EQ(disk_size, disk.size()) << c.name << " disk " << k + 1;
      }
      // Each disk starts with a u32 giving the number of data bytes that follow it.
      EXPECT_EQ(disk.size() - 4, get_u32(disk.data())) << c.name;
      joined.insert(joined.end(), disk.begin() + 4, disk.end());
    }
    EXPECT_EQ(payload, joined) << c.name;
    // The payload is read back through the installer's own reader only when there is data to read.
    if (size) {
      EXPECT_EQ(payload, read_data_area(folder.output, listing, size)) << c.name;
    }
  }
}

// The installer goes back to a patch base's stream when it reaches the
// patch and never returns to an earlier disk: a disk ends early rather
// than part the two.
TEST(DiskSpanning, PatchBaseAndPatchShareADisk) {
  // A 100-byte stub and a package that is only the magic keep head small and known from the probe
  // below.
  const Bytes stub(100, 0x90), package = magic_bytes();
  InstallerFiles probe;
  BuildError error;
  // Laying out with no data and no disk size gives the size of everything up to and including the
  // data-size field.
  ASSERT_TRUE(lay_out_installer(stub, package, Bytes(), 0, {}, probe, error));
  const uint32_t head = (uint32_t)probe.installer.size();  // with the D0 field
  const uint32_t disk = head + 1000;  // 1,000 data bytes in the installer
  const uint32_t r = disk - 4;         // data bytes on each disk file
  // The data is 1,000 bytes for the installer, one full disk of r bytes, and 504 bytes on a second
  // disk.
  Bytes data(1000 + r + 504);
  for (size_t i = 0; i < data.size(); ++i) data[i] = (uint8_t)(i * 13 + i / 256);
  struct Case {
    const char* name;
    std::vector<DataSpan> spans;
    std::vector<uint32_t> held;  // data bytes per file; empty: refused
  } cases[] = {
      {"no spans", {}, {1000, r, 504}},
      {"span inside a disk", {{100, 900}}, {1000, r, 504}},
      {"span ending at the cut", {{500, 1000}}, {1000, r, 504}},
      {"span starting at the cut", {{1000, 1900}}, {1000, r, 504}},
      {"span filling a whole disk", {{1000, 1000 + r}}, {1000, r, 504}},
      {"span across the cut", {{800, 1200}}, {800, r, 704}},
      {"moved cut lands in another span", {{900, 1500}, {700, 950}}, {700, r, 804}},
      {"across the second cut", {{1000 + r - 100, 1000 + r + 100}}, {1000, r - 100, 604}},
      {"span larger than a disk", {{1000, 1001 + r}}, {}},
      {"span from the first byte past the first cut", {{0, 1200}}, {0, r, 1504}},
  };
  // A span must end up inside one file, so a cut that falls strictly inside a span moves back to
  // the span's start. For example, a span of 800 to 1200 moves the first cut from 1000 to 800,
  // which leaves 504 + 200 = 704 bytes for the last disk. A cut moved into another span moves
  // again, as 900 does to 700. A span of 0 to 1200 leaves the installer with no data, and a span
  // longer than r is refused.
  for (const Case& c : cases) {
    InstallerFiles files;
    // The same error object is reused for every case. Only refused layouts are checked for the
    // field it names.
    bool built = lay_out_installer(stub, package, data, disk, c.spans, files, error);
    ASSERT_EQ(!c.held.empty(), built) << c.name;
    if (!built) {
      EXPECT_EQ("data.disk_size", error.field) << c.name;
      continue;
    }
    ASSERT_EQ(c.held.size() - 1, files.disks.size()) << c.name;
    EXPECT_EQ(head + c.held[0], files.installer.size()) << c.name;
    // The data-size field just before head holds the installer's own count of data bytes.
    EXPECT_EQ(c.held[0], get_u32(&files.installer[head - 4])) << c.name;
    Bytes joined(files.installer.begin() + head, files.installer.end());
    for (size_t k = 0; k < files.disks.size(); ++k) {
      const Bytes& d = files.disks[k];
      // Each disk is its data count plus its four-byte header.
      EXPECT_EQ(c.held[k + 1] + 4, d.size()) << c.name << " disk " << k + 1;
      EXPECT_EQ(d.size() - 4, get_u32(d.data())) << c.name;
      joined.insert(joined.end(), d.begin() + 4, d.end());
    }
    // Moving the cuts only changes where bytes fall. Joined together, the files still give the
    // data exactly and in order.
    EXPECT_EQ(data, joined) << c.name;
  }
}

// At 5,000 bytes per disk the 20,000-byte payload needs at least four disk files. At 12,000 the
// test expects only D01, so D02 to D05 must be deleted. Building without a disk size must then
// remove D01 as well.
TEST(DiskSpanning, RebuildRemovesStaleDisks) {
  BuildFolder folder;
  ASSERT_TRUE(write_file(folder.path("payload.bin"), Bytes(20000, 0x5A)));
  std::string json = R"({"languages": [{}], "data": {"payload": "payload.bin")";
  BuildError error;
  ASSERT_TRUE(folder.build(json + R"(, "disk_size": 5000}})", error)) << error_text(error);
  ASSERT_TRUE(file_exists(disk_file_name(folder.output, 4)));
  ASSERT_TRUE(folder.build(json + R"(, "disk_size": 12000}})", error)) << error_text(error);
  EXPECT_TRUE(file_exists(disk_file_name(folder.output, 1)));
  for (int k = 2; k <= 5; ++k) EXPECT_FALSE(file_exists(disk_file_name(folder.output, k))) << k;
  ASSERT_TRUE(folder.build(json + "}}", error)) << error_text(error);
  EXPECT_FALSE(file_exists(disk_file_name(folder.output, 1)));
}

// Only an extension on the file name itself is replaced, so "out.v2/setup" keeps its folder's dot.
// Disk numbers use at least two digits, and 100 simply takes three.
TEST(DiskSpanning, DiskFileNames) {
  struct Case {
    const char* installer;
    int disk;
    const char* name;
  } cases[] = {{"out/setup.exe", 1, "out/setup.D01"},
               {"out/setup.exe", 12, "out/setup.D12"},
               {"out/setup", 2, "out/setup.D02"},
               {"out.v2/setup", 1, "out.v2/setup.D01"},
               {"a.b.exe", 3, "a.b.D03"},
               {"setup.exe", 100, "setup.D100"}};
  for (const Case& c : cases) EXPECT_EQ(c.name, disk_file_name(c.installer, c.disk));
}

// Two builds of one manifest, using both compression methods, a picture and spanning, must give
// identical bytes in the installer and in the first disk.
TEST(Reproducible, SameManifestSameBytes) {
  BuildFolder folder;
  ASSERT_TRUE(write_file(folder.path("payload.bin"), Bytes(7000, 0x33)));
  std::string json = R"({"storage": "bzip2",
    "layout": {"storage": "zlib", "client_width": 400},
    "backgrounds": [{"width": 640, "height": 480, "picture": ")" + picture("rgb24.bmp") + R"("}],
    "languages": [{"version_name": "English", "strings": {"group0": ["Hello"]}}],
    "data": {"payload": "payload.bin", "disk_size": 5000}})";
  BuildError error;
  ASSERT_TRUE(folder.build(json, error)) << error_text(error);
  Bytes first = read_file(folder.output), first_disk = read_file(disk_file_name(folder.output, 1));
  ASSERT_TRUE(folder.build(json, error)) << error_text(error);
  EXPECT_EQ(first, read_file(folder.output));
  EXPECT_EQ(first_disk, read_file(disk_file_name(folder.output, 1)));
}

// A good build runs first so there are earlier outputs that a failing build must not touch.
TEST(Output, FailedBuildsLeaveNothingBehind) {
  BuildFolder folder;
  ASSERT_TRUE(write_file(folder.path("payload.bin"), Bytes(9000, 1)));
  BuildError error;
  // Good build first: a failing one must leave it as it was.
  std::string good = R"({"languages": [{}], "data": {"payload": "payload.bin", "disk_size": 5000}})";
  ASSERT_TRUE(folder.build(good, error)) << error_text(error);
  Bytes before = read_file(folder.output), disk_before = read_file(disk_file_name(folder.output, 1));

  std::string too_small = R"({"languages": [{}], "data": {"payload": "payload.bin", "disk_size": 600}})";
  // A disk size of 600 is refused with the data.disk_size field named. The earlier installer and
  // D01 stay byte for byte the same, and no .partial file is left.
  EXPECT_FALSE(folder.build(too_small, error));
  EXPECT_EQ("data.disk_size", error.field);
  EXPECT_EQ(before, read_file(folder.output));
  EXPECT_EQ(disk_before, read_file(disk_file_name(folder.output, 1)));
  EXPECT_FALSE(file_exists(folder.output + ".partial"));

  // An output folder that does not exist: nothing is written anywhere.
  Manifest manifest;
  // The manifest is parsed directly so that build_installer can be given an output path inside a
  // folder that does not exist.
  ASSERT_TRUE(parse_manifest(good, folder.dir + "/", manifest, error));
  std::string missing = folder.path("no-such-folder") + "/setup.exe";
  EXPECT_FALSE(build_installer(manifest, folder.stub, "", missing, error));
  EXPECT_FALSE(file_exists(missing));
  EXPECT_FALSE(file_exists(disk_file_name(missing, 1)));
}

// The digest block: last, plain, the end block marked; a digest for every
// data file as written beside the installer, and for the package region
// from the magic through the data-area size, spanned or not.
TEST(Digests, CoverEveryDataFileAndThePackageRegion) {
  struct Case {
    const char* name;
    const char* files;
    const char* data;
    uint32_t data_files;
  } cases[] = {
      {"no data files", R"([{"path": "a.txt", "hex": "61"}])", "{}", 0},
      {"two data files, spanned", R"([
          {"path": "a.txt", "hex": "616263616263", "storage": "zlib", "flags": ["download"]},
          {"path": "b.bin", "source": "payload.bin", "storage": "bzip2"},
          {"path": "c.txt", "hex": "63636363", "storage": "bzip2", "flags": ["download"]}])",
       R"({"disk_size": 4000})", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildFolder folder;
    // The payload is 6,000 bytes, and the disk size of 4,000 in the second case makes it span.
    Bytes payload(6000);  // does not compress: the data area spans disks
    uint32_t seed = 1;
    // A fixed linear congruential sequence starting from seed 1 takes bits 16 and up, so the bytes
    // are the same on every run.
    for (uint8_t& b : payload) b = (uint8_t)((seed = seed * 1103515245u + 12345u) >> 16);
    ASSERT_TRUE(write_file(folder.path("payload.bin"), payload));
    // The download flag sends a file's stream to a numbered .bin file beside the installer. Two
    // flagged files in the second case give data_files = 2.
    PackageListing listing = folder.build_and_read(
        std::string(R"({"storage": "bzip2", "layout": {"data_file_prefix": "https://example.invalid/"},
            "data": )") + c.data + R"(, "languages": [{"files": )" + c.files +
        "}]}");
    // Only the "{}" case has '}' as its second character. Every other case sets a disk size, so
    // that case alone has no disks.
    EXPECT_EQ(c.data[1] != '}', !listing.disks.empty());
    ASSERT_FALSE(listing.blocks.empty());
    const ListedBlock& block = listing.blocks.back();
    ASSERT_EQ(kTagDigests, block.tag);
    EXPECT_EQ(0, block.flags);
    EXPECT_EQ(kBlockDigested, listing.end_flags);
    const Bytes& d = block.content;
    // The block is its fixed part up to kDigestEntries plus kDigestEntrySize for each data file.
    // The "no data files" case is the fixed part alone.
    ASSERT_EQ(kDigestEntries + c.data_files * kDigestEntrySize, d.size());
    ASSERT_EQ(c.data_files, get_u32(&d[kDigestCount]));

    uint8_t digest[kDigestSize];
    for (uint32_t i = 0; i < c.data_files; ++i) {
      const uint8_t* entry = &d[kDigestEntries + i * kDigestEntrySize];
      // Each entry's number names its data file, N.bin in the build folder.
      Bytes data_file =
          read_file(folder.path(std::to_string(get_u32(entry + kDigestEntryNumber)) + ".bin"));
      ASSERT_FALSE(data_file.empty()) << i;
      ASSERT_TRUE(digest_bytes(data_file.data(), data_file.size(), digest));
      EXPECT_TRUE(std::equal(digest, digest + kDigestSize, entry + kDigestEntryValue)) << i;
    }

    Bytes file = read_file(folder.output);
    // The region runs from the start of the magic to the end of the data-size field, leaving out
    // the first kDigestSize bytes of the digest block's content. Data after that field, in the
    // installer or on disks, is not part of it.
    uint32_t digest_at = block.offset + kBlockHeadSize;
    Bytes region(file.begin() + listing.package_offset - kMagicSize, file.begin() + digest_at);
    region.insert(region.end(), file.begin() + digest_at + kDigestSize,
                  file.begin() + listing.data_size_offset + 4);
    ASSERT_TRUE(digest_bytes(region.data(), region.size(), digest));
    EXPECT_TRUE(std::equal(digest, digest + kDigestSize, &d[kDigestRegion]));
    EXPECT_NE(std::string::npos, describe_package(folder.output, listing)
                                     .find("the package region matches its digest"));

    // The data-area size is the region's last field.
    file[listing.data_size_offset + 3] ^= 0x40;
    ASSERT_TRUE(write_file(folder.output, file));
    EXPECT_NE(std::string::npos, describe_package(folder.output, listing)
                                     .find("the package region does NOT match its digest"));
  }
}

// Who the package installs for is one bit of the end block head, which the
// region digest covers; a package says "machine" unless told otherwise.
TEST(InstallFor, MarksTheEndBlock) {
  // An empty field means the manifest leaves install_for unset, which must give the same flags as
  // "machine".
  struct Case {
    const char* field;
    uint16_t flags;
    const char* listed;
  } cases[] = {
      {"", 0, "installs for the machine"},
      {R"("install_for": "machine",)", 0, "installs for the machine"},
      {R"("install_for": "user",)", kBlockForCurrentUser, "installs for the current user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listed);
    BuildFolder folder;
    PackageListing listing = folder.build_and_read(
        std::string("{") + c.field + R"("languages": [{"files": [{"path": "a.txt", "hex": "61"}]}]})");
    // The end block always carries kBlockDigested. "user" adds kBlockForCurrentUser to it.
    EXPECT_EQ(c.flags | kBlockDigested, listing.end_flags);
    std::string text = describe_package(folder.output, listing);
    EXPECT_NE(std::string::npos, text.find(c.listed)) << text;
    EXPECT_NE(std::string::npos, text.find("the package region matches its digest")) << text;
  }
}

}  // namespace
