#include <windows.h>
#include <shellapi.h>

#include "game_interface.h"
#include "ini_writer.h"
#include "win_handles.h"

bool file_present(const std::string& path) {
  if (path.empty()) return false;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(path.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  const DWORD hiding = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
  return (found.dwFileAttributes & hiding) == 0;
}

bool chk(const std::string& LP) {
  static const char* const required[] = {"PTWK\\teams.ini", "PTWK\\stads.ini", "data\\fifa.fat",
                                         "data\\cmn\\fifa.db"};
  // Without a root the names would be looked up in the current folder.
  if (LP.empty()) return false;
  for (const char* name : required)
    if (!file_present(LP + name)) return false;
  return true;
}

void back_up_game_ini_files(const std::string& LP) {
  static const char* const names[] = {"locale.ini", "sku.ini", "situation.ini"};
  for (const char* name : names) {
    std::string file = LP + name;
    if (!file_present(file)) continue;
    // The game's file goes only when its copy is safe.
    if (CopyFileA(file.c_str(), (LP + "bak_" + name).c_str(), FALSE)) DeleteFileA(file.c_str());
  }
}

void delete_user_file(const std::string& LP) { DeleteFileA((LP + kUserFile).c_str()); }

void rewrite_user_file(const std::string& LP, const std::string& write_text) {
  delete_user_file(LP);
  write_ini_text(write_text, std::vector<std::string>(1, LP + kUserFile));
}

void start_game(void* owner, const std::string& LP, const std::string& parameters) {
  ShellExecuteA((HWND)owner, NULL, (LP + kGameExe).c_str(), parameters.c_str(), LP.c_str(),
                SW_SHOWNORMAL);
}

bool end_process(unsigned long pid) {
  const DWORD kAllAccessXp = 0x1F0FFF;
  AutoCloseHandle process(OpenProcess(kAllAccessXp, FALSE, pid));
  return process.h && TerminateProcess(process.h, 0);
}
