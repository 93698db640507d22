// packbuild's own uninstaller, packunsetup.exe: the program of an
// uninstaller record that gives no "source" or "hex". It becomes the file
// prefix, as an uninstaller given by "source" does. The installer appends
// the uninstall data to it and the uninstaller looks for that data where
// its PE image ends, so the program must end there; it must also be built
// for the stub's architecture.
#pragma once
#include <stdint.h>

#include <string>

#include "manifest.h"

const char kUninstallerName[] = "packunsetup.exe";

// packunsetup.exe in the stub's folder.
std::string uninstaller_beside(const std::string& stub_path);

// The end of the last section's raw data in the file; 0 when `program` is
// not a PE image or its section table is cut short.
uint64_t pe_image_end(const Bytes& program);

// When a record asks for it (manifest.own_uninstaller), reads the program
// at `path`, checks it against the stub and makes it the file prefix.
bool add_own_uninstaller(Manifest& manifest, const Bytes& stub, const std::string& stub_path,
                         const std::string& path, BuildError& error);
