// Windows' side of the files: wide paths the tool's GBK texts cannot hold.
#pragma once

#include <string>

namespace yz {

// A GBK text that names the directory: its own name when GBK holds every
// character, else its short name, else "." once it is the current
// directory. Empty for an empty directory or when none of these works.
std::string GbkDirectory(const std::wstring& directory);

}  // namespace yz
