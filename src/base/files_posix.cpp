// The file facilities for the portable tools and tests: GBK paths are turned
// into the UTF-8 names the file system uses.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "base/codepage.h"
#include "base/files.h"

namespace yz {
namespace {

// An empty result for a non-empty path means the GBK text could not be converted. Backslashes,
// which PathIn joins with, become the separator the system takes.
std::string NativePath(std::string_view gbkPath) {
  std::string path = GbkToUtf8(gbkPath);
  if (path.empty() && !gbkPath.empty()) return {};
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// Loops because write may take fewer bytes than asked. A return of 0 or less is a failure, and
// errno is left for the caller to read.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Maps an errno to the WriteFailure a player is shown, and keeps the raw number as systemError.
WriteOutcome Failed(int error) {
  const auto failure = [](int e) {
    switch (e) {
      case EACCES:
      case EPERM: return WriteFailure::kDenied;
      case ENOSPC:
      case EDQUOT: return WriteFailure::kDiskFull;
      case EROFS: return WriteFailure::kWriteProtected;
      case ENOENT:
      case ENOTDIR: return WriteFailure::kNoFolder;
      case ETXTBSY:
      case EBUSY: return WriteFailure::kInUse;
      case EISDIR: return WriteFailure::kFolderInTheWay;
      default: return WriteFailure::kOther;
    }
  };
  return {.failure = failure(error), .systemError = static_cast<std::uint32_t>(error)};
}

}  // namespace

std::string RunDirectory() {
  std::error_code ec;
  // Reads the kernel's link to the running executable, so this works only where /proc is mounted.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return Utf8ToGbk(exe.parent_path().string());
}

FileContents ReadFileContents(std::string_view path) {
  const auto failed = [](ReadFailure failure) { return FileContents{.bytes = {}, .failure = failure}; };
  const std::string native = NativePath(path);
  if (native.empty()) return failed(path.empty() ? ReadFailure::kMissing : ReadFailure::kUnreadable);
  std::FILE* f = std::fopen(native.c_str(), "rb");
  if (!f) return failed(errno == ENOENT || errno == ENOTDIR ? ReadFailure::kMissing : ReadFailure::kUnreadable);
  std::string bytes;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  const bool failedRead = std::ferror(f);
  std::fclose(f);
  if (failedRead) return failed(ReadFailure::kUnreadable);
  return {.bytes = std::move(bytes), .failure = ReadFailure::kNone};
}

WriteOutcome WriteWholeFileSayingWhy(std::string_view path, std::string_view bytes) {
  const std::string native = NativePath(path);
  if (native.empty()) return Failed(path.empty() ? ENOENT : EINVAL);
  std::string temp = native + ".XXXXXX";
  // mkstemp fills in the six Xs and creates the file exclusively beside the target, so the rename
  // stays on one file system. It creates the file with mode 0600, which the fchmod widens.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return Failed(errno);
  ::fchmod(fd, 0644);
  int error = 0;
  // Cleared so that a write returning 0, which sets no errno, is reported as EIO.
  errno = 0;
  // The fsync comes before the rename, so the name never points at contents still held only in
  // memory.
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) error = errno ? errno : EIO;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && std::rename(temp.c_str(), native.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temp.c_str());
    return Failed(error);
  }
  return {};
}

}  // namespace yz
