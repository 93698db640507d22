// Libraries from the system folder only. Our programs start from folders
// others may write to (a Downloads or Temp folder, a game's folder): a DLL
// put there under a system library's name must never be loaded in its place.
// The programs import only libraries Windows keeps as "known" ones (always
// taken from the system folder) and load every other one through here.
#pragma once

// Restricts the search of every later LoadLibrary to the system folder
// where Windows can (SetDefaultDllDirectories), else takes the current
// folder out of it. Call it first thing.
void restrict_library_search();
// The library `name` (such as "comctl32.dll") from the system folder, by
// its full path; null when it cannot be loaded.
void* load_system_library(const char* name);
// An entry of that library; null when the library or the entry is missing.
void* system_library_entry(const char* library, const char* entry);
