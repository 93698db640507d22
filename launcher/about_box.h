// AB: the About box. A fixed tool window over its own picture, not modal.
#pragma once
#include <windows.h>

// Closes an open About box and shows a new one, centred on the screen.
// main_caption gives its title: up to the first " .::", then " | ABOUT".
void show_about_box(HINSTANCE instance, HWND owner, const char* main_caption);
void close_about_box();
