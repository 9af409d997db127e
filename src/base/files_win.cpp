#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

#include "base/codepage.h"
#include "base/files.h"
#include "base/files_win.h"
#include "base/unique_win.h"
#include "base/wide_win.h"

namespace yz {
namespace {

// The new contents of a file being replaced, beside it.
constexpr wchar_t kPartSuffix[] = L".part";

WriteOutcome WriteFailed(DWORD error) {
  const auto failure = [](DWORD e) {
    switch (e) {
      case ERROR_ACCESS_DENIED:
      case ERROR_NETWORK_ACCESS_DENIED:
      case ERROR_PRIVILEGE_NOT_HELD:
      case ERROR_UNABLE_TO_REMOVE_REPLACED:  // the old file, read-only or denied, stays
        return WriteFailure::kDenied;
      case ERROR_DISK_FULL:
      case ERROR_HANDLE_DISK_FULL:
      case ERROR_WRITE_PROTECT: return WriteFailure::kWriteProtected;
      case ERROR_PATH_NOT_FOUND:
      case ERROR_INVALID_DRIVE:
      case ERROR_BAD_NETPATH: return WriteFailure::kNoFolder;
      case ERROR_SHARING_VIOLATION:
      case ERROR_LOCK_VIOLATION:
      case ERROR_USER_MAPPED_FILE: return WriteFailure::kInUse;
      default: return WriteFailure::kOther;
    }
  };
  return {.failure = failure(error), .systemError = error};
}

}  // namespace

std::string RunDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  path.resize(path.find_last_of(L"\\/") == std::wstring::npos ? 0 : path.find_last_of(L"\\/"));
  return GbkDirectory(path);
}

std::string GbkDirectory(const std::wstring& directory) {
  if (directory.empty()) return {};
  // A GBK text that names the same folder: the conversion must come back to
  // the very same characters (a best fit such as ñ to n names another).
  const auto gbkName = [](const std::wstring& wide) -> std::string {
    const std::string gbk = FromUtf16(std::u16string(wide.begin(), wide.end()), CodePage::kGbk);
    return !gbk.empty() && WidePath(gbk) == wide ? gbk : std::string();
  };
  if (std::string gbk = gbkName(directory); !gbk.empty()) return gbk;
  // A character GBK has not: the folder's short name is ASCII as a rule.
  std::wstring shortName(MAX_PATH, L'\0');
  const DWORD n = GetShortPathNameW(directory.c_str(), shortName.data(), static_cast<DWORD>(shortName.size()));
  if (n > 0 && n < shortName.size()) {
    shortName.resize(n);
    if (std::string gbk = gbkName(shortName); !gbk.empty()) return gbk;
  }
  // No short names on that volume: the folder is reached as the current
  // directory, which nothing in the tool changes. Never an empty text: that
  // would put the files at the root of the drive.
  if (SetCurrentDirectoryW(directory.c_str())) return ".";
  return {};
}

FileContents ReadFileContents(std::string_view path) {
  const auto failed = [](ReadFailure failure) { return FileContents{.bytes = {}, .failure = failure}; };
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return failed(path.empty() ? ReadFailure::kMissing : ReadFailure::kUnreadable);
  // Shared for deleting too, so that a replace of the file never fails for
  // a reader (see WriteWholeFile).
  DWORD error = ERROR_SUCCESS;
  const auto open = [&] {
    UniqueFile opened(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    error = opened ? ERROR_SUCCESS : GetLastError();
    return opened;
  };
  UniqueFile file = open();
  // A replace may leave no file of the name for a moment (Wine's does, for
  // many), or one being deleted; while the new contents wait beside it, the
  // file is coming back. Opened once more after the new contents are seen
  // gone: the replace may have ended since the open failed.
  const std::wstring part = wide + kPartSuffix;
  for (int wait = 0; !file && wait < 100 && (error == ERROR_FILE_NOT_FOUND || error == ERROR_ACCESS_DENIED);
       ++wait) {
    const bool coming = GetFileAttributesW(part.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (coming) Sleep(2);
    file = open();
    if (!coming) break;
  }
  if (!file) {
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return failed(missing ? ReadFailure::kMissing : ReadFailure::kUnreadable);
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF) return failed(ReadFailure::kUnreadable);
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    if (!ReadFile(file.get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &n, nullptr)) {
      return failed(ReadFailure::kUnreadable);
    }
    if (n == 0) break;
    done += n;
  }
  bytes.resize(done);
  return {.bytes = std::move(bytes), .failure = ReadFailure::kNone};
}

WriteOutcome WriteWholeFileSayingWhy(std::string_view path, std::string_view bytes) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return WriteFailed(path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME);
  // A folder of the name is never replaced by the file (Wine's ReplaceFileW
  // would do it).
  if (const DWORD attributes = GetFileAttributesW(wide.c_str());
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return {.failure = WriteFailure::kFolderInTheWay, .systemError = 0};
  }
  const std::wstring temp = wide + kPartSuffix;
  {
    // No sharing: nobody reads a half-written file, and a second writer fails.
    UniqueFile file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return WriteFailed(GetLastError());
    DWORD error = ERROR_SUCCESS;
    for (size_t done = 0; !error && done < bytes.size();) {
      DWORD n = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
      if (!WriteFile(file.get(), bytes.data() + done, chunk, &n, nullptr)) error = GetLastError();
      if (!error && n == 0) error = ERROR_WRITE_FAULT;
      done += n;
    }
    if (!error && !FlushFileBuffers(file.get())) error = GetLastError();
    if (error) {
      file.reset();
      DeleteFileW(temp.c_str());
      return WriteFailed(error);
    }
  }
  // The new contents take the old file's place in one step. ReplaceFileW
  // does so while others read the file (it is read with FILE_SHARE_DELETE),
  // where moving over it is refused.
  if (ReplaceFileW(wide.c_str(), temp.c_str(), nullptr, 0, nullptr, nullptr)) return {};
  DWORD error = GetLastError();
  // No file to replace yet; or the old one is gone and the new one could not
  // take its name: it is moved there.
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
      error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
    if (MoveFileExW(temp.c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
    error = GetLastError();
  }
  DeleteFileW(temp.c_str());
  return WriteFailed(error);
}

std::optional<std::string> ReadOpenFile(void* file, std::uint64_t size) {
  if (static_cast<size_t>(size) != size) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  for (size_t done = 0; done < bytes.size();) {
    const DWORD wanted = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 24));
    DWORD read = 0;
    if (!ReadFile(file, bytes.data() + done, wanted, &read, nullptr) || read != wanted) return std::nullopt;
    done += read;
  }
  return bytes;
}

}  // namespace yz
