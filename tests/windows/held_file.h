// A file held open by another process (file_locker.exe, beside the test
// program) for the lifetime of the object: without sharing, or (for_reading)
// read and shared for reading.
#pragma once
#include <windows.h>

#include <string>

class HeldFile {
 public:
  explicit HeldFile(const std::string& path, bool for_reading = false) {
    char exe[MAX_PATH];
    GetModuleFileNameA(NULL, exe, MAX_PATH);
    std::string locker = exe;
    locker = locker.substr(0, locker.rfind('\\') + 1) + "file_locker.exe";
    static int count = 0;
    std::string event = "PacksetupLocker" + std::to_string(GetCurrentProcessId()) + "_" +
                        std::to_string(++count);
    HANDLE ready = CreateEventA(NULL, TRUE, FALSE, event.c_str());
    std::string command = "\"" + locker + "\" \"" + path + "\" " + event + (for_reading ? " read" : "");
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi;
    if (CreateProcessA(NULL, &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
      process_ = pi.hProcess;
      CloseHandle(pi.hThread);
      HANDLE both[2] = {ready, process_};
      held_ = WaitForMultipleObjects(2, both, FALSE, 30000) == WAIT_OBJECT_0;
    }
    CloseHandle(ready);
  }
  ~HeldFile() { release(); }
  void release() {
    if (!process_) return;
    TerminateProcess(process_, 0);
    WaitForSingleObject(process_, 30000);
    CloseHandle(process_);
    process_ = NULL;
  }
  bool held() const { return held_; }

 private:
  HANDLE process_ = NULL;
  bool held_ = false;
};
