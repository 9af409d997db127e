// The exe's own RCDATA resources, read in place.
#pragma once

#include <windows.h>

#include <string_view>

namespace yz {

// The bytes of the exe's RCDATA resource with that number, which the loaded
// image holds until the process ends; empty when there is none.
inline std::string_view ExeResource(int id) {
  HMODULE exe = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(exe, MAKEINTRESOURCEW(id), RT_RCDATA);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(exe, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return {};
  return {static_cast<const char*>(bytes), SizeofResource(exe, found)};
}

}  // namespace yz
