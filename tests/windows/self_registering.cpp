// A component that registers itself: DllRegisterServer writes
// HKCU\Software\PackTest\SelfReg "Registered" = its own path, and
// DllUnregisterServer removes the key. A copy whose name holds "fault"
// faults after registering, as a broken component would; one whose name
// holds "slow" takes its time.
#include <string.h>
#include <windows.h>

static HMODULE g_module;

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = module;
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer() {
  char path[MAX_PATH];
  GetModuleFileNameA(g_module, path, MAX_PATH);
  HKEY h;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\PackTest\\SelfReg", 0, NULL, 0, KEY_WRITE,
                      NULL, &h, NULL) != ERROR_SUCCESS)
    return E_FAIL;
  RegSetValueExA(h, "Registered", 0, REG_SZ, (const BYTE*)path, (DWORD)strlen(path) + 1);
  RegCloseKey(h);
  if (strstr(path, "fault")) *(volatile int*)0 = 1;
  if (strstr(path, "slow")) Sleep(1500);
  return S_OK;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer() {
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\PackTest\\SelfReg");
  return S_OK;
}
