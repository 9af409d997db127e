// Windows' side of the files: wide paths the tool's GBK texts cannot hold,
// and reading a file held open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace yz {

// A GBK text that names the directory: its own name when GBK holds every
// character, else its short name, else "." once it is the current
// directory. Empty for an empty directory or when none of these works.
std::string GbkDirectory(const std::wstring& directory);

// The next size bytes of the open file (a HANDLE), all of them: nothing
// when a read fails or the file gives fewer, as when it shrank after its
// size was taken. A short read is no end of the file to trust.
std::optional<std::string> ReadOpenFile(void* file, std::uint64_t size);

}  // namespace yz
