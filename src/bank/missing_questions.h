// The questions the bank lacks. Each reading (Home, the button or 自动识别)
// whose search shows nothing adds a line to "未收录.txt" beside the exe: the
// local time, a tab, and the text read with its lines joined by a space, in
// GBK with CR LF. Whoever keeps the bank drafts its next entries from the
// file (tkbank missing). A text among the file's last lines is not added
// again, and a full file becomes "未收录.old.txt". Cases:
// tests/bank/missing_questions_test.cpp.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yz {

inline constexpr std::string_view kMissingFileName = "\xCE\xB4\xCA\xD5\xC2\xBC.txt";         // 未收录.txt
inline constexpr std::string_view kMissingOldFileName = "\xCE\xB4\xCA\xD5\xC2\xBC.old.txt";  // 未收录.old.txt
// A file this long starts anew once the next line would take it past.
inline constexpr size_t kMissingFileLimit = 1024 * 1024;
// A text among this many last lines is not added again.
inline constexpr size_t kMissingRecentLines = 200;

// The reading as one line: its lines joined by one space, tabs as spaces,
// blanks at either end left out; empty for a reading of blanks alone.
std::string MissingText(std::string_view reading);

// What the two files hold once a text is noted.
struct MissingFiles {
  std::string current;             // "未收录.txt"
  std::optional<std::string> old;  // "未收录.old.txt", when the current one was full
};

// The files after noting the text (MissingText's) at the local time
// ("2026-12-14 11:05:03"), from what "未收录.txt" holds now; nothing when the
// text is empty or among its last kMissingRecentLines lines.
std::optional<MissingFiles> NotedMissing(std::string_view file, std::string_view localTime, std::string_view text);

// Notes the reading in the folder's files. False when nothing was written,
// whatever the reason: the caller's search goes on regardless.
bool NoteMissingQuestion(std::string_view folder, std::string_view localTime, std::string_view reading);

struct MissingQuestion {
  std::string text;
  size_t count = 0;
};

// The distinct texts of the files' lines with how often each was noted,
// most often first, and in the order first noted when as often.
std::vector<MissingQuestion> CountMissingQuestions(const std::vector<std::string>& files);

}  // namespace yz
