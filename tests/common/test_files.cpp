#include "test_files.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

std::string make_temp_dir() {
#ifdef _WIN32
  char base[MAX_PATH], name[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  GetTempFileNameA(base, "pw", 0, name);  // creates a file of that name
  DeleteFileA(name);
  CreateDirectoryA(name, NULL);
  return name;
#else
  char name[] = "/tmp/pwtestXXXXXX";
  return mkdtemp(name) ? std::string(name) : std::string();
#endif
}

void remove_tree(const std::string& dir) {
  if (dir.empty()) return;
#ifdef _WIN32
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(join_path(dir, "*").c_str(), &found);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      std::string path = join_path(dir, name);
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) remove_tree(path);
      else DeleteFileA(path.c_str());
    } while (FindNextFileA(h, &found));
    FindClose(h);
  }
  RemoveDirectoryA(dir.c_str());
#else
  DIR* d = opendir(dir.c_str());
  if (d) {
    while (struct dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      std::string path = join_path(dir, name);
      struct stat st;
      if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) remove_tree(path);
      else unlink(path.c_str());
    }
    closedir(d);
  }
  rmdir(dir.c_str());
#endif
}

std::string join_path(const std::string& dir, const std::string& name) {
#ifdef _WIN32
  return dir.empty() || dir.back() == '\\' ? dir + name : dir + "\\" + name;
#else
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
#endif
}

bool write_file(const std::string& path, const Bytes& data) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = data.empty() || fwrite(data.data(), 1, data.size(), f) == data.size();
  return fclose(f) == 0 && ok;
}

Bytes read_file(const std::string& path) {
  Bytes data;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return data;
  uint8_t chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) data.insert(data.end(), chunk, chunk + n);
  fclose(f);
  return data;
}

bool file_exists(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f) fclose(f);
  return f != NULL;
}

std::string fixture_dir() { return env_path("FIXTURE_DIR"); }

std::string env_path(const char* name) {
  const char* value = getenv(name);
  std::string path = value ? value : "";
#ifdef _WIN32
  // A Unix path handed in from the test runner: Wine maps "/" to Z:.
  if (!path.empty() && path[0] == '/') {
    for (char& c : path)
      if (c == '/') c = '\\';
    path = "Z:" + path;
  }
#endif
  return path;
}

Bytes fixture(const std::string& name) { return read_file(join_path(fixture_dir(), name)); }

Bytes text_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

void put_u32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(v >> (8 * i)));
}

#ifdef _WIN32
std::string pending_renames() {
  HKEY key;
  std::string all;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0,
                    KEY_READ, &key) != ERROR_SUCCESS)
    return all;
  static char buffer[65536];
  DWORD size = sizeof buffer, type;
  if (RegQueryValueExA(key, "PendingFileRenameOperations", NULL, &type, (BYTE*)buffer, &size) ==
      ERROR_SUCCESS) {
    for (DWORD i = 0; i < size; ++i) all += buffer[i] ? buffer[i] : '|';
  }
  RegCloseKey(key);
  return all;
}

void clear_pending_renames() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0,
                    KEY_WRITE, &key) == ERROR_SUCCESS) {
    RegDeleteValueA(key, "PendingFileRenameOperations");
    RegCloseKey(key);
  }
}

bool start_process(std::string command, PROCESS_INFORMATION& pi) {
  STARTUPINFOA si = {sizeof si};
  // A program file written a moment ago was seen busy once under Wine on a
  // loaded machine: a sharing error gets a few more tries.
  for (int attempt = 0;; ++attempt) {
    if (CreateProcessA(NULL, &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) return true;
    DWORD error = GetLastError();
    if (attempt == 20 || (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED)) {
      fprintf(stderr, "cannot start %s: error %lu\n", command.c_str(), error);
      return false;
    }
    Sleep(100);
  }
}

int run_process(std::string command) {
  PROCESS_INFORMATION pi;
  if (!start_process(command, pi)) return -2000;
  DWORD code = (DWORD)-1000;
  if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  else TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return (int)code;
}

int build_installer(const std::string& dir, const std::string& output_dir) {
  const std::string& out = output_dir.empty() ? dir : output_dir;
  return run_process("\"" + env_path("PACKBUILD_EXE") + "\" --stub \"" + env_path("PACKSETUP_EXE") +
                     "\" -o \"" + out + "\\setup.exe\" \"" + dir + "\\manifest.json\"");
}
#endif
