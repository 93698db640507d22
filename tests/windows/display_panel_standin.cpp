// Stands in for the display control panel (desk.cpl), which Wine lacks: put
// into the system folder, its InstallScreenSaver entry (as rundll32 calls
// it) appends "InstallScreenSaver <arguments>" to C:\system-tool.txt.
#include <windows.h>

extern "C" __declspec(dllexport) void CALLBACK InstallScreenSaverA(HWND, HINSTANCE, LPSTR arguments,
                                                                   int) {
  HANDLE h = CreateFileA("C:\\system-tool.txt", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         NULL, OPEN_ALWAYS, 0, NULL);
  DWORD written;
  WriteFile(h, "InstallScreenSaver ", 19, &written, NULL);
  WriteFile(h, arguments, lstrlenA(arguments), &written, NULL);
  WriteFile(h, "\r\n", 2, &written, NULL);
  CloseHandle(h);
}

extern "C" __declspec(dllexport) void CALLBACK InstallScreenSaver(HWND window, HINSTANCE instance,
                                                                  LPSTR arguments, int show) {
  InstallScreenSaverA(window, instance, arguments, show);
}
