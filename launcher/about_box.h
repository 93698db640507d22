// AB: the About box. A fixed tool window over its own picture, not modal.
#pragma once
#include <windows.h>

#include <string>

// Closes an open About box and shows a new one, centred on the screen.
// main_caption gives its title: up to the first " .::", then " | ABOUT".
// Its links open their web addresses in the launcher's folder.
void show_about_box(HINSTANCE instance, HWND owner, const char* main_caption,
                    const std::string& launcher_folder);
void close_about_box();
