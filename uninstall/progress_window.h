// The small window that shows the removal going on. It has no Cancel: an
// installation removed half-way would serve nobody.
#pragma once
#include <stdint.h>

struct ProgressWindow {
  void* window;  // HWND; null when it could not be made
  void* bar;
};

bool open_progress_window(ProgressWindow& w, const char* caption, const char* text);
// Moves the bar and handles pending messages.
void show_progress(ProgressWindow& w, uint32_t done, uint32_t total);
void close_progress_window(ProgressWindow& w);
