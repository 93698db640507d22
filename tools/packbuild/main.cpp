// packbuild: makes an installer from the packsetup.exe stub and a manifest.
//
//   packbuild [--stub FILE] [--uninstaller FILE] [-o OUTPUT] MANIFEST
//   packbuild --list INSTALLER
//
// The uninstaller is packbuild's own for an uninstaller record that gives
// no program: --uninstaller, else packunsetup.exe beside the stub.
#include <stdio.h>
#include <string.h>

#include <string>

#include "manifest.h"
#include "package_listing.h"
#include "package_writer.h"

static int usage() {
  fputs("usage: packbuild [--stub FILE] [--uninstaller FILE] [-o OUTPUT] MANIFEST\n"
        "       packbuild --list INSTALLER\n",
        stderr);
  return 2;
}

static int list(const std::string& path) {
  PackageListing listing;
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
  std::string stub, uninstaller, output, manifest_path;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (strcmp(a, "--list") == 0) return i + 2 == argc ? list(argv[i + 1]) : usage();
    if (strcmp(a, "--stub") == 0 && i + 1 < argc) stub = argv[++i];
    else if (strcmp(a, "--uninstaller") == 0 && i + 1 < argc) uninstaller = argv[++i];
    else if (strcmp(a, "-o") == 0 && i + 1 < argc) output = argv[++i];
    else if (a[0] == '-' || !manifest_path.empty()) return usage();
    else manifest_path = a;
  }
  if (manifest_path.empty()) return usage();

  Manifest manifest;
  BuildError error;
  if (!read_manifest(manifest_path, manifest, error)) {
    fprintf(stderr, "packbuild: %s\n", error_text(error).c_str());
    return 1;
  }
  if (stub.empty()) stub = manifest.stub_path;
  if (output.empty()) output = manifest.output_path;
  if (stub.empty() || output.empty()) {
    fprintf(stderr, "packbuild: no %s: give it in the manifest or on the command line\n",
            stub.empty() ? "stub (\"stub\", --stub)" : "output (\"output\", -o)");
    return 1;
  }
  if (!build_installer(manifest, stub, uninstaller, output, error)) {
    fprintf(stderr, "packbuild: %s\n", error_text(error).c_str());
    return 1;
  }
  for (const std::string& note : manifest.notes)
    fprintf(stderr, "%s: %s\n", manifest_path.c_str(), note.c_str());
  return 0;
}
