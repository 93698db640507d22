// Turns a manifest into package blocks and writes the installer file and
// its disk files.
//
//   stub bytes, unchanged; zero bytes up to offset 1020 if it is shorter
//   package magic (6 bytes), ending within the first 200,000 bytes
//   blocks: u16 tag, u16 flags, u32 size, body
//   end block head (tag 0x7F7F, size 0)
//   u32 D0, then D0 bytes of the data area
//   disk file k (".D01", ".D02", ...): u32 Dk, then Dk bytes
#pragma once
#include <string>
#include <vector>

#include "manifest.h"

struct StoredBlock {
  uint16_t tag;
  uint16_t flags;
  Bytes body;             // as written after the head
  uint32_t content_size;  // unpacked
};

// A compressed body is u32 unpacked size, method byte, stream; an empty
// content is always stored plain (the installer skips size-0 blocks).
bool store_block(uint16_t tag, uint16_t flags, const Bytes& content, Storage storage,
                 StoredBlock& block, BuildError& error);

Bytes encode_logfont(const LogFont& font);
Bytes encode_language_record(const LanguageSettings& language);
Bytes encode_title_style(const TitleStyle& style);
Bytes encode_screen_sizes(const std::vector<Background>& backgrounds);

// In package order: layout, page pictures, screen size table, background pictures,
// background title, title style, file prefix, uninstall mode, raw blocks,
// then each language record followed by its own blocks, and last the
// digest block.
bool build_blocks(const Manifest& manifest, std::vector<StoredBlock>& blocks, BuildError& error);

// The digest block's content (package_format.h): the data files' digests,
// and room for the region digest, which seal_package fills in.
bool encode_digests(const std::vector<DataFile>& data_files, Bytes& content, BuildError& error);
// Writes the region digest into the digest block of the package whose magic
// is at `magic_at`; `installer` ends with the data-area size. Nothing to do
// for a package without a digest block.
bool seal_package(Bytes& installer, size_t magic_at, BuildError& error);

struct InstallerFiles {
  Bytes installer;
  std::vector<Bytes> disks;  // ".D01", ".D02", ...
  std::vector<DataFile> data_files;  // "<number>.bin"
};

// The magic, the blocks and the end block head with `end_flags`
// (kBlockDigested added with a digest block).
Bytes package_bytes(const std::vector<StoredBlock>& blocks, uint16_t end_flags = 0);
// Checks the stub and lays out the files, sealing the package. With
// disk_size 0 the whole data area stays in the installer file; otherwise
// no file is larger than disk_size bytes, and a disk ends early rather
// than cut through one of the `unbroken` spans (false when a span does not
// fit on a disk).
bool lay_out_installer(const Bytes& stub, const Bytes& package, const Bytes& data,
                       uint32_t disk_size, const std::vector<DataSpan>& unbroken,
                       InstallerFiles& files, BuildError& error);

// "dir/setup.exe" -> "dir/setup.D01": the installer's own rule (the
// extension replaced, or appended when the name has none).
std::string disk_file_name(const std::string& installer_path, int disk);

enum WrittenKind { kWrittenInstaller, kWrittenDisk, kWrittenDataFile };

// A file the build wrote.
struct WrittenFile {
  std::string path;
  uint64_t size;
  WrittenKind kind;
};

// Writes every file under a temporary name and renames them into place
// only when all were written; stale disk files of an earlier build beyond
// the last one written are removed. Data files go into the installer's
// folder. `written`, when given, receives the files: data files, disk
// files in order, the installer last.
bool write_installer_files(const InstallerFiles& files, const std::string& output,
                           BuildError& error, std::vector<WrittenFile>* written = nullptr);

// The whole job. A record that installs packbuild's own uninstaller takes
// the program at `uninstaller_path` (empty: packunsetup.exe beside the
// stub) into the manifest's file prefix.
bool build_installer(Manifest& manifest, const std::string& stub_path,
                     const std::string& uninstaller_path, const std::string& output,
                     BuildError& error, std::vector<WrittenFile>* written = nullptr);
