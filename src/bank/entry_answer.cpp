#include "bank/entry_answer.h"

#include "toolkit/gbk.h"
#include "toolkit/text.h"

namespace yz {
namespace {

constexpr std::string_view kBlanks = " \t";

}  // namespace

EntryParts SplitEntry(std::string_view entry) {
  long last = -1;
  for (long at = Find(entry, kAnswer); at > 0; at = Find(entry, kAnswer, at + 1)) last = at;
  if (last < 0) return {.question = entry};
  const size_t at = static_cast<size_t>(last - 1);
  return {.question = entry.substr(0, at), .answer = PastAnswerColon(entry.substr(at + kAnswer.size()))};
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
