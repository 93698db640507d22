// Summaries of the layout block and the page pictures block for
// packbuild --list: one line each for the header, every page record and
// every picture, each line starting "      ".
#pragma once
#include <string>

#include "byte_buffer.h"

std::string describe_layout(const Bytes& content);
std::string describe_page_pictures(const Bytes& content);
