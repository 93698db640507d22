// The game as the launcher sees it: where its tree is, which of its files
// must be there, which are moved aside or written, and how it is started.
#pragma once
#include <string>

extern const char kGameExe[];   // "fifa10demo.exe"
extern const char kUserFile[];  // "user.ini"

// The game root LP from the launcher's folder, which sits in a
// four-character folder of "PTWK\": append "\" and drop the last ten
// characters. Another depth or name length gives a wrong root, which the
// file check then refuses. "" when the folder is too short for that.
std::string game_root_from_folder(const std::string& launcher_folder);

// Parameter text of the game: plain START " " + option text + " " + TX1;
// quick START " SKIP_FE=1 " + option text + " " + TX1.
std::string start_parameters(const std::string& option_text, const std::string& tx1, bool quick);

// ---- Windows side ----

// Present: a directory search for exactly that path finds a plain file. A
// hidden or system file, a folder or an empty path count as absent.
bool file_present(const std::string& path);

// chk: the launcher's catalogues and the game's two data files under LP,
// tested in order; false at the first absent one.
bool chk(const std::string& LP);

// Copies "locale.ini", "sku.ini" and "situation.ini" of LP to "bak_" + name
// (replacing an older backup) and deletes each game file only when its
// copy was made. "common.ini" is left alone.
void back_up_game_ini_files(const std::string& LP);

// Deletes LP + "user.ini"; a missing file is no error.
void delete_user_file(const std::string& LP);
// Rebuilds LP + "user.ini" from nothing with the entries of the write text.
void rewrite_user_file(const std::string& LP, const std::string& write_text);

// Shell-opens LP + "fifa10demo.exe" with the parameter text, LP as working
// folder, a normal window. The result is not examined, as the game's start
// goes unreported. owner is the main window (an HWND) or null.
void start_game(void* owner, const std::string& LP, const std::string& parameters);

// F12: ends process pid by force with exit code 0; false when it cannot be
// opened or ended. It asks for all access as Windows XP defines it,
// 0x1F0FFF: XP refuses the wider PROCESS_ALL_ACCESS of today's headers.
bool end_process(unsigned long pid);
