/*
 * Connects the skin library to the exe. The library image and the theme are read from the exe's
 * resources. The exported entry points are resolved by name from the mapped image and called in a
 * fixed order.
 */
#include "skin/skin_host_win.h"

#include "base/resource_win.h"
#include "skin/skin_resources.h"

namespace yz {
namespace {

using AttachRes = int(WINAPI*)(const void* theme, int size, const char* password, int hue, int saturation,
                               int brightness);
using AdjustAero = int(WINAPI*)(int alpha, int, int, int radius, int, int, int, int, int);
using SetAero = int(WINAPI*)(int on);

template <typename F>
F Export(const InMemoryLibrary& library, std::string_view name) {
  // Only a cast; ApplySkin tests the result before calling it.
  return reinterpret_cast<F>(library.FindExport(name));
}

}  // namespace

InMemoryLibrary& SkinLibrary() {
  // A function-local static, so it is constructed on the first call and every caller shares it.
  static InMemoryLibrary library;
  return library;
}

std::string_view SkinLibraryImage() { return ExeResource(YZ_SKIN_LIBRARY_IMAGE); }
std::string_view SkinResource() { return ExeResource(YZ_SKIN_THEME); }

void ApplySkin(const InMemoryLibrary& library, std::string_view theme) {
  if (auto attach = Export<AttachRes>(library, "SkinH_AttachRes")) {
    attach(theme.data(), static_cast<int>(theme.size()), nullptr, 0, 0, 0);
  }
  if (auto adjust = Export<AdjustAero>(library, "SkinH_AdjustAero")) adjust(255, 0, 0, 6, 0, 0, 0, 0, 0);
  if (auto setAero = Export<SetAero>(library, "SkinH_SetAero")) setAero(1);
}

void ApplySkin() { ApplySkin(SkinLibrary(), SkinResource()); }

}  // namespace yz
