#include "bank/entry_answer.h"

#include "base/gbk.h"
#include "base/text.h"

namespace yz {
namespace {

constexpr std::string_view kBlanks = " \t";

}  // namespace

EntryParts SplitEntry(std::string_view entry) {
  constexpr size_t kNone = std::string_view::npos;
  size_t last = kNone;
  for (size_t at = FindOnCharacter(entry, kAnswer); at != kNone; at = FindOnCharacter(entry, kAnswer, at + 1)) last = at;
  if (last == kNone) return {.question = entry};
  return {.question = entry.substr(0, last), .answer = PastAnswerColon(entry.substr(last + kAnswer.size()))};
}

std::string_view PastAnswerColon(std::string_view afterMark) {
  // Only the start is trimmed: an entry's answer may be a passage of many
  // kilobytes.
  std::string_view text = TrimStart(afterMark, kBlanks, /*ideographicSpace=*/true);
  if (text.starts_with(kFullWidthColon)) {
    text.remove_prefix(kFullWidthColon.size());
  } else if (text.starts_with(':')) {
    text.remove_prefix(1);
  }
  return TrimStart(text, kBlanks, /*ideographicSpace=*/true);
}

}  // namespace yz
