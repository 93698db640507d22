// Team and stadium catalogues: "PTWK\teams.ini" and "PTWK\stads.ini".
//
// One entry per CR LF line (a lone LF does not end a line, empty lines are
// skipped), fields separated by ",": field 0 is the name shown in the pick
// lists, field 1 the identifier the game expects. No header, no quoting.
// A NUL byte ends its line's text; a line that is then empty is skipped.
#pragma once
#include <stddef.h>

#include <string>
#include <vector>

typedef std::vector<std::string> TextList;

struct Catalogues {
  TextList List1;       // teams, file order
  TextList List2;       // stadiums, file order
  TextList team_names;  // entries of Combo1 and Combo2, sorted without case
  TextList stad_names;  // entries of Combo5, sorted without case
};

// Appends the entries of a catalogue text to list.
void parse_catalogue(const char* data, size_t size, TextList& list);
// Reads a catalogue file whole; false (nothing added) when it cannot be read.
bool load_catalogue(const std::string& path, TextList& list);

// Field n of an entry, "" when the entry has fewer fields.
std::string catalogue_field(const std::string& entry, int n);

// Order of names in the pick lists: true when a comes before b.
typedef bool (*NameOrder)(const std::string& a, const std::string& b);
// Without regard to case for the letters A to Z only; the Windows side sorts
// by the system's code page instead, where letters beyond ASCII have a case
// and a place among the others.
bool ascii_names_before(const std::string& a, const std::string& b);

// Fills the three pick lists from the catalogues, each sorted
// alphabetically without regard to case (equal names keep file order).
void fill_pick_lists(Catalogues& cat, NameOrder before = ascii_names_before);

// Position of the first entry, in file order, that begins with name + ","
// (case ignored), or -1. The comma keeps "Man Utd" from matching
// "Man Utd Reserves".
int resolve_name(const TextList& list, const std::string& name);

// The game's logo of a team; the doubled "\" after LP is as the game's
// tree is addressed and is accepted by the file system.
std::string team_logo_path(const std::string& LP, const std::string& team_id);
// Shown when a team has no logo: "de.jpg" in the launcher's own folder.
std::string fallback_logo_path(const std::string& launcher_folder);
