// TT: the tuning tool window. It takes the main window's place while open.
#pragma once
#include <windows.h>

#include <string>

// Closes an open tool, opens a fresh one for the game root LP and hides
// main_window, which the tool shows again when it closes.
void open_tuning_tool(HINSTANCE instance, HWND main_window, const std::string& LP);
// The main window is closing: the tool stores its settings and goes.
void close_tuning_tool();
