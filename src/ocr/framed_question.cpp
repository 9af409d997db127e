#include "ocr/framed_question.h"

#include <initializer_list>
#include <optional>

#include "toolkit/text.h"

namespace yz {
namespace {

// The GBK characters of the markers, as bytes: the fuzzers' clang cannot
// compile literals to GBK.
constexpr std::string_view kIdeographicSpace = "\xA1\xA1";
constexpr std::string_view kFullStop = "\xA3\xAE";      // ．
constexpr std::string_view kEnumeration = "\xA1\xA2";   // 、
constexpr std::string_view kColon = "\xA3\xBA";         // ：
constexpr std::string_view kOpenParen = "\xA3\xA8";     // （
constexpr std::string_view kCloseParen = "\xA3\xA9";    // ）
constexpr unsigned char kFullWidthRow = 0xA3;           // Ａ is A3C1, Ｄ A3C4
constexpr std::string_view kSpacesAround = " \t\r";

struct Marker {
  size_t begin = 0, end = 0;  // bytes of the line
  char letter = 0;
  std::string_view recognised{};  // the letter's bytes
};

// The length of whichever of the characters starts text at k, or 0.
size_t OneOf(std::string_view text, size_t k, std::initializer_list<std::string_view> characters) {
  for (const std::string_view c : characters) {
    if (text.substr(k, c.size()) == c) return c.size();
  }
  return 0;
}

// The letter A-D at k in either width: its length, or 0.
size_t LetterAt(std::string_view text, size_t k, char& letter) {
  if (k >= text.size()) return 0;
  const auto c = static_cast<unsigned char>(text[k]);
  if (c >= 'A' && c <= 'D') {
    letter = static_cast<char>(c);
    return 1;
  }
  if (c == kFullWidthRow && k + 1 < text.size()) {
    const auto trail = static_cast<unsigned char>(text[k + 1]);
    if (trail >= 0xC1 && trail <= 0xC4) {
      letter = static_cast<char>('A' + (trail - 0xC1));
      return 2;
    }
  }
  return 0;
}

// A marker starting at k: "B." and its kin, or "(B)".
std::optional<Marker> MarkerAt(std::string_view line, size_t k) {
  Marker marker{.begin = k};
  if (const size_t letter = LetterAt(line, k, marker.letter)) {
    const size_t after = OneOf(line, k + letter, {".", kFullStop, kEnumeration, ":", kColon, ")", kCloseParen});
    if (!after) return std::nullopt;
    marker.recognised = line.substr(k, letter);
    marker.end = k + letter + after;
    return marker;
  }
  const size_t open = OneOf(line, k, {"(", kOpenParen});
  if (!open) return std::nullopt;
  const size_t letter = LetterAt(line, k + open, marker.letter);
  if (!letter) return std::nullopt;
  const size_t close = OneOf(line, k + open + letter, {")", kCloseParen});
  if (!close) return std::nullopt;
  marker.recognised = line.substr(k + open, letter);
  marker.end = k + open + letter + close;
  return marker;
}

// The markers of a line, in order: only at its start or after spacing, so
// that "维生素C." inside a question is none.
std::vector<Marker> MarkersIn(std::string_view line) {
  std::vector<Marker> markers;
  bool afterSpacing = true;
  for (size_t k = 0; k < line.size();) {
    if (afterSpacing) {
      if (const std::optional<Marker> marker = MarkerAt(line, k)) {
        markers.push_back(*marker);
        k = marker->end;
        afterSpacing = false;
        continue;
      }
    }
    const size_t n = IsLeadByte(line[k]) && k + 1 < line.size() ? 2 : 1;
    afterSpacing = line[k] == ' ' || line[k] == '\t' || line.substr(k, n) == kIdeographicSpace;
    k += n;
  }
  return markers;
}

std::string_view Trimmed(std::string_view text) { return Trim(text, kSpacesAround, /*ideographicSpace=*/true); }

}  // namespace

FramedQuestion ReadFramedQuestion(const std::vector<std::string>& lines) {
  std::vector<std::vector<Marker>> markers;
  size_t count = 0;
  for (const std::string& line : lines) {
    markers.push_back(MarkersIn(line));
    count += markers.back().size();
  }
  FramedQuestion framed;
  if (count < 2) {
    for (size_t i = 0; i < lines.size() && i < 2; ++i) framed.searchText += lines[i];
    return framed;
  }
  size_t questionPieces = 0;
  const auto addToQuestion = [&](std::string_view piece) {
    piece = Trimmed(piece);
    if (piece.empty() || questionPieces == 2) return;
    framed.searchText += piece;
    ++questionPieces;
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::vector<Marker>& found = markers[i];
    if (framed.options.empty()) addToQuestion(line.substr(0, found.empty() ? line.size() : found[0].begin));
    // A line without a marker after the first option belongs to no option.
    for (size_t m = 0; m < found.size(); ++m) {
      const size_t end = m + 1 < found.size() ? found[m + 1].begin : line.size();
      framed.options.push_back({.letter = found[m].letter,
                                .marker = std::string(found[m].recognised),
                                .text = std::string(Trimmed(line.substr(found[m].end, end - found[m].end)))});
    }
  }
  return framed;
}

FramedQuestion ReadFramedQuestion(std::string_view text) {
  std::vector<std::string> lines;
  ForEachPiece(text, "\n", [&](std::string_view line) { lines.emplace_back(line); });
  return ReadFramedQuestion(lines);
}

}  // namespace yz
