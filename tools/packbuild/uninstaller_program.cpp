/*
 * Loads packbuild's own uninstaller program and makes it the manifest's file prefix, but only once
 * it passes every check. add_own_uninstaller does nothing unless the manifest names an
 * own_uninstaller. Otherwise it learns the stub's architecture and picks the file given on the
 * command line, or the one beside the stub. read_uninstaller then checks that the file can be
 * read, is a known program kind, matches the stub's kind and ends exactly where pe_image_end says
 * its sections end. Only after that is the file compared with a prefix another language already
 * set.
 */
#include "uninstaller_program.h"

#include <errno.h>
#include <string.h>

#include "core/package_format.h"
#include "package_listing.h"

namespace {

// Only two kinds reach this function, because the unknown kind is ruled out before any message is
// built, so every kind other than x64 is reported as 32-bit.
const char* bits_of(int kind) { return kind == kProgramX64 ? "64-bit" : "32-bit"; }

const char kNotAProgram[] = "not a Windows program (PE32 i386 or PE32+ x86-64)";

// The program at `path`, a PE image of the stub's architecture that ends
// with its image.
bool read_uninstaller(const Manifest& m, const std::string& path, bool given, int stub_kind,
                      Bytes& program, BuildError& error) {
  // errno is read straight after the failed read. The message then says whether the path came from
  // --uninstaller or was the default beside the stub.
  if (!read_whole_file(path, program)) {
    std::string reason = strerror(errno);
    error = {path,
             given ? "cannot read the uninstaller (--uninstaller): " + reason
                   : "cannot read packbuild's uninstaller (" + reason + "), which " +
                         m.own_uninstaller +
                         " takes as it gives no \"source\"; name it with --uninstaller",
             true};
    return false;
  }
  int kind = program_kind(program.data(), program.size());
  if (kind == kProgramUnknown) {
    error = {path, std::string(kNotAProgram) + ": cannot be the uninstaller", true};
    return false;
  }
  // A valid program of the other architecture is refused here too, and the message names the
  // bitness the stub needs.
  if (kind != stub_kind) {
    error = {path, std::string("the uninstaller is a ") + bits_of(kind) + " program, the stub is " +
                       bits_of(stub_kind) + "; give the " + bits_of(stub_kind) +
                       " one with --uninstaller",
             true};
    return false;
  }
  // An end of 0, or one past the file size, means the section table or a section's raw data runs
  // beyond the bytes read. A smaller end means trailing bytes: a 40960-byte file whose last
  // section ends at 40448 reports 512 bytes following the image.
  uint64_t end = pe_image_end(program);
  if (end != program.size()) {
    error = {path, end == 0 || end > program.size()
                       ? "the uninstaller's PE image is cut short"
                       : std::to_string(program.size() - end) +
                             " bytes follow the uninstaller's PE image (symbols, a signature); "
                             "it would not find the uninstall data the installer appends",
             true};
    return false;
  }
  return true;
}

}  // namespace

std::string uninstaller_beside(const std::string& stub_path) {
  return folder_of(stub_path) + kUninstallerName;
}

//   0x3C u32 offset of "PE\0\0"; after it the file header (20 bytes: u16
//   section count at 2, u16 optional header size at 16), the optional
//   header, then 40-byte section headers (u32 raw size at 16, u32 raw
//   offset at 20).
uint64_t pe_image_end(const Bytes& program) {
  // Anything program_kind does not recognise gives 0 before the header fields at 0x3C and beyond
  // are read.
  if (program_kind(program.data(), program.size()) == kProgramUnknown) return 0;
  uint32_t pe = get_u32(&program[0x3C]);
  uint16_t sections = get_u16(&program[pe + 6]);
  // The table follows the 4-byte signature, the 20-byte file header and the optional header, whose
  // size is at pe + 20. For example, pe 0x80 with an optional header of 0xE0 gives 0x80 + 24 +
  // 0xE0 = 0x178.
  uint64_t table = (uint64_t)pe + 24 + get_u16(&program[pe + 20]);
  if (table + 40ull * sections > program.size()) return 0;
  uint64_t end = 0;
  for (uint16_t i = 0; i < sections; ++i) {
    const uint8_t* s = &program[table + 40ull * i];
    // Offset and size are 32-bit but are summed in 64 bits, so the sum cannot wrap. Sections with
    // no raw data are skipped, and the largest end wins whatever the table order.
    uint64_t raw_size = get_u32(s + 16), raw_end = get_u32(s + 20) + raw_size;
    if (raw_size != 0 && raw_end > end) end = raw_end;
  }
  return end;
}

bool add_own_uninstaller(Manifest& m, const Bytes& stub, const std::string& stub_path,
                         const std::string& path, BuildError& error) {
  if (m.own_uninstaller.empty()) return true;
  int stub_kind = program_kind(stub.data(), stub.size());
  if (stub_kind == kProgramUnknown) {
    error = {stub_path, std::string(kNotAProgram) + "; " + m.own_uninstaller +
                            " takes packbuild's uninstaller, which must match the stub's "
                            "architecture",
             true};
    return false;
  }
  Bytes program;
  // An empty path means no --uninstaller was given, so the default file is read and `given` is
  // false for the error text.
  std::string file = path.empty() ? uninstaller_beside(stub_path) : path;
  if (!read_uninstaller(m, file, !path.empty(), stub_kind, program, error)) return false;
  // Another language's uninstaller, given by "source", is the prefix already.
  if (m.has_file_prefix && m.file_prefix != program) {
    error = {m.own_uninstaller, "packbuild's uninstaller (" + file + ") differs from the one "
                                "another language gives; give the same \"source\" here"};
    return false;
  }
  // The prefix is stored only after every check passes, so a failed call leaves the manifest
  // unchanged. file_prefix_storage takes the manifest's current storage.
  m.has_file_prefix = true;
  m.file_prefix = program;
  m.file_prefix_storage = m.storage;
  return true;
}
