// A DLL for the in-memory loader's tests, built in variants: YZ_WITH_EXCEPTION
// (the full one, with a C++ exception thrown and caught inside),
// YZ_ENTRY_FAILS (its entry point refuses to attach) and YZ_MISSING_IMPORT
// (it imports a function the import library promises and no DLL has).
//
// Its TLS callback and its entry point append what they were called with to
// the environment variable YZ_MAPPED_EVENTS, which the test reads even after
// the library is gone: "tls REASON INSTANCE;" and "entry REASON INSTANCE;".
// The entry point is RecordingEntry (linked with -e), which records and then
// hands over to the runtime's own: the runtime does not pass every call on
// to DllMain (not a detach after a failed attach).
#include <windows.h>

#include <cstdint>
#include <cstring>
#ifdef YZ_WITH_EXCEPTION
#include <stdexcept>
#endif

namespace {

// Written without the C runtime, which is not set up before the entry point.
void Record(const char* who, DWORD reason, void* instance) {
  char events[2048];
  DWORD length = GetEnvironmentVariableA("YZ_MAPPED_EVENTS", events, sizeof events);
  if (length >= sizeof events - 64) length = 0;
  char* out = events + length;
  for (const char* c = who; *c; ++c) *out++ = *c;
  *out++ = ' ';
  *out++ = static_cast<char>('0' + reason % 10);
  *out++ = ' ';
  char hex[16];
  int digits = 0;
  for (auto value = reinterpret_cast<std::uintptr_t>(instance); value || digits == 0; value >>= 4) {
    hex[digits++] = "0123456789abcdef"[value & 15];
  }
  while (digits > 0) *out++ = hex[--digits];
  *out++ = ';';
  *out = '\0';
  SetEnvironmentVariableA("YZ_MAPPED_EVENTS", events);
}

void NTAPI RecordTls(PVOID instance, DWORD reason, PVOID) { Record("tls", reason, instance); }

int value = 42;

}  // namespace

extern "C" {

// Among the TLS callbacks listed between .CRT$XLA and .CRT$XLZ
// (src/pe/mapped_dll_tls_win.cpp).
__attribute__((section(".CRT$XLY"), used)) PIMAGE_TLS_CALLBACK yzRecordTls = RecordTls;

// Holds an absolute address: a relocation site wherever the image lands.
int* volatile globalPointer = &value;

__declspec(dllexport) int Add(int a, int b) { return a + b; }
// Exported by ordinal only, through mapped_library.def.
int Secret() { return 7007; }
__declspec(dllexport) int* GlobalPointer() { return globalPointer; }
__declspec(dllexport) int* ValueAddress() { return &value; }
__declspec(dllexport) const char* Greeting() { return "read-only data"; }
// A function imported from kernel32.
__declspec(dllexport) DWORD CurrentProcessId() { return GetCurrentProcessId(); }
// One from version.dll, which nothing else in the test loads: the test sees
// it loaded with the library and freed with it.
__declspec(dllexport) DWORD VersionInfoSize(const char* file) {
  DWORD handle = 0;
  return GetFileVersionInfoSizeA(file, &handle);
}

#ifdef YZ_WITH_EXCEPTION
__declspec(dllexport) int ThrowAndCatch(int n) {
  try {
    if (n > 0) throw std::runtime_error("thrown inside");
    return 0;
  } catch (const std::exception& e) {
    return static_cast<int>(std::strlen(e.what()));
  }
}
#endif

#ifdef YZ_MISSING_IMPORT
__declspec(dllimport) int YzNoSuchFunction();
__declspec(dllexport) int CallsTheMissingFunction() { return YzNoSuchFunction(); }
#endif

}  // extern "C"

extern "C" BOOL WINAPI DllMainCRTStartup(HINSTANCE, DWORD, LPVOID);

extern "C" BOOL WINAPI RecordingEntry(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  Record("entry", reason, instance);
  return DllMainCRTStartup(instance, reason, reserved);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
#ifdef YZ_ENTRY_FAILS
  if (reason == DLL_PROCESS_ATTACH) return FALSE;
#endif
  (void)reason;
  return TRUE;
}
