// The launcher's flow without a window: the start-up up to the window, SAVE,
// both STARTs and the close steps, run on the values of a MatchChoices record.
// The window (or a test) shows the two messages and ends the program when a
// step reports kLaunchAlreadyRunning or kLaunchMissingFiles.
#pragma once
#include <string>

#include "catalogues.h"
#include "match_options.h"

extern const char kCaption[];             // "Pitchwright"
extern const char kMsgAlreadyRunning[];   // "Already running !"
extern const char kMsgMissingFiles[];     // "Missing files ! Please re-install !"
extern const char kVersion[];             // vr
extern const char kBuildDate[];           // build

enum LaunchResult {
  kLaunchOk = 0,
  kLaunchAlreadyRunning,  // another launcher holds the instance mutex
  kLaunchMissingFiles,    // chk failed; end without the close steps
};

struct Launcher {
  std::string LP;      // game root, ends with "\"
  std::string folder;  // the launcher's own folder, without a trailing "\"
  Catalogues cat;
  MatchState m;
  std::string MString;  // the option text, rebuilt by every SAVE
  void* instance;  // the single-instance mutex (a HANDLE), held for the run

  Launcher();
  ~Launcher();
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;
};

// The start-up up to the window, for a launcher living in folder: the
// single-instance check, the game files' check, the team and stadium
// catalogues, the backup of the game's INI files, the pick lists. After
// kLaunchOk the controls and all option slots are restored from the
// settings store.
LaunchResult launcher_startup(Launcher& l, const std::string& folder);

// SAVE: chk, recompose the modifier slots, rebuild the option text MString
// and, with "Save USER.INI" ticked, rebuild "user.ini" from
// TX1 + " " + MString.
LaunchResult launcher_save(Launcher& l);

// START: SAVE, then the game with the plain or quick parameter text.
LaunchResult launcher_start(Launcher& l, bool quick, void* owner);

// The close steps without a window: drop "user.ini" when "Save USER.INI" is
// clear, then store every choice. (Closing the other windows is the
// window's part.)
void launcher_close(Launcher& l);

// Logo for a side (0 home, 1 away) after a team choice: the game's logo of
// the resolved team, or "de.jpg" of the launcher when there is none.
std::string choose_logo(const Launcher& l, int side);
