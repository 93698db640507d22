// Off-screen drawing surfaces and the pictures drawn on them: JPEG files
// through the system's OLE picture loader, and the artwork embedded as
// bitmap resources.
#pragma once
#include <windows.h>

#include <string>

// A memory DC with its own bitmap; keeps its picture until resized. Owns
// both and frees them when it goes.
struct Surface {
  HDC dc = NULL;
  HBITMAP bitmap = NULL;
  HGDIOBJ old = NULL;
  int width = 0, height = 0;

  Surface() {}
  ~Surface() { release(); }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  // A new blank (black) surface of that size; the old picture is gone.
  bool resize(int w, int h);
  void release();
};

// A GDI object deleted when it goes out of scope.
struct ScopedGdiObj {
  HGDIOBJ h;
  explicit ScopedGdiObj(HGDIOBJ obj) : h(obj) {}
  ~ScopedGdiObj() {
    if (h) DeleteObject(h);
  }
  ScopedGdiObj(const ScopedGdiObj&) = delete;
  ScopedGdiObj& operator=(const ScopedGdiObj&) = delete;
};

// Clears the surface to black and draws the JPEG (or BMP/GIF) file at its
// own size at its top left; false, the surface untouched, when the file does
// not load.
bool draw_picture_file(Surface& s, const std::string& path);

// Draws bitmap resource id at (x, y) of dc.
void draw_resource_bitmap(HDC dc, HBITMAP bitmap, int x, int y);
