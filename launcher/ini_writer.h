// The INI entry writer: every file the launcher writes for the game.
//
// A write text is cut at every single space into tokens (two spaces give an
// empty token, which is skipped). A token is SECTION/KEY=VALUE when it holds
// "/" with something after it, else KEY=VALUE in the nameless section:
//   section = text before the first "/"
//   rest    = text after the first "/", up to a second "/" or the end
//   key     = rest (or the token) up to its first "="
//   value   = the text after the first "=", up to a second "=" or the end
// So A=b=c writes A=b, A/B/C=1 names key B of [A], /KEY=1 the nameless
// section. A token with no "=" after its key carries no value and writes
// nothing: it must neither invent a value nor delete a key of the game's.
#pragma once
#include <string>
#include <vector>

struct IniEntry {
  std::string section;  // "" for the nameless section
  std::string key;
  std::string value;
};

// The entries of a write text, in token order, tokens without a value left out.
std::vector<IniEntry> cut_ini_entries(const std::string& text);

// Writes every entry of the text into each file in turn, through the
// platform's profile functions so the files are laid out as Windows writes
// them. A failed write is skipped; the next entry or file is still written.
// A file marked read-only is not written, nor an entry with a section, key
// or value longer than the profile functions take (32,766 characters).
void write_ini_text(const std::string& text, const std::vector<std::string>& files);
