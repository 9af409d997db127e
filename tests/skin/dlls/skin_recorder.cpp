// A stand-in for the skin library that records each call of its three
// exports with its arguments, in order; RecordedCalls returns the record.
// Built with YZ_WITHOUT_ADJUST_AERO it lacks SkinH_AdjustAero.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

char record[1024];

template <typename... Args>
void Record(const char* format, Args... args) {
  const size_t used = std::strlen(record);
  std::snprintf(record + used, sizeof record - used, format, args...);
}

}  // namespace

extern "C" {

__declspec(dllexport) const char* RecordedCalls() { return record; }

__declspec(dllexport) int WINAPI SkinH_AttachRes(const unsigned char* theme, int size, const char* password, int hue,
                                                int saturation, int brightness) {
  Record("SkinH_AttachRes(%llx, %d, %s, %d, %d, %d);",
         static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(theme)), size, password ? password : "null",
         hue, saturation, brightness);
  return 0;
}

#ifndef YZ_WITHOUT_ADJUST_AERO
__declspec(dllexport) int WINAPI SkinH_AdjustAero(int a, int b, int c, int d, int e, int f, int g, int h, int i) {
  Record("SkinH_AdjustAero(%d, %d, %d, %d, %d, %d, %d, %d, %d);", a, b, c, d, e, f, g, h, i);
  return 0;
}
#endif

__declspec(dllexport) int WINAPI SkinH_SetAero(int on) {
  Record("SkinH_SetAero(%d);", on);
  return 0;
}

}  // extern "C"
