/*
 * Runs one of the picture strips along the bottom edge. strip_init sets up three surfaces of equal
 * size and the folder list, and strip_rotate picks the next picture and loads it into load.
 * Repeated strip_fade_step calls then blend it over the picture kept in temp until temp takes it
 * over. Each picture leaves the list once shown, and the list is read again from the folder when
 * it runs dry.
 */
#include "picture_strip.h"

#include <stdlib.h>

#include "common/system_libraries.h"
#include "presentation.h"

namespace {

// Resizes a surface keeping what fits of its picture.
void resize_keeping(Surface& s, int w, int h) {
  // At the same size there is nothing to do. If the new surface cannot be made, s keeps its old
  // picture and size.
  if (w == s.width && h == s.height) return;
  Surface fresh;
  if (!fresh.resize(w, h)) return;
  if (s.dc) BitBlt(fresh.dc, 0, 0, w, h, s.dc, 0, 0, SRCCOPY);
  s.release();
  s.dc = fresh.dc;
  s.bitmap = fresh.bitmap;
  s.old = fresh.old;
  s.width = w;
  s.height = h;
  // s now owns the handles; clearing them here keeps fresh's destructor from freeing them.
  fresh.dc = NULL;
  fresh.bitmap = NULL;
  fresh.old = NULL;
}

}  // namespace

std::vector<std::string> list_pictures(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA((folder + "*.jpg").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
  } while (FindNextFileA(find, &fd));
  FindClose(find);
  return names;
}

void strip_init(PictureStrip& s, int x, int y, int w, int h, const std::string& folder,
                bool adverts) {
  s.x = x;
  s.y = y;
  s.folder = folder;
  s.adverts = adverts;
  s.step = 0;
  s.alpha_blend = (decltype(s.alpha_blend))system_library_entry("msimg32.dll", "AlphaBlend");
  s.show.resize(w, h);
  s.load.resize(w, h);
  s.temp.resize(w, h);
  s.list = list_pictures(folder);
}

void strip_show_entry(PictureStrip& s, int i) {
  if (i < 0 || i >= (int)s.list.size()) return;
  // A copy, because the entry is erased below.
  std::string name = s.list[i];
  PictureName p = parse_picture_name(name);
  if (p.has_size) {
    resize_keeping(s.show, p.width, p.height);
    resize_keeping(s.load, p.width, p.height);
    resize_keeping(s.temp, p.width, p.height);
  }
  draw_picture_file(s.load, s.folder + name);
  if (s.adverts) s.link = p.link;
  s.list.erase(s.list.begin() + i);
}

void strip_rotate(PictureStrip& s) {
  // Reseeded from the tick count on every rotation. The value passed lies in [0, 1), so with 5
  // entries r = 0.5 picks entry 2.
  srand(GetTickCount());
  int i = rotation_pick(rand() / (RAND_MAX + 1.0), (int)s.list.size());
  if (i >= 0) strip_show_entry(s, i);
  // Read the folder again, so pictures added meanwhile join the next cycle.
  if (s.list.empty()) s.list = list_pictures(s.folder);
  s.step = 0;
}

bool strip_fade_step(PictureStrip& s) {
  if (!s.show.dc) return true;
  // Each tick starts from the old picture and blends the new one over it at a rising opacity of 15
  // per tick, so 17 ticks reach 255.
  BitBlt(s.show.dc, 0, 0, s.show.width, s.show.height, s.temp.dc, 0, 0, SRCCOPY);
  s.step += 15;
  if (s.step > 255) s.step = 255;
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, (BYTE)s.step, 0};
  if (s.alpha_blend)
    s.alpha_blend(s.show.dc, 0, 0, s.show.width, s.show.height, s.load.dc, 0, 0, s.load.width,
                  s.load.height, blend);
  else  // no blending library: the new picture at once
    BitBlt(s.show.dc, 0, 0, s.show.width, s.show.height, s.load.dc, 0, 0, SRCCOPY);
  if (s.step < 255) return false;
  s.step = 0;
  // The new picture becomes the old one for the next fade.
  BitBlt(s.temp.dc, 0, 0, s.temp.width, s.temp.height, s.load.dc, 0, 0, SRCCOPY);
  return true;
}

RECT strip_rect(const PictureStrip& s) {
  RECT r = {s.x, s.y, s.x + s.show.width, s.y + s.show.height};
  return r;
}
