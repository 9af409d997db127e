/*
 * Finds the value between a start and an end marker after turning each kQuoteMarker in both
 * markers into a double quote. Positions are 1-based, as Find's are.
 */
#include "base/text_markers.h"

#include "base/text.h"

namespace yz {

std::string ReplaceQuoteMarker(std::string_view marker) {
  std::string out;
  for (size_t at = 0;;) {
    const long found = Find(marker, kQuoteMarker, static_cast<long>(at + 1));
    if (found < 0) return out.append(marker.substr(at));
    out.append(marker.substr(at, found - 1 - at)).append("\"");
    // at is 0-based and Find counts from 1: a match at 2 copies one byte and the quote, then
    // resumes at byte 6, past the five marker bytes.
    at = found - 1 + kQuoteMarker.size();
  }
}

std::string TextBetween(std::string_view text, std::string_view startMarker,
                        std::string_view endMarker, long start, bool ignoreCase) {
  const std::string from = ReplaceQuoteMarker(startMarker);
  const std::string to = ReplaceQuoteMarker(endMarker);
  long pos = Find(text, from, start, ignoreCase);
  const bool startFound = pos >= 0;
  if (startFound) pos += static_cast<long>(from.size());
  const long end = Find(text, to, startFound ? pos : 1, ignoreCase);
  if (!startFound || end < 0) return {};
  return Mid(text, pos, end - pos);
}

}  // namespace yz
