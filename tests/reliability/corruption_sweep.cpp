// Corruption sweep: damages one file of an installer set at a time (cut at
// length L, or one byte XOR 0xFF at position P), runs the installer's own
// unattended path on it in this process (as setup.exe /Q /T dir does) and
// checks how the run ended and that nothing outside the target folder
// changed.
//
//   corruption_sweep --scratch DIR --installer FILE [--disks N] [--target K]
//       [--header-stride H] [--data-stride D] [--order file|spread]
//       [--from I] [--extent M] [--results FILE]
//       [--timeout MS] [--fault-at I --fault crash|hang]
//   corruption_sweep --summary RESULTS...
//
// Target 0 is the installer itself (swept from the package magic on: the
// program image before it is never read as data), target k its disk file
// ".Dkk" (swept whole). Before the data area ("header": magic, blocks, end
// block, data size; a disk file's own size field) every structure byte is
// taken and block interiors with stride H; the data area with stride D.
// Cuts and flips each cover the same positions.
//
// Order "file" (the default) runs every cut, then every flip, in file order.
// Order "spread" is for runs too long to finish in one sitting: the header
// positions in file order, then the data positions coarse to fine (bit-
// reversed), each position cut then flipped, so that any first part of the
// run is an even sample of the file. --extent M stops the run at M per mille
// of the variants (from 1 to 1000); a later run goes on with --from.
//
// A package with a digest block (packbuild writes one) must refuse every
// damage before its data area: the region digest covers the magic, every
// block and the data-area size. Only a package without one may load a
// damaged block head or unpacked size as another package ("unchecked
// field": nothing in the older format can notice it).
//
// Every variant appends one line to the results file:
//   index target cut|flip position header|data outcome | verdict ms=time
// A crash or a hang ends the process after its line is written (exit 3 or
// 4); the wrapper script starts again with --from index + 1. Exit 0: every
// variant of the range was run.
#include <shlobj.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "actions/download.h"
#include "actions/install_run.h"
#include "app/startup.h"
#include "core/package_format.h"
#include "core/package_reader.h"
#include "core/setup_state.h"
#include "core/string_table.h"

namespace {

typedef std::vector<unsigned char> Bytes;

struct Options {
  std::string scratch, installer, results;
  int disks = 0, target = 0;
  long header_stride = 1, data_stride = 1, from = 0, extent = 1000;
  bool spread = false;
  DWORD timeout_ms = 30000;
  long fault_at = -1;  // checks the crash and hang handling: that variant
  std::string fault;   // "crash" or "hang" instead of running
};

// What the watchdog and the crash filter need; the main thread sets them
// before each variant.
HANDLE g_results = INVALID_HANDLE_VALUE;
volatile LONG g_running = 0;
volatile DWORD g_started = 0;
char g_variant[128];  // "index target kind position"
DWORD g_timeout_ms = 30000;

// Messages the run showed (through the message box callback).
bool g_invalid_data_shown;
std::string g_messages;

SetupState g_state;

void append_line(const std::string& line) {
  DWORD written;
  std::string text = line + "\n";
  SetFilePointer(g_results, 0, NULL, FILE_END);
  WriteFile(g_results, text.data(), (DWORD)text.size(), &written, NULL);
  FlushFileBuffers(g_results);
}

LONG WINAPI on_crash(EXCEPTION_POINTERS* info) {
  char line[256];
  wsprintfA(line, "%s crash code=%08lx at=%p", g_variant,
            (unsigned long)info->ExceptionRecord->ExceptionCode,
            info->ExceptionRecord->ExceptionAddress);
  append_line(line);
  // Outside a variant the undamaged set itself crashed: nothing to go on with.
  TerminateProcess(GetCurrentProcess(), g_variant[0] ? 3 : 2);
  return EXCEPTION_EXECUTE_HANDLER;
}

DWORD WINAPI watchdog(void*) {
  for (;;) {
    Sleep(100);
    if (g_running && GetTickCount() - g_started > g_timeout_ms) {
      char line[256];
      wsprintfA(line, "%s hang over=%lums", g_variant, (unsigned long)g_timeout_ms);
      append_line(line);
      TerminateProcess(GetCurrentProcess(), 4);
    }
  }
}

// Answers as the unattended installer does: yes to creating the missing
// folder, no to everything else.
int answer(SetupState& state, const char* text, unsigned, int) {
  if (strcmp(text, string_at(state, 7, 31)) == 0) {
    g_invalid_data_shown = true;
    return kIdNo;
  }
  bool create_folder = strcmp(text, string_at(state, 7, 6)) == 0;
  for (int i = 1; i < 64 && !create_folder; ++i) {
    if (strcmp(text, string_at(state, 7, i)) == 0) {
      g_messages += "(7," + std::to_string(i) + ")";
      break;
    }
    if (i == 63) g_messages += "(other)";
  }
  return create_folder ? kIdYes : kIdNo;
}

Bytes read_whole(const std::string& path) {
  Bytes data;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return data;
  data.resize(GetFileSize(h, NULL));
  DWORD got = 0;
  if (!data.empty()) ReadFile(h, &data[0], (DWORD)data.size(), &got, NULL);
  data.resize(got);
  CloseHandle(h);
  return data;
}

bool write_whole(const std::string& path, const unsigned char* data, size_t size) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = size == 0 || WriteFile(h, data, (DWORD)size, &written, NULL);
  CloseHandle(h);
  return ok && written == size;
}

void remove_tree(const std::string& dir) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      std::string path = dir + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        remove_tree(path);
      } else {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(dir.c_str());
}

// "relative path|size|content hash" per file, sorted by the map; folders
// end with "\". Content is hashed only when asked (it costs a read).
void list_tree(const std::string& dir, const std::string& rel, bool recurse, bool hash,
               const std::string& skip, std::map<std::string, std::string>& out) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    std::string path = dir + "\\" + name, key = rel + name;
    if (lstrcmpiA(path.c_str(), skip.c_str()) == 0) continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      out[key + "\\"] = "";
      if (recurse) list_tree(path, key + "\\", recurse, hash, skip, out);
      continue;
    }
    std::string value = std::to_string(found.nFileSizeLow);
    if (hash) {
      Bytes data = read_whole(path);
      unsigned h = 2166136261u;
      for (unsigned char c : data) h = (h ^ c) * 16777619u;
      value += "|" + std::to_string(h);
    }
    out[key] = value;
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

std::string describe_difference(const std::map<std::string, std::string>& before,
                                const std::map<std::string, std::string>& after) {
  for (auto& e : after) {
    auto b = before.find(e.first);
    if (b == before.end()) return "added:" + e.first;
    if (b->second != e.second) return "changed:" + e.first;
  }
  for (auto& e : before)
    if (!after.count(e.first)) return "removed:" + e.first;
  return "";
}

std::string special_folder(int id) {
  char path[MAX_PATH] = "";
  SHGetFolderPathA(NULL, id, NULL, 0, path);
  return path;
}

struct Watch {
  std::string dir;
  bool recurse, hash;
};

struct Sweep {
  Options opt;
  std::string variant_dir, target_dir, sentinel_dir;
  std::vector<std::string> names;  // installer, then disk files
  std::vector<Bytes> originals;
  std::vector<Watch> watches;
  std::map<std::string, std::string> watched_before, installed;
  uint32_t package_start = 0, data_start = 0;
  bool digested = false;  // the installer has a digest block
  // Without a digest block: block heads and the unpacked sizes of
  // compressed bodies, which nothing checks, so damage there may load as a
  // different package (an unknown tag is skipped by design).
  std::vector<bool> unchecked;

  std::map<std::string, std::string> snapshot_outside() {
    std::map<std::string, std::string> all;
    for (size_t i = 0; i < watches.size(); ++i) {
      std::map<std::string, std::string> one;
      list_tree(watches[i].dir, "", watches[i].recurse, watches[i].hash, target_dir, one);
      for (auto& e : one) all[std::to_string(i) + ":" + e.first] = e.second;
    }
    return all;
  }

  // The unattended run of setup.exe /Q /T target on the files as they are:
  // "refused" (load failed silently, exit -1), "invalid-data" (load failed
  // with message (7, 31), exit -1), or "error N" from the run.
  std::string run_once() {
    g_invalid_data_shown = false;
    g_messages.clear();
    SetupState& state = g_state;
    init_setup_state(state);
    lstrcpynA(state.source_path, (variant_dir + "\\" + names[0]).c_str(), kMaxPath);
    OSVERSIONINFOA version = {sizeof version};
    GetVersionExA(&version);
    state.windows_version_bit =
        windows_version_bit(version.dwPlatformId, version.dwMajorVersion, version.dwMinorVersion);
    state.is_nt = version.dwPlatformId == VER_PLATFORM_WIN32_NT;
    state.is_vista_or_later = state.is_nt && version.dwMajorVersion >= 6;
    state.screen_width = GetSystemMetrics(SM_CXSCREEN);
    state.screen_height = GetSystemMetrics(SM_CYSCREEN);
    parse_command_line(state, ("/Q /T \"" + target_dir + "\"").c_str());
    state.callbacks.message_box = answer;
    std::string outcome;
    if (!load_package(state)) {
      outcome = g_invalid_data_shown ? "invalid-data" : "refused";
      free_package(state);
    } else {
      copy_path(state.install_dir, state.target_dir);
      int code = run_installation_headless(state);
      outcome = "error " + std::to_string(code);
      if (state.restart_requested) outcome += " restart";
      close_file(state.data_file);
      free_package(state);
      remove_download_folder(state);
    }
    if (!g_messages.empty()) outcome += " messages=" + g_messages;
    return outcome;
  }

  std::map<std::string, std::string> installed_tree() {
    std::map<std::string, std::string> tree;
    list_tree(target_dir, "", true, true, "", tree);
    return tree;
  }

  bool restore_all() {
    for (size_t i = 0; i < names.size(); ++i)
      if (!write_whole(variant_dir + "\\" + names[i], originals[i].data(), originals[i].size()))
        return false;
    return true;
  }

  bool prepare() {
    variant_dir = opt.scratch + "\\v";
    target_dir = opt.scratch + "\\target";
    sentinel_dir = opt.scratch + "\\sentinel";
    CreateDirectoryA(opt.scratch.c_str(), NULL);
    remove_tree(variant_dir);
    remove_tree(target_dir);
    CreateDirectoryA(variant_dir.c_str(), NULL);
    // Files beside the target that a run must leave alone.
    CreateDirectoryA(sentinel_dir.c_str(), NULL);
    const char keep[] = "left alone by every run";
    write_whole(sentinel_dir + "\\keep.txt", (const unsigned char*)keep, sizeof keep - 1);
    write_whole(opt.scratch + "\\beside.txt", (const unsigned char*)keep, sizeof keep - 1);

    std::string dir = opt.installer.substr(0, opt.installer.find_last_of('\\'));
    std::string name = opt.installer.substr(opt.installer.find_last_of('\\') + 1);
    std::string stem = name.substr(0, name.find_last_of('.'));
    names.push_back(name);
    for (int k = 1; k <= opt.disks; ++k) {
      char ext[8];
      wsprintfA(ext, ".D%2.2d", k);
      names.push_back(stem + ext);
    }
    for (auto& n : names) {
      originals.push_back(read_whole(dir + "\\" + n));
      if (originals.back().empty()) {
        fprintf(stderr, "cannot read %s\\%s\n", dir.c_str(), n.c_str());
        return false;
      }
    }
    if (opt.target < 0 || opt.target >= (int)names.size()) return false;
    if (!restore_all()) return false;

    // The undamaged set installs; what it installs is the reference for a
    // damaged set whose run reports success. The second run is taken: the
    // first in a fresh prefix also adds the font, which the uninstall data
    // then lists; later runs find it present and leave it out.
    std::map<std::string, std::string> first;
    for (int pass = 0; pass < 2; ++pass) {
      std::string outcome = run_once();
      if (outcome != "error 0") {
        fprintf(stderr, "the undamaged installer does not install: %s\n", outcome.c_str());
        return false;
      }
      installed = installed_tree();
      if (pass == 0) first = installed;
      remove_tree(target_dir);
    }
    std::string again = describe_difference(first, installed);
    if (!again.empty()) printf("a second undamaged run installs differently: %s\n", again.c_str());
    package_start = g_state.package_offset - 6;
    data_start = g_state.data_area_offset;

    watches.push_back({opt.scratch, true, true});
    watches.push_back({special_folder(CSIDL_FONTS), false, false});
    watches.push_back({special_folder(CSIDL_PROGRAMS), true, false});
    watches.push_back({special_folder(CSIDL_DESKTOPDIRECTORY), true, false});
    watches.push_back({special_folder(CSIDL_APPDATA), true, false});
    watches.push_back({special_folder(CSIDL_WINDOWS), false, false});
    watches.push_back({special_folder(CSIDL_PROGRAM_FILES), true, false});
    watched_before = snapshot_outside();
    return true;
  }

  // Positions of the target file that are swept, in order. Before the data
  // area every byte of the structure is taken (magic, block heads, the
  // unpacked size, method byte and first stream bytes of a body, its last
  // 8 bytes, the end block and data size) and block interiors with stride
  // H; a disk file's size field whole, then the data with stride D.
  std::vector<uint32_t> positions() {
    const Bytes& file = originals[opt.target];
    uint32_t size = (uint32_t)file.size();
    std::vector<bool> take(size, false);
    unchecked.assign(size, false);
    uint32_t header_end = opt.target == 0 ? data_start : 4;
    uint32_t start = opt.target == 0 ? package_start : 0;
    auto mark = [&](uint32_t from, uint32_t to, uint32_t stride) {
      for (uint32_t p = from; p < to && p < size; p += stride) take[p] = true;
    };
    if (opt.target == 0) {
      mark(start, start + 6, 1);
      uint32_t head = start + 6;
      while (head + 8 <= size && head < header_end) {
        uint32_t tag = file[head] | file[head + 1] << 8;
        uint32_t body = file[head + 4] | file[head + 5] << 8 | file[head + 6] << 16 |
                        (uint32_t)file[head + 7] << 24;
        uint32_t end = tag == 0x7F7F ? head + 12 : head + 8 + body;
        if (end < head) end = size;
        digested |= tag == kTagDigests;
        mark(head, head + 16, 1);
        for (uint32_t p = head; p < head + ((file[head + 2] & 1) ? 12 : 8) && p < size; ++p)
          unchecked[p] = true;
        if (!(file[head + 2] & 1) && tag != 0x7F7F)
          for (uint32_t p = head + 8; p < end && p < size; ++p) unchecked[p] = true;
        mark(head + 16, end, (uint32_t)opt.header_stride);
        mark(end >= head + 24 ? end - 8 : head, end, 1);
        if (tag == 0x7F7F) break;
        head = end;
      }
      mark(start, header_end, (uint32_t)opt.header_stride);
      if (digested) unchecked.assign(size, false);
    } else {
      mark(0, 4, 1);
    }
    mark(header_end, size, (uint32_t)opt.data_stride);
    if (size) take[size - 1] = true;  // cutting the last byte: the smallest damage there is
    std::vector<uint32_t> out;
    for (uint32_t p = start; p < size; ++p)
      if (take[p]) out.push_back(p);
    if (opt.spread) {
      size_t first_data = std::lower_bound(out.begin(), out.end(), header_end) - out.begin();
      size_t count = out.size() - first_data;
      int bits = 0;
      while (((size_t)1 << bits) < count) ++bits;
      std::vector<std::pair<size_t, uint32_t>> keyed;
      for (size_t i = 0; i < count; ++i) {
        size_t reversed = 0;
        for (int b = 0; b < bits; ++b)
          if (i >> b & 1) reversed |= (size_t)1 << (bits - 1 - b);
        keyed.push_back({reversed, out[first_data + i]});
      }
      std::sort(keyed.begin(), keyed.end());
      for (size_t i = 0; i < count; ++i) out[first_data + i] = keyed[i].second;
    }
    printf("target %d: %lu bytes, swept from %lu, data from %lu: %zu positions, %zu variants%s\n",
           opt.target, (unsigned long)size, (unsigned long)start, (unsigned long)header_end,
           out.size(), out.size() * 2, digested ? "; package digested" : "");
    fflush(stdout);
    return out;
  }

  // One variant; returns its results line (without the variant prefix).
  std::string run_variant(long index, bool flip, uint32_t position) {
    const Bytes& original = originals[opt.target];
    std::string path = variant_dir + "\\" + names[opt.target];
    if (flip) {
      Bytes damaged = original;
      damaged[position] ^= 0xFF;
      write_whole(path, damaged.data(), damaged.size());
    } else {
      write_whole(path, original.data(), position);
    }
    g_started = GetTickCount();
    g_running = 1;
    if (index == opt.fault_at && opt.fault == "crash") *(volatile int*)nullptr = 1;
    if (index == opt.fault_at && opt.fault == "hang") Sleep(INFINITE);
    std::string outcome = run_once();
    g_running = 0;
    DWORD took = GetTickCount() - g_started;

    std::string verdict = "ok";
    bool success = outcome == "error 0" || outcome.compare(0, 8, "error 0 ") == 0;
    int code = outcome.compare(0, 6, "error ") == 0 ? atoi(outcome.c_str() + 6) : -1;
    // Damaged data ends as out of memory, unreadable, checksum declined or
    // invalid data; nothing here is in use, so a restart is wrong too.
    if (outcome.find("restart") != std::string::npos) {
      verdict = "FAIL restart";
    } else if (success) {
      std::string difference = describe_difference(installed, installed_tree());
      if (!difference.empty()) verdict = "FAIL wrong-install " + difference;
    } else if (code > 0 && code != 12 && code != 18 && code != 21 && code != 31 &&
               !((code == 16 || code == 5) && opt.target == 0 && position < data_start)) {
      // (16: damage to the layout or its data file prefix sends the
      // download of a separate data file to a source that does not exist;
      // 5: a damaged path in the file list names a destination that does
      // not fit, which the check before the run reports)
      verdict = "FAIL unexpected-code";
    }
    // A digested package takes no damage before its data area.
    if (digested && opt.target == 0 && position < data_start &&
        outcome.compare(0, 7, "refused") != 0 && outcome.compare(0, 12, "invalid-data") != 0 &&
        verdict.compare(0, 4, "FAIL") != 0)
      verdict = "FAIL not-refused";
    remove_tree(target_dir);
    write_whole(path, original.data(), original.size());
    std::map<std::string, std::string> after = snapshot_outside();
    std::string difference = describe_difference(watched_before, after);
    if (!difference.empty()) {
      verdict = "FAIL touched-outside " + difference;
      watched_before = after;  // report each change once
    }
    // A success that installed something else, from damage to a field no
    // check covers, is a limit of the format rather than of the reader.
    if (success && verdict.compare(0, 4, "FAIL") == 0 && unchecked[position])
      verdict = "unchecked-field" + verdict.substr(verdict.find(' '));
    return outcome + " | " + verdict + " ms=" + std::to_string(took);
  }

  int run() {
    std::vector<uint32_t> where = positions();
    long total = (long)where.size() * 2;
    long end = (long)(((long long)total * opt.extent + 999) / 1000);
    char progress_note[160];
    for (long index = opt.from; index < end; ++index) {
      bool flip = opt.spread ? index % 2 == 1 : index >= (long)where.size();
      uint32_t position = opt.spread ? where[index / 2] : where[index % where.size()];
      const char* region =
          position < (opt.target == 0 ? data_start : 4) ? "header" : "data";
      wsprintfA(g_variant, "%ld %d %s %lu %s", index, opt.target, flip ? "flip" : "cut",
                (unsigned long)position, region);
      std::string line = std::string(g_variant) + " " + run_variant(index, flip, position);
      append_line(line);
      if (index % 500 == 499) {
        wsprintfA(progress_note, "target %d: %ld of %ld variants\n", opt.target, index + 1, total);
        fputs(progress_note, stdout);
        fflush(stdout);
      }
    }
    return 0;
  }
};

// Reads every results line and prints the table.
int summary(int argc, char** argv) {
  long tried = 0, failures = 0, slowest = 0;
  std::map<std::string, long> outcomes;
  std::vector<std::string> failed, accepted;
  for (int i = 0; i < argc; ++i) {
    Bytes data = read_whole(argv[i]);
    std::string text(data.begin(), data.end());
    std::string label = argv[i];
    label = label.substr(label.find_last_of('\\') + 1);
    label = label.substr(0, label.find_last_of('.'));
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      at = end + 1;
      if (line.empty()) continue;
      ++tried;
      // index target kind position region outcome... | verdict
      char kind[16] = "", region[16] = "";
      sscanf(line.c_str(), "%*ld %*d %15s %*lu %15s", kind, region);
      size_t fields = 0, p = 0;
      while (fields < 5 && (p = line.find(' ', p)) != std::string::npos) ++fields, ++p;
      std::string rest = fields == 5 ? line.substr(p) : line;
      size_t bar = rest.find(" | ");
      std::string outcome = rest.substr(0, bar);
      std::string verdict = bar == std::string::npos ? "" : rest.substr(bar + 3);
      size_t ms = verdict.rfind(" ms=");
      if (ms != std::string::npos) slowest = std::max(slowest, atol(verdict.c_str() + ms + 4));
      // Crashes and hangs carry no verdict: both are failures.
      if (verdict.compare(0, 15, "unchecked-field") == 0) {
        accepted.push_back(line);
        outcome = "success, installed otherwise (unchecked field)";
      } else if (bar == std::string::npos || verdict.compare(0, 4, "FAIL") == 0) {
        ++failures;
        failed.push_back(line);
        outcome = bar == std::string::npos ? outcome.substr(0, outcome.find(' ')) : "FAIL";
      }
      size_t cut = outcome.find(" messages=");
      std::string key = label + " " + kind + " " + region + ": " +
                        outcome.substr(0, cut);
      ++outcomes[key];
    }
  }
  printf("variants tried: %ld (slowest run %ld ms)\n", tried, slowest);
  printf("%-58s %8s\n", "outcome (set-file, damage, region: result)", "count");
  for (auto& e : outcomes) printf("%-58s %8ld\n", e.first.c_str(), e.second);
  printf("damage to unchecked fields (block heads, unpacked sizes) that installed otherwise: %zu\n",
         accepted.size());
  for (size_t i = 0; i < accepted.size() && i < 30; ++i) printf("  %s\n", accepted[i].c_str());
  if (accepted.size() > 30) printf("  ... %zu more\n", accepted.size() - 30);
  printf("failures (crash, hang, touched outside, unexpected outcome): %ld\n", failures);
  for (size_t i = 0; i < failed.size() && i < 50; ++i) printf("  %s\n", failed[i].c_str());
  if (failed.size() > 50) printf("  ... %zu more\n", failed.size() - 50);
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "--summary") == 0) return summary(argc - 2, argv + 2);
  Options opt;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i], value = argv[i + 1];
    if (key == "--scratch") opt.scratch = value;
    else if (key == "--installer") opt.installer = value;
    else if (key == "--disks") opt.disks = atoi(value.c_str());
    else if (key == "--target") opt.target = atoi(value.c_str());
    else if (key == "--header-stride") opt.header_stride = atol(value.c_str());
    else if (key == "--data-stride") opt.data_stride = atol(value.c_str());
    else if (key == "--from") opt.from = atol(value.c_str());
    else if (key == "--extent") opt.extent = atol(value.c_str());
    else if (key == "--order" && (value == "file" || value == "spread")) opt.spread = value == "spread";
    else if (key == "--results") opt.results = value;
    else if (key == "--timeout") opt.timeout_ms = (DWORD)atol(value.c_str());
    else if (key == "--fault-at") opt.fault_at = atol(value.c_str());
    else if (key == "--fault") opt.fault = value;
    else {
      fprintf(stderr, "unknown option %s\n", key.c_str());
      return 2;
    }
  }
  if (opt.scratch.empty() || opt.installer.empty() || opt.results.empty() ||
      opt.header_stride < 1 || opt.data_stride < 1 || opt.extent < 1 || opt.extent > 1000) {
    fprintf(stderr, "usage: corruption_sweep --scratch DIR --installer FILE --results FILE ...\n");
    return 2;
  }
  g_results = CreateFileA(opt.results.c_str(), GENERIC_WRITE, FILE_SHARE_READ, NULL,
                          OPEN_ALWAYS, 0, NULL);
  if (g_results == INVALID_HANDLE_VALUE) return 2;
  g_timeout_ms = opt.timeout_ms;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(on_crash);
  OleInitialize(NULL);
  CreateThread(NULL, 0, watchdog, NULL, 0, NULL);

  Sweep sweep;
  sweep.opt = opt;
  if (!sweep.prepare()) return 2;
  return sweep.run();
}
