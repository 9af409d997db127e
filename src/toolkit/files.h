// Files and the run directory. Paths are GBK texts, like every text of the tool.
#pragma once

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

// Replaces the file with the bytes. The new contents are written to a
// temporary file beside it, opened exclusively, and moved over the old one,
// so a failed write leaves the old file as it was. False on failure.
bool WriteWholeFile(std::string_view path, std::string_view bytes);

}  // namespace yz
