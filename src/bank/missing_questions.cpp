#include "bank/missing_questions.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "base/files.h"
#include "base/text.h"

namespace yz {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The text of a file's line: what follows the time and its tab.
std::string_view TextOfLine(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  const size_t tab = line.find('\t');
  return tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
}

// Calls line(text) for the file's lines, last first, until it returns true
// or most lines were seen; whether it did.
template <typename F>
bool AnyOfLastLines(std::string_view file, size_t most, F&& line) {
  size_t end = file.size();
  if (end > 0 && file[end - 1] == '\n') --end;
  for (size_t seen = 0; seen < most && end > 0; ++seen) {
    const size_t start = file.rfind('\n', end - 1);
    const size_t from = start == std::string_view::npos ? 0 : start + 1;
    if (line(TextOfLine(file.substr(from, end - from)))) return true;
    if (start == std::string_view::npos) break;
    end = start;
  }
  return false;
}

}  // namespace

std::string MissingText(std::string_view reading) {
  std::string text;
  bool blank = false;
  for (size_t i = 0; i < reading.size();) {
    const size_t length = CharacterLength(reading, i);
    const char c = reading[i];
    if (length == 1 && (c == '\r' || c == '\n' || c == '\t' || c == ' ')) {
      blank = true;
    } else {
      if (blank && !text.empty()) text.push_back(' ');
      blank = false;
      text.append(reading.substr(i, length));
    }
    i += length;
  }
  return text;
}

std::optional<MissingFiles> NotedMissing(std::string_view file, std::string_view localTime, std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (AnyOfLastLines(file, kMissingRecentLines, [&](std::string_view seen) { return seen == text; })) {
    return std::nullopt;
  }
  std::string line;
  line.append(localTime).append("\t").append(text).append(kLineEnd);
  MissingFiles files;
  if (!file.empty() && file.size() + line.size() > kMissingFileLimit) {
    files.old = std::string(file);
  } else {
    files.current = std::string(file);
    // A file whose last line lost its end (cut by a crash) gets it back.
    if (!files.current.empty() && !files.current.ends_with('\n')) files.current.append(kLineEnd);
  }
  files.current += line;
  return files;
}

bool NoteMissingQuestion(std::string_view folder, std::string_view localTime, std::string_view reading) {
  // Home and 自动识别 may miss at once: one note at a time, each reading the
  // file the one before wrote.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  const std::string path = PathIn(folder, kMissingFileName);
  const FileContents now = ReadFileContents(path);
  if (now.failure == ReadFailure::kUnreadable) return false;
  const std::optional<MissingFiles> files = NotedMissing(now.bytes, localTime, MissingText(reading));
  if (!files) return false;
  // The full file is kept first: a failure after it leaves both files whole.
  if (files->old && !WriteWholeFile(PathIn(folder, kMissingOldFileName), *files->old)) return false;
  return WriteWholeFile(path, files->current);
}

std::vector<MissingQuestion> CountMissingQuestions(const std::vector<std::string>& files) {
  std::vector<MissingQuestion> questions;
  std::unordered_map<std::string, size_t> at;
  for (const std::string& file : files) {
    ForEachPiece(file, "\n", [&](std::string_view line) {
      const std::string_view text = TextOfLine(line);
      if (text.empty()) return;
      const auto [known, added] = at.try_emplace(std::string(text), questions.size());
      if (added) questions.push_back({.text = std::string(text)});
      ++questions[known->second].count;
    });
  }
  std::stable_sort(questions.begin(), questions.end(),
                   [](const MissingQuestion& a, const MissingQuestion& b) { return a.count > b.count; });
  return questions;
}

}  // namespace yz
