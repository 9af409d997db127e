/*
 * Keeps one copy of the tool per folder through named kernel objects in the Local namespace, named
 * from a hash of the folder. The constructor creates a named mutex and learns whether it already
 * existed. The first copy then publishes its main window's handle in an 8-byte named mapping. A
 * later copy opens that mapping, reads the handle and brings the window forward, polling until the
 * handle is there.
 */
#include "ui/single_copy_win.h"

#include <cstdint>
#include <cwchar>

#include "base/wide_win.h"

namespace yz {
namespace {

// A kernel object's name holds no backslash past its namespace: the folder
// goes in as a hash of its path, letter case folded as the file system folds it.
std::wstring NameFor(std::string_view folder) {
  std::wstring path = Wide(folder);
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  // Upper-casing makes paths that differ only in letter case hash alike.
  if (!path.empty()) CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (wchar_t c : path) {
    // Each UTF-16 unit is folded in as one 16-bit value.
    hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ull;
  }
  wchar_t name[64];
  // The hash is written as exactly 16 hex digits after the fixed prefix.
  std::swprintf(name, 64, L"Local\\YanzhouZhiwen-%016llx", static_cast<unsigned long long>(hash));
  return name;
}

}  // namespace

SingleCopy::SingleCopy(std::string_view folder) : name_(NameFor(folder)) {
  mutex_.reset(CreateMutexW(nullptr, FALSE, name_.c_str()));
  // GetLastError is read straight after CreateMutexW. ERROR_ALREADY_EXISTS means the mutex was
  // opened, not made.
  first_ = !mutex_ || GetLastError() != ERROR_ALREADY_EXISTS;
}

void SingleCopy::SetWindow(HWND window) {
  if (!first_) return;
  const std::wstring mapping = name_ + L"-window";
  // The mapping is backed by the paging file and lives as long as published_ holds it.
  published_.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(std::uint64_t),
                                      mapping.c_str()));
  if (!published_) return;
  if (void* view = MapViewOfFile(published_.get(), FILE_MAP_WRITE, 0, 0, sizeof(std::uint64_t))) {
    *static_cast<volatile std::uint64_t*>(view) = reinterpret_cast<std::uintptr_t>(window);
    UnmapViewOfFile(view);
  }
}

bool SingleCopy::BringFirstToFront(int ms) const {
  const std::wstring mapping = name_ + L"-window";
  // Polls every 50 ms. With ms = 3000 it looks 61 times, at waited = 0, 50, …, 3000.
  for (int waited = 0;; waited += 50) {
    HWND window = nullptr;
    if (UniqueHandle published{OpenFileMappingW(FILE_MAP_READ, FALSE, mapping.c_str())}) {
      if (const void* view = MapViewOfFile(published.get(), FILE_MAP_READ, 0, 0, sizeof(std::uint64_t))) {
        window = reinterpret_cast<HWND>(
            static_cast<std::uintptr_t>(*static_cast<const volatile std::uint64_t*>(view)));
        UnmapViewOfFile(view);
      }
    }
    // The handle may still be zero before SetWindow runs, or may be stale.
    if (window && IsWindow(window)) {
      ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
      SetForegroundWindow(window);
      return true;
    }
    if (waited >= ms) return false;
    Sleep(50);
  }
}

}  // namespace yz
