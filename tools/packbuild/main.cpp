// packbuild: makes an installer from the packsetup.exe stub and a manifest.
//
//   packbuild [--stub FILE] [--uninstaller FILE] [-o OUTPUT] [-D NAME=VALUE]... [-q] MANIFEST
//   packbuild --list INSTALLER
//   packbuild --help | --version
//
// The uninstaller is packbuild's own for an uninstaller record that gives
// no program: --uninstaller, else packunsetup.exe beside the stub.
#include <stdio.h>

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

#include "build_summary.h"
#include "manifest.h"
#include "manifest_fields.h"
#include "package_listing.h"
#include "package_writer.h"

// Printed by --version.
static const char kVersion[] = "packbuild 1.0\n";

static const char kHelp[] =
    "usage: packbuild [OPTION]... MANIFEST\n"
    "       packbuild --list INSTALLER\n"
    "\n"
    "Builds an installer from the packsetup.exe stub and a JSON manifest, and\n"
    "says what it wrote.\n"
    "\n"
    "  --stub FILE               the installer stub (instead of the manifest's\n"
    "                            \"stub\")\n"
    "  -o, --output FILE         the installer to write (instead of the manifest's\n"
    "                            \"output\")\n"
    "  --uninstaller FILE        the uninstaller of records that give no program\n"
    "                            (default: packunsetup.exe beside the stub)\n"
    "  -D, --define NAME=VALUE   replace ${NAME} in the manifest's strings by VALUE;\n"
    "                            repeatable, also -DNAME=VALUE; $${ stands for a\n"
    "                            literal ${\n"
    "  -q, --quiet               print nothing on success (notes and errors still go\n"
    "                            to standard error)\n"
    "  --list INSTALLER          show an installer's package: blocks, languages and\n"
    "                            their files, layout pages, pictures, data area,\n"
    "                            disk files\n"
    "  -h, --help                show this help and exit\n"
    "  --version                 show packbuild's version and exit\n"
    "\n"
    "Long options also take their value as --stub=FILE. Paths in the manifest\n"
    "count from its folder. Exit status: 0 done, 1 the build or listing failed,\n"
    "2 the command line is wrong.\n";

// An empty string means the option was not given; `list` holds the installer path of --list.
struct Options {
  std::string stub, uninstaller, output, manifest, list;
  Definitions definitions;
  bool quiet = false, help = false, version = false, list_fields = false;
};

// Argument `index` as UTF-8, the manifest's encoding: on Windows the
// arguments come in the ANSI code page, which may lack a character that a
// definition's value holds. File names stay in the code page fopen takes.
static std::string utf8_argument(char** argv, int index) {
#ifdef _WIN32
  // Reads the wide command line and converts argument `index` to UTF-8; when that gives nothing,
  // argv's bytes are used as they are.
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::string out;
  int n = wide && index < count
              ? WideCharToMultiByte(CP_UTF8, 0, wide[index], -1, NULL, 0, NULL, NULL)
              : 0;
  if (n > 0) {
    out.resize(n);
    WideCharToMultiByte(CP_UTF8, 0, wide[index], -1, &out[0], n, NULL, NULL);
    // n counts the terminating NUL, which is dropped here.
    out.resize(n - 1);
  }
  // Frees the array CommandLineToArgvW returned.
  LocalFree(wide);
  if (n > 0) return out;
#endif
  return argv[index];
}

static int usage_error(const std::string& problem) {
  fprintf(stderr, "packbuild: %s; see packbuild --help\n", problem.c_str());
  return 2;
}

// An option with a value at argv[i]: "--stub FILE", "--stub=FILE",
// "-oFILE", "-DNAME=VALUE"; i moves past the value. 0, or the usage
// error's exit code.
static int parse_value_option(int argc, char** argv, int& i, Options& o) {
  // By default the name is the whole argument and the value is the next argument.
  std::string a = argv[i], name = a;
  size_t skip = 0;  // of the argument that holds the value
  size_t equals = a.find('=');
  // "--stub=a.exe" gives name "--stub" and skip 7, the value starting after "=".
  if (a[1] == '-' && equals != std::string::npos) {
    name = a.substr(0, equals);
    skip = equals + 1;
  } else if ((a[1] == 'o' || a[1] == 'D') && a.size() > 2) {
    name = a.substr(0, 2);
    skip = 2;
  }
  std::string define;
  std::string* target = name == "--stub"                     ? &o.stub
                        : name == "--uninstaller"            ? &o.uninstaller
                        : name == "-o" || name == "--output" ? &o.output
                        : name == "--list"                   ? &o.list
                        : name == "-D" || name == "--define" ? &define
                                                             : nullptr;
  if (!target) return usage_error("unknown option " + name);
  // With skip 0 the value is the next argument, and moving i past it keeps the caller's loop from
  // reading it as an option.
  if (!skip && ++i >= argc) return usage_error(name + " needs a value");
  if (target != &define) {
    *target = std::string(argv[i]).substr(skip);
    return 0;
  }
  // Definition values are converted to UTF-8 because they go into the manifest's strings.
  define = utf8_argument(argv, i).substr(skip);
  if (!add_definition(define, o.definitions))
    return usage_error(name + " " + define +
                       ": expected NAME=VALUE, the name a letter or \"_\" and then letters, "
                       "digits or \"_\"");
  return 0;
}

// 0 when the command line is sound, else the usage error's exit code.
static int parse_options(int argc, char** argv, Options& o) {
  // After "--", even arguments starting with "-" are taken as the manifest.
  bool options_end = false;  // after "--" every argument is a file
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // A lone "-" is shorter than 2 and so is taken as a file name.
    if (options_end || a.size() < 2 || a[0] != '-') {
      if (!o.manifest.empty())
        return usage_error("more than one manifest: " + o.manifest + ", " + a);
      o.manifest = a;
      continue;
    }
    if (a == "--") options_end = true;
    else if (a == "-h" || a == "--help") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "-q" || a == "--quiet") o.quiet = true;
    else if (a == "--list-fields") o.list_fields = true;  // for the schema's test
    else if (int code = parse_value_option(argc, argv, i, o)) return code;
  }
  // These exit before the checks below, so they need no manifest.
  if (o.help || o.version || o.list_fields) return 0;
  // --list conflicts with every build option and with a manifest.
  if (!o.list.empty()) {
    if (!o.manifest.empty() || !o.stub.empty() || !o.output.empty() || !o.uninstaller.empty() ||
        !o.definitions.empty())
      return usage_error("--list takes an installer and nothing else");
    return 0;
  }
  if (o.manifest.empty()) return usage_error("no manifest given");
  return 0;
}

static int list(const std::string& path) {
  PackageListing listing;
  // Any result other than the three named is reported as a cut-short package.
  switch (read_package(path, listing)) {
    case kListOk:
      fputs(describe_package(path, listing).c_str(), stdout);
      return 0;
    case kListCannotOpen: fprintf(stderr, "packbuild: %s: cannot open\n", path.c_str()); break;
    case kListNoMagic: fprintf(stderr, "packbuild: %s: no package found\n", path.c_str()); break;
    default: fprintf(stderr, "packbuild: %s: the package is cut short\n", path.c_str()); break;
  }
  return 1;
}

int main(int argc, char** argv) {
  Options o;
  if (int code = parse_options(argc, argv, o)) return code;
  // When several are given, help wins over version, version over the field list, and that over
  // --list.
  if (o.help) return fputs(kHelp, stdout), 0;
  if (o.version) return fputs(kVersion, stdout), 0;
  if (o.list_fields) return fputs(manifest_fields_text().c_str(), stdout), 0;
  if (!o.list.empty()) return list(o.list);

  Manifest manifest;
  BuildError error;
  // Definitions are applied while the manifest is read.
  if (!read_manifest(o.manifest, manifest, error, o.definitions)) {
    fprintf(stderr, "%s\n", error_report(error, o.manifest).c_str());
    return 1;
  }
  // Command-line values take the place of the manifest's.
  std::string stub = o.stub.empty() ? manifest.stub_path : o.stub;
  std::string output = o.output.empty() ? manifest.output_path : o.output;
  if (stub.empty() || output.empty()) {
    // When both are missing, only the stub is reported.
    error = {stub.empty() ? "stub" : "output",
             std::string("missing: give it in the manifest or with ") +
                 (stub.empty() ? "--stub" : "-o")};
    fprintf(stderr, "%s\n", error_report(error, o.manifest).c_str());
    return 1;
  }
  std::vector<WrittenFile> written;
  if (!build_installer(manifest, stub, o.uninstaller, output, error, &written)) {
    fprintf(stderr, "%s\n", error_report(error, o.manifest).c_str());
    return 1;
  }
  // Notes go to standard error only after a successful build, even with -q.
  for (const std::string& note : manifest.notes)
    fprintf(stderr, "%s: %s\n", o.manifest.c_str(), note.c_str());
  // The summary goes to standard output unless -q was given.
  if (!o.quiet) fputs(describe_build(manifest, written).c_str(), stdout);
  return 0;
}
