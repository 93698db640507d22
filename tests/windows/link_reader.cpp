// Reads shell links back through the shell's link object and prints, per
// link given on the command line, one line:
//   path|arguments|working folder|icon file|icon index|show command
// or "missing" when the link cannot be loaded. Exit code: links not loaded.
// With --folder, prints the shell folder of each CSIDL number instead.
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>
#include <shlobj.h>

namespace {

// The show command as stored in the link's header: Wine's GetShowCmd
// after Load does not report it.
DWORD stored_show_command(const char* file) {
  HANDLE h = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return 0;
  BYTE header[0x40];
  DWORD got = 0;
  DWORD show = 0;
  if (ReadFile(h, header, sizeof(header), &got, NULL) && got == sizeof(header))
    show = header[0x3C] | header[0x3D] << 8 | header[0x3E] << 16 | (DWORD)header[0x3F] << 24;
  CloseHandle(h);
  return show;
}

bool print_link(const char* file) {
  IShellLinkA* link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              (void**)&link)))
    return false;
  bool loaded = false;
  IPersistFile* persist;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&persist))) {
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, file, -1, wide, MAX_PATH);
    if (SUCCEEDED(persist->Load(wide, STGM_READ))) {
      char path[MAX_PATH] = "", arguments[MAX_PATH] = "", working[MAX_PATH] = "",
           icon[MAX_PATH] = "";
      int icon_index = 0;
      link->GetPath(path, MAX_PATH, NULL, SLGP_RAWPATH);
      link->GetArguments(arguments, MAX_PATH);
      link->GetWorkingDirectory(working, MAX_PATH);
      link->GetIconLocation(icon, MAX_PATH, &icon_index);
      printf("%s|%s|%s|%s|%d|%lu\n", path, arguments, working, icon, icon_index,
             stored_show_command(file));
      loaded = true;
    }
    persist->Release();
  }
  link->Release();
  return loaded;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && lstrcmpA(argv[1], "--folder") == 0) {
    for (int i = 2; i < argc; ++i) {
      char path[MAX_PATH] = "";
      SHGetFolderPathA(NULL, atoi(argv[i]) | CSIDL_FLAG_CREATE, NULL, 0, path);
      printf("%s\n", path);
    }
    return 0;
  }
  CoInitialize(NULL);
  int missing = 0;
  for (int i = 1; i < argc; ++i) {
    if (!print_link(argv[i])) {
      printf("missing\n");
      missing++;
    }
  }
  CoUninitialize();
  return missing;
}
