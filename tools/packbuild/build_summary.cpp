/*
 * Builds the text packbuild prints after a build. describe_build lists the written files in three
 * groups, installer, disk files, data files, each through files_of_kind, then adds one line per
 * language from language_line. files_of_kind lists each file of a kind on its own line, but
 * collapses more than kListedFiles of them into one line naming the first and last. All lines are
 * made through format, a printf into a fixed buffer.
 */
#include "build_summary.h"

#include <stdarg.h>
#include <stdio.h>

#include "ansi_text.h"

namespace {

// More files of one kind than this are told in one line.
const size_t kListedFiles = 4;

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  // Text longer than 1023 characters is cut off by vsnprintf.
  char line[1024];
  va_list args;
  va_start(args, fmt);
  vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  return line;
}

std::string files_of_kind(const std::vector<WrittenFile>& written, WrittenKind kind) {
  std::vector<const WrittenFile*> files;
  unsigned long long total = 0;
  for (const WrittenFile& f : written) {
    if (f.kind != kind) continue;
    files.push_back(&f);
    total += f.size;
  }
  if (files.empty()) return "";
  const char* plural = kind == kWrittenDisk ? "disk files" : "data files";
  // With six disk files this gives one line such as "wrote a to f (6 disk files, N bytes)".
  if (files.size() > kListedFiles)
    return format("wrote %s to %s (%u %s, %llu bytes)\n", files.front()->path.c_str(),
                  files.back()->path.c_str(), (unsigned)files.size(), plural, total);
  std::string out;
  for (size_t i = 0; i < files.size(); ++i) {
    const WrittenFile& f = *files[i];
    // Disk numbers count from 1 in the order the files appear in `written`.
    std::string what = kind == kWrittenInstaller ? ""
                       : kind == kWrittenDisk    ? format(", disk %u", (unsigned)i + 1)
                                                 : std::string(", data file");
    out += format("wrote %s (%llu bytes%s)\n", f.path.c_str(), (unsigned long long)f.size,
                  what.c_str());
  }
  return out;
}

std::string language_line(size_t index, const LanguageSettings& lang) {
  std::string out = format("language %u:", (unsigned)index);
  const char* separator = " ";
  // The separator becomes ", " once something has been printed, so the first item follows the
  // colon with a single space.
  if (lang.version_name) {
    out += format(" version \"%s\"", ansi_to_utf8(*lang.version_name).c_str());
    separator = ", ";
  }
  if (lang.product_name) {
    out += format("%sproduct \"%s\"", separator, ansi_to_utf8(*lang.product_name).c_str());
    separator = ", ";
  }
  if (!lang.has_files) return out + separator + "no files\n";
  unsigned long long original = 0, stored = 0;
  bool any_stream = false;
  // Only records with a stream add to the byte totals, while the file count below includes every
  // record.
  for (const FileEntry& f : lang.files) {
    if (!f.has_stream) continue;
    any_stream = true;
    original += f.content.size();
    stored += f.stored_size;
  }
  size_t n = lang.files.size();
  out += format("%s%u %s", separator, (unsigned)n, n == 1 ? "file" : "files");
  if (!any_stream) return out + " (no data)\n";
  out += format(", %llu bytes packed to %llu", original, stored);
  // The percentage is rounded: 1000 bytes packed to 333 gives (33300 + 500) / 1000 = 33%; it is
  // skipped when nothing was packed, which would divide by zero.
  if (original != 0) out += format(" (%llu%%)", (stored * 100 + original / 2) / original);
  return out + "\n";
}

}  // namespace

std::string describe_build(const Manifest& m, const std::vector<WrittenFile>& written) {
  std::string out = files_of_kind(written, kWrittenInstaller) +
                    files_of_kind(written, kWrittenDisk) +
                    files_of_kind(written, kWrittenDataFile);
  for (size_t l = 0; l < m.languages.size(); ++l) out += language_line(l, m.languages[l]);
  return out;
}
