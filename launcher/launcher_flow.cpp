#include "launcher_flow.h"

#include <windows.h>

#include "game_interface.h"
#include "settings_store.h"

const char kCaption[] = "Pitchwright";
const char kMsgAlreadyRunning[] = "Already running !";
const char kMsgMissingFiles[] = "Missing files ! Please re-install !";
const char kVersion[] = "1.0";
const char kBuildDate[] = "September 10th 2009";

// Named per session, so one launcher per logged-on user.
static const char kInstanceMutex[] = "Pitchwright.LauncherInstance";

Launcher::Launcher() : instance(NULL) { init_match_state(m, &cat); }

Launcher::~Launcher() {
  if (instance) CloseHandle((HANDLE)instance);
}

// The catalogues are text in the system's code page: its letters beyond
// ASCII have a case too and sort among A to Z, not after "Zeta".
static bool code_page_names_before(const std::string& a, const std::string& b) {
  return CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, a.data(), (int)a.size(), b.data(),
                        (int)b.size()) == CSTR_LESS_THAN;
}

LaunchResult launcher_startup(Launcher& l, const std::string& folder) {
  l.folder = folder;
  l.LP = game_root_from_folder(folder);

  HANDLE mutex = CreateMutexA(NULL, FALSE, kInstanceMutex);
  if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return kLaunchAlreadyRunning;
  }
  l.instance = mutex;

  if (!chk(l.LP)) return kLaunchMissingFiles;
  load_catalogue(l.LP + "PTWK\\teams.ini", l.cat.List1);
  load_catalogue(l.LP + "PTWK\\stads.ini", l.cat.List2);
  back_up_game_ini_files(l.LP);
  fill_pick_lists(l.cat, code_page_names_before);
  restore_main_window(l.m, load_settings(kMainSection));
  return kLaunchOk;
}

LaunchResult launcher_save(Launcher& l) {
  if (!chk(l.LP)) return kLaunchMissingFiles;
  modifiers_changed(l.m);
  l.MString = assemble_option_text(l.m);
  if (l.m.c.check[2] != kTicked) return kLaunchOk;
  rewrite_user_file(l.LP, l.m.c.tx1 + " " + l.MString);
  return kLaunchOk;
}

LaunchResult launcher_start(Launcher& l, bool quick, void* owner) {
  LaunchResult r = launcher_save(l);
  if (r != kLaunchOk) return r;
  start_game(owner, l.LP, start_parameters(l.MString, l.m.c.tx1, quick));
  return kLaunchOk;
}

void launcher_close(Launcher& l) {
  if (l.m.c.check[2] != kTicked) delete_user_file(l.LP);
  store_settings(kMainSection, main_window_settings(l.m.c));
}

std::string choose_logo(const Launcher& l, int side) {
  const std::string& id = l.m.logo_id[side & 1];
  std::string path = id.empty() ? std::string() : team_logo_path(l.LP, id);
  return file_present(path) ? path : fallback_logo_path(l.folder);
}
