#include "game_interface.h"

const char kGameExe[] = "fifa10demo.exe";
const char kUserFile[] = "user.ini";

std::string game_root_from_folder(const std::string& launcher_folder) {
  std::string path = launcher_folder + "\\";
  return path.size() > 10 ? path.substr(0, path.size() - 10) : std::string();
}

std::string start_parameters(const std::string& option_text, const std::string& tx1, bool quick) {
  return (quick ? " SKIP_FE=1 " : " ") + option_text + " " + tx1;
}
