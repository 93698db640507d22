// What packbuild tells after a build: the files it wrote with their sizes,
// and for each language its files and how much packing saved.
#pragma once
#include <string>
#include <vector>

#include "manifest.h"
#include "package_writer.h"

// A few lines of text, each ending in "\n". Disk and data files beyond a
// handful are told in one line per kind.
std::string describe_build(const Manifest& manifest, const std::vector<WrittenFile>& written);
