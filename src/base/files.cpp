/*
 * Conveniences over the file helpers: the read and write wrappers keep only the bytes or only
 * whether the write succeeded, WriteFailureText turns a WriteOutcome into a Chinese message for
 * the user, and PathIn joins a folder and a name with a backslash.
 */
#include "base/files.h"

namespace yz {

std::string ReadWholeFile(std::string_view path) { return ReadFileContents(path).bytes; }

bool WriteWholeFile(std::string_view path, std::string_view bytes) {
  return WriteWholeFileSayingWhy(path, bytes).written();
}

std::string WriteFailureText(const WriteOutcome& outcome) {
  switch (outcome.failure) {
    case WriteFailure::kNone: return {};
    case WriteFailure::kDenied: return "文件夹或文件只读，或没有写入权限";
    case WriteFailure::kDiskFull: return "磁盘已满";
    case WriteFailure::kWriteProtected: return "磁盘写保护，只能读不能写";
    case WriteFailure::kNoFolder: return "文件夹不存在";
    case WriteFailure::kInUse: return "文件正被其他程序占用";
    case WriteFailure::kFolderInTheWay: return "那里有一个同名的文件夹";
    case WriteFailure::kOther: break;
  }
  // kOther, or a value the switch does not list, ends up here, and the system error number is
  // shown when there is one.
  if (outcome.systemError == 0) return "无法写入文件";
  return "无法写入文件（系统错误 " + std::to_string(outcome.systemError) + "）";
}

std::string PathIn(std::string_view directory, std::string_view name) {
  return std::string(directory).append("\\").append(name);
}

}  // namespace yz
