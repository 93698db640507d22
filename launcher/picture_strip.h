// One of the two picture strips along the main window's bottom edge: a
// rotation list over a picture folder, cross-fading from the previous
// picture (P_TEMP) to the next (P_LOAD) on the visible strip (P_SHOW).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "pictures.h"

struct PictureStrip {
  int x, y;                // top-left in the window; stays when the size changes
  Surface show;            // P_SHOW / P_SHOW2
  Surface load;            // P_LOAD / P_LOAD2: the picture fading in
  Surface temp;            // P_TEMP / P_TEMP2: the picture fading out
  std::vector<std::string> list;  // SG_LCOM / SG_LAD: names not yet shown this cycle
  std::string folder;      // ends with "\"
  bool adverts;            // the right strip: names carry links
  std::string link;        // SG_LKAD: decoded link of the shown advert
  int step;                // fade opacity, 0 to 255
  // AlphaBlend of msimg32.dll, loaded from the system folder; null without.
  BOOL(WINAPI* alpha_blend)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
};

// Sets up the strip at its start size and fills its list (nothing selected).
void strip_init(PictureStrip& s, int x, int y, int w, int h, const std::string& folder,
                bool adverts);
// All "*.jpg" of the folder, hidden and system files too, in directory order.
std::vector<std::string> list_pictures(const std::string& folder);
// Shows entry i of the list: loads it into the source buffer, takes the size
// and link from its name and removes it from the list.
void strip_show_entry(PictureStrip& s, int i);
// Rotation tick: a random entry, a refill when the list ran dry, a new fade.
// The caller starts the fade.
void strip_rotate(PictureStrip& s);
// Fade tick; returns true when the fade has ended.
bool strip_fade_step(PictureStrip& s);
RECT strip_rect(const PictureStrip& s);
