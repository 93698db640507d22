/*
 * Surface wraps a memory DC that holds its own bitmap; draw_picture_file fills it from a file
 * through OLE, and draw_resource_bitmap copies a bitmap onto a DC. resize always starts with
 * release, so a surface is either fully set up or empty with zero size.
 */
#include "pictures.h"

#include <olectl.h>

#include "win_handles.h"

bool Surface::resize(int w, int h) {
  release();
  if (w <= 0 || h <= 0) return false;
  HDC screen = GetDC(NULL);
  dc = CreateCompatibleDC(screen);
  bitmap = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(NULL, screen);
  // If either handle is missing, nothing is kept and the size stays 0.
  if (!dc || !bitmap) {
    release();
    return false;
  }
  old = SelectObject(dc, bitmap);
  width = w;
  height = h;
  PatBlt(dc, 0, 0, w, h, BLACKNESS);
  return true;
}

void Surface::release() {
  if (dc) {
    // The DC's original object goes back in before the DC is deleted, so the surface's bitmap is
    // no longer selected when it is freed.
    if (old) SelectObject(dc, old);
    DeleteDC(dc);
  }
  if (bitmap) DeleteObject(bitmap);
  dc = NULL;
  bitmap = NULL;
  old = NULL;
  width = height = 0;
}

bool draw_picture_file(Surface& s, const std::string& path) {
  if (!s.dc) return false;
  AutoCloseHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                   0, NULL));
  if (file.h == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(file.h, NULL);
  // Empty files, files over 32 MiB and files whose size cannot be read are refused before any
  // memory is taken.
  if (size == INVALID_FILE_SIZE || size == 0 || size > (32u << 20)) return false;
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!mem) return false;
  void* p = GlobalLock(mem);
  DWORD got = 0;
  bool read_ok = ReadFile(file.h, p, size, &got, NULL) && got == size;
  GlobalUnlock(mem);
  IStream* stream = NULL;
  // With TRUE the stream owns mem, so mem is freed here only when no stream was made.
  if (!read_ok || CreateStreamOnHGlobal(mem, TRUE, &stream) != S_OK) {
    GlobalFree(mem);
    return false;
  }
  IPicture* picture = NULL;
  HRESULT hr = OleLoadPicture(stream, (LONG)size, FALSE, IID_IPicture, (void**)&picture);
  stream->Release();  // frees mem too
  if (hr != S_OK || !picture) return false;
  OLE_XSIZE_HIMETRIC hw = 0;
  OLE_YSIZE_HIMETRIC hh = 0;
  picture->get_Width(&hw);
  picture->get_Height(&hh);
  // HIMETRIC to pixels at the screen's resolution.
  int w = MulDiv(hw, GetDeviceCaps(s.dc, LOGPIXELSX), 2540);
  int h = MulDiv(hh, GetDeviceCaps(s.dc, LOGPIXELSY), 2540);
  // A picture smaller than the surface must not leave the previous one
  // showing around it.
  PatBlt(s.dc, 0, 0, s.width, s.height, BLACKNESS);
  // The source starts at hh with a height of -hh because HIMETRIC counts upwards from the bottom.
  hr = picture->Render(s.dc, 0, 0, w, h, 0, hh, hw, -hh, NULL);
  picture->Release();
  return hr == S_OK;
}

void draw_resource_bitmap(HDC dc, HBITMAP bitmap, int x, int y) {
  if (!bitmap) return;
  BITMAP info;
  if (!GetObject(bitmap, sizeof info, &info)) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bitmap);
  BitBlt(dc, x, y, info.bmWidth, info.bmHeight, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}
