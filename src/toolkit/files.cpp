/*
 * Reads a file's bytes without the reason for a failure, and joins a directory and a name with a
 * backslash.
 */
#include "toolkit/files.h"

namespace yz {

std::string ReadWholeFile(std::string_view path) { return ReadFileContents(path).bytes; }

std::string PathIn(std::string_view directory, std::string_view name) {
  return std::string(directory).append("\\").append(name);
}

}  // namespace yz
