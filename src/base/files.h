// Files and the run directory. Paths are GBK texts, like every text of the tool.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace yz {

// The directory of the executable, without a trailing separator. A folder
// whose name GBK cannot hold is given by its short name, or as "." after it
// is made the current directory; empty only when even that fails.
std::string RunDirectory();

// The file name in the directory: directory + "\\" + name.
std::string PathIn(std::string_view directory, std::string_view name);

// Why a file's bytes could not be had.
enum class ReadFailure {
  kNone,
  kMissing,     // no such file, or no such folder on the way to it
  kUnreadable,  // it is there but cannot be opened or read (a folder, locked, denied)
};

struct FileContents {
  std::string bytes;  // empty on failure
  ReadFailure failure = ReadFailure::kNone;
};

// The whole file as bytes, and why not.
FileContents ReadFileContents(std::string_view path);
// The whole file as bytes; empty when it is missing or unreadable.
std::string ReadWholeFile(std::string_view path);

// Why a file could not be written, as the system said it.
enum class WriteFailure {
  kNone,
  kDenied,          // no right to write there: a read-only folder or file, or one the system protects
  kDiskFull,        // the disk, or the user's quota on it, is full
  kWriteProtected,  // the medium is write-protected (a locked card, a read-only volume)
  kNoFolder,        // the folder (or drive) is not there
  kInUse,           // another program holds the file
  kFolderInTheWay,  // a folder has the file's name
  kOther,           // anything else: systemError says what
};

struct WriteOutcome {
  WriteFailure failure = WriteFailure::kNone;
  std::uint32_t systemError = 0;  // the system's code for the failure, 0 when it gave none
  bool written() const { return failure == WriteFailure::kNone; }
};

// Replaces the file with the bytes. The new contents are written to a
// temporary file beside it, opened exclusively, and moved over the old one,
// so a failed write leaves the old file as it was. False on failure.
bool WriteWholeFile(std::string_view path, std::string_view bytes);
// The same, and why it failed.
WriteOutcome WriteWholeFileSayingWhy(std::string_view path, std::string_view bytes);
// Why a write failed, in words a player reads (文件夹只读或没有写入权限, 磁盘已满, ...);
// empty for a write that did not fail.
std::string WriteFailureText(const WriteOutcome& outcome);

}  // namespace yz
