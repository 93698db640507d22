// Shared set-up of the package builder tests: a folder of its own with a
// stub, manifests given as JSON text, and what the builder made of them.
#pragma once
#include <string>

#include "manifest.h"
#include "package_listing.h"
#include "test_files.h"

struct BuildFolder {
  std::string dir;
  std::string stub;    // a 2,000-byte stand-in for packsetup.exe
  std::string output;  // dir/setup.exe
  std::string uninstaller;  // as --uninstaller; empty: packunsetup.exe beside the stub
  Definitions definitions;  // as -D NAME=VALUE

  BuildFolder();
  ~BuildFolder();
  std::string path(const std::string& name) const { return join_path(dir, name); }

  // Parses the manifest (relative paths count from dir) and builds the
  // installer. False with the error otherwise. The build's notes go to
  // `notes` when given.
  bool build(const std::string& json, BuildError& error,
             std::vector<std::string>* notes = nullptr) const;
  // Builds and reads the result back; fails the test on any error.
  PackageListing build_and_read(const std::string& json) const;
};

// A picture fixture made by ImageMagick at build time, as a path ready to
// go inside a JSON string.
std::string picture(const std::string& name);

// The blocks of a tag, in package order.
std::vector<const ListedBlock*> blocks_of(const PackageListing& listing, uint16_t tag);
// Entry i of string group g of a language record; "<absent>" when the
// group or entry is missing.
std::string string_entry(const Bytes& record, int group, int index);
uint32_t u32_at(const Bytes& content, uint32_t offset);
