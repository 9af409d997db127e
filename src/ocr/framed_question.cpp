#include "ocr/framed_question.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <iterator>
#include <optional>

#include "base/gbk.h"
#include "base/text.h"
#include "near/comparable_form.h"

namespace yz {
namespace {

constexpr unsigned char kFullWidthRow = 0xA3;           // Ａ is A3C1, Ｄ A3C4
constexpr std::string_view kSpacesAround = " \t\r";
// The options a panel shows, A to D.
constexpr size_t kOptions = 4;
// The least comparable units of an option's text: one character alone is
// what OCR made of a marker ("人 释可湘") as often as an option's text.
constexpr size_t kLeastOptionText = 2;
// How many lines before or after a bare letter the letter beside it may
// stand (AddBareLetters).
constexpr size_t kBareLetterReach = 2;
// Letters read that make a panel of options by themselves; one read makes
// one with markers of punctuation of their own, this many with it.
constexpr size_t kLettersRead = 2;
constexpr size_t kShapedWithOneRead = 3;
// The recognised lines, or question pieces, the search box gets.
constexpr size_t kSearchedLines = 2;

struct Marker {
  size_t begin = 0, end = 0;  // bytes of the line
  char letter = 0;
  std::string_view recognised{};  // the letter's bytes
  size_t separated = 0;  // where the spacing and punctuation before it start
  bool apart = false;     // a character standing apart in a row, nothing more
  // Whether it has a marker's shape (a letter, punctuation, a character
  // apart at a line's start), not text at a line's start alone or a
  // character apart in a row.
  bool Shaped() const { return end > begin && !apart; }
};

// How many comparable units the text holds (ComparableUnits' size, without
// making them).
size_t TextUnits(std::string_view text) {
  size_t n = 0;
  ForEachComparableUnit(text, [&](ComparableUnit) { ++n; });
  return n;
}

// Whether a character is text: neither spacing nor punctuation.
bool IsText(std::string_view character) { return TextUnits(character) > 0; }

// Whether the text holds any text, looking no further than its first: a
// long line of candidates asks this at every one of them.
bool HoldsText(std::string_view text) {
  for (size_t k = 0; k < text.size(); k += CharacterLength(text, k)) {
    if (IsText(text.substr(k, CharacterLength(text, k)))) return true;
  }
  return false;
}

// The length of whichever of the characters starts text at k, or 0.
size_t OneOf(std::string_view text, size_t k, std::initializer_list<std::string_view> characters) {
  for (const std::string_view c : characters) {
    if (text.substr(k, c.size()) == c) return c.size();
  }
  return 0;
}

// k moved past the spaces OCR puts between a letter and its punctuation.
size_t SkipSpaces(std::string_view text, size_t k) {
  while (k < text.size() && text[k] == ' ') ++k;
  return k;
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

// OCR reads a marker's full stop as a dash now and then ("B- 问花开"), but
// "B-52" is a name.
bool DashAt(std::string_view line, size_t k) {
  if (k >= line.size() || line[k] != '-') return false;
  return k + 1 == line.size() || !std::isalnum(static_cast<unsigned char>(line[k + 1]));
}

// A Latin letter that OCR reads between a marker's letter and its
// punctuation ("Al)", "CI:", "Ci:", "(Cc)", "AA，"): the edge of the
// parenthesis or the letter read twice.
bool MisreadAfterLetter(std::string_view line, size_t k, char letter) {
  if (k >= line.size()) return false;
  const char c = line[k];
  return c == 'l' || c == 'I' || c == 'i' || c == '|' || c == 'j' || c == 'J' || c == 'N' || c == letter ||
         c == letter - 'A' + 'a';
}

// A closing parenthesis that OCR read as a Latin letter ("Dj职能", "(Bj项
// 家世", "Bl113黄"): the letter after a marker's letter, with the option's
// text after it rather than more Latin letters.
bool ParenthesisReadAsLetter(std::string_view line, size_t k) {
  if (k >= line.size()) return false;
  const char c = line[k];
  if (c != 'j' && c != 'J' && c != 'l' && c != 'I' && c != '|') return false;
  const size_t next = SkipSpaces(line, k + 1);
  return next < line.size() && !std::isalpha(static_cast<unsigned char>(line[next]));
}

// A marker starting at k: "B." and its kin, or "(B)". OCR puts spaces
// between the letter and its punctuation ("B ." "( B )"), reads a full
// stop as a comma or 。, a colon as a semicolon, a parenthesis as a bracket
// or a Latin letter now and then, and a Latin letter before the
// punctuation.
std::optional<Marker> MarkerAt(std::string_view line, size_t k) {
  Marker marker{.begin = k};
  if (const size_t letter = LetterAt(line, k, marker.letter)) {
    size_t at = SkipSpaces(line, k + letter);
    const auto punctuation = [&](size_t p) {
      const size_t n = OneOf(line, p, {".", kFullWidthFullStop, kIdeographicComma, ":", kFullWidthColon, ")", kFullWidthCloseParen, ",", kFullWidthComma,
                                       kIdeographicFullStop, ";", kFullWidthSemicolon, "]"});
      return n ? n : DashAt(line, p) ? 1 : 0;
    };
    size_t after = punctuation(at);
    if (!after && MisreadAfterLetter(line, at, marker.letter)) {
      const size_t misread = at;
      at = SkipSpaces(line, at + 1);
      after = punctuation(at);
      if (!after && ParenthesisReadAsLetter(line, misread)) {
        at = misread;
        after = 1;
      }
    }
    if (!after) return std::nullopt;
    marker.recognised = line.substr(k, letter);
    marker.end = at + after;
    return marker;
  }
  const size_t open = OneOf(line, k, {"(", kFullWidthOpenParen});
  if (!open) return std::nullopt;
  const size_t from = SkipSpaces(line, k + open);
  const size_t letter = LetterAt(line, from, marker.letter);
  if (!letter) return std::nullopt;
  size_t at = SkipSpaces(line, from + letter);
  const size_t misread = at;
  if (MisreadAfterLetter(line, at, marker.letter)) at = SkipSpaces(line, at + 1);
  size_t close = OneOf(line, at, {")", kFullWidthCloseParen});
  if (!close && ParenthesisReadAsLetter(line, misread)) {
    at = misread;
    close = 1;
  }
  if (!close) return std::nullopt;
  marker.recognised = line.substr(from, letter);
  marker.end = at + close;
  return marker;
}

// A marker whose letter OCR misread as something else ("5." for "C.", "从)"
// for "(A)", "了;" for "D:", "人-" for "C."): one character that is no
// letter A-D, no space and no punctuation, followed by the punctuation of a
// marker, or wrapped in parentheses. Its letter, 0, is known only from the
// markers around it.
std::optional<Marker> UnreadMarkerAt(std::string_view line, size_t k) {
  const auto isOther = [&](size_t at) -> size_t {
    if (at >= line.size()) return 0;
    char letter = 0;
    const size_t n = CharacterLength(line, at);
    const std::string_view c = line.substr(at, n);
    if (LetterAt(line, at, letter) || c == " " || c == "\t" || c == kIdeographicSpace) return 0;
    if (ComparableUnits(c).empty()) return 0;  // punctuation, or a lead byte alone
    return n;
  };
  const size_t open = OneOf(line, k, {"(", kFullWidthOpenParen});
  const size_t from = open ? SkipSpaces(line, k + open) : k;
  const size_t n = isOther(from);
  if (!n) return std::nullopt;
  const size_t at = SkipSpaces(line, from + n);
  size_t after = open ? OneOf(line, at, {")", kFullWidthCloseParen})
                      : OneOf(line, at, {".", kFullWidthFullStop, kIdeographicComma, ":", kFullWidthColon, ")", kFullWidthCloseParen, ",", kFullWidthComma,
                                         kIdeographicFullStop, ";", kFullWidthSemicolon});
  if (!after && !open && DashAt(line, at)) after = 1;
  if (!after) return std::nullopt;
  return Marker{.begin = k, .end = at + after, .letter = 0, .recognised = {}};
}

// A marker whose letter OCR lost, its punctuation alone after spacing
// ("郑刚中 . 梅尧臣", "。、《仙人》李贺", a colon read as a semicolon in "词语 ;
// 应该腾龙我们"): known only from the markers around it.
std::optional<Marker> LostLetterMarkerAt(std::string_view line, size_t k) {
  const size_t n = OneOf(line, k, {".", kFullWidthFullStop, kIdeographicComma, ":", kFullWidthColon, ")", kFullWidthCloseParen, ";", kFullWidthSemicolon});
  if (!n) return std::nullopt;
  const size_t at = SkipSpaces(line, k + n);
  if (at == line.size() || line[at] == '\t' || line.substr(at, kIdeographicSpace.size()) == kIdeographicSpace) {
    return std::nullopt;
  }
  return Marker{.begin = k, .end = at, .letter = 0, .recognised = {}};
}

// A marker OCR read as one character standing apart before a space, in
// the middle of a row ("黄庭坚 也 刘融锡" for "黄庭坚 B.刘禹锡", "太玄经“也
// 《九房石》"): known only from the markers around it.
std::optional<Marker> LoneCharacterMarkerAt(std::string_view line, size_t k) {
  if (k == 0 || !IsLeadByte(line[k]) || k + 2 >= line.size() || line[k + 2] != ' ') return std::nullopt;
  if (ComparableUnits(line.substr(k, 2)).empty()) return std::nullopt;
  const size_t at = SkipSpaces(line, k + 2);
  if (at == line.size() || MarkerAt(line, at)) return std::nullopt;
  return Marker{.begin = k, .end = at, .letter = 0, .recognised = {}, .apart = true};
}

// A marker after one stray character that OCR put before its letter
// ("人A:", "5C.", "BB."): the letter and its punctuation count.
std::optional<Marker> StrayBeforeMarkerAt(std::string_view line, size_t k) {
  const size_t n = CharacterLength(line, k);
  if (ComparableUnits(line.substr(k, n)).empty()) return std::nullopt;  // a space or punctuation
  char letter = 0;
  if (!LetterAt(line, k + n, letter)) return std::nullopt;
  std::optional<Marker> marker = MarkerAt(line, k + n);
  if (marker) marker->begin = k;
  return marker;
}

// Whether a marker may start after this character: spacing, or punctuation
// (OCR turns wide spacing into stray quotes or dots), but not a letter, a
// digit or an ideograph, so that "维生素C." inside a question is none.
bool SeparatesMarkers(std::string_view character) {
  const auto lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) {
    return lead == ' ' || lead == '\t' || (lead < 0x80 && std::ispunct(lead) != 0);
  }
  const auto trail = static_cast<unsigned char>(character[1]);
  if (lead == kFullWidthRow) {
    return std::ispunct(static_cast<int>(trail - 0x80)) != 0;  // the full-width forms of ASCII
  }
  return IsPunctuationOrSymbol(lead, trail);  // the ideographic space, 、。“”《》 and their kin
}

// The markers of a line of options that OCR read without its spacing
// ("A心脏B.皮肤.肝脏D.大脑", as the local engine gives a tight row): the
// line starts with a marker, or with a bare A before an ideograph; after
// it, a marker of a later letter, or a marker's punctuation alone, counts
// straight after the text before it, but never after a digit or an ASCII
// letter ("3.14", "U.S.").
std::vector<Marker> TightMarkersIn(std::string_view line) {
  std::vector<Marker> markers;
  const size_t start = SkipSpaces(line, 0);
  char last = 0;
  if (std::optional<Marker> first = MarkerAt(line, start)) {
    markers.push_back(*first);
    last = first->letter;
  } else if (char letter = 0; LetterAt(line, start, letter) == 1 && letter == 'A' && start + 2 < line.size() &&
                              IsLeadByte(line[start + 1]) && !ComparableUnits(line.substr(start + 1, 2)).empty()) {
    markers.push_back({.begin = start, .end = start + 1, .letter = 'A', .recognised = line.substr(start, 1)});
    last = 'A';
  } else {
    return markers;
  }
  // An option's text comes between two markers; the spacing and stray
  // punctuation before a marker are none of it.
  bool text = false;
  size_t separated = markers.back().end;
  for (size_t k = markers.back().end; k < line.size();) {
    const bool afterAscii = k > 0 && !IsLeadByte(line[k - 1]) && std::isalnum(static_cast<unsigned char>(line[k - 1]));
    if (text && !afterAscii) {
      std::optional<Marker> marker = MarkerAt(line, k);
      if (marker && marker->letter <= last) marker.reset();
      if (!marker) marker = LostLetterMarkerAt(line, k);
      if (marker) {
        marker->separated = separated;
        if (marker->letter) last = marker->letter;
        markers.push_back(*marker);
        k = separated = marker->end;
        text = false;
        continue;
      }
    }
    const size_t n = CharacterLength(line, k);
    if (!SeparatesMarkers(line.substr(k, n))) separated = k + n;
    text = text || line[k] != ' ';
    k += n;
  }
  return markers;
}

// The markers of a line, in order, unread ones too: at its start or after
// a separator, and never straight after another marker.
std::vector<Marker> MarkersIn(std::string_view line) {
  std::vector<Marker> markers;
  bool mayStart = true;
  size_t separated = 0;
  // The comparable units of the text since the last marker, counted as the
  // walk passes them: read again at every separator, a long line without
  // markers would take the square of its length.
  size_t textUnits = 0;
  for (size_t k = 0; k < line.size();) {
    if (mayStart) {
      std::optional<Marker> marker = MarkerAt(line, k);
      if (!marker) marker = StrayBeforeMarkerAt(line, k);
      // A marker without a letter comes after the text of the option before
      // it: "G、【侦)》" is one marker and what OCR made of "《偈》".
      const bool afterText = markers.empty() || textUnits > 0;
      if (!marker && afterText) marker = UnreadMarkerAt(line, k);
      if (!marker && afterText && k > 0) marker = LostLetterMarkerAt(line, k);
      // A character apart counts only after an option's text of its own.
      if (!marker && textUnits >= kLeastOptionText) marker = LoneCharacterMarkerAt(line, k);
      if (marker) {
        marker->separated = separated;
        markers.push_back(*marker);
        k = marker->end;
        textUnits = 0;
        mayStart = false;
        continue;
      }
    }
    const size_t n = CharacterLength(line, k);
    const bool separator = SeparatesMarkers(line.substr(k, n));
    if (separator && !mayStart) separated = k;
    mayStart = separator;
    textUnits += TextUnits(line.substr(k, n));
    k += n;
  }
  return markers;
}

std::string_view Trimmed(std::string_view text) { return Trim(text, kSpacesAround, /*ideographicSpace=*/true); }

// A letter A-D without punctuation at k, before the text of an option ("C汇
// 总", "B202该", "CC 芝息" with the letter read twice, "B 《和宫师陈相公》").
std::optional<Marker> BareMarkerAt(std::string_view line, size_t k) {
  Marker marker{.begin = k};
  const size_t letter = LetterAt(line, k, marker.letter);
  if (!letter) return std::nullopt;
  size_t at = k + letter;
  if (line.substr(at, letter) == line.substr(k, letter)) at += letter;
  at = SkipSpaces(line, at);
  if (at >= line.size()) return std::nullopt;
  const bool text = IsLeadByte(line[at]) ? IsText(line.substr(at, CharacterLength(line, at))) ||
                                               line.substr(at).starts_with(kOpenTitle)
                                         : std::isdigit(static_cast<unsigned char>(line[at])) != 0;
  if (!text) return std::nullopt;
  marker.end = at;
  marker.recognised = line.substr(k, letter);
  return marker;
}

// A marker "(C)" whose letter OCR misread and whose closing parenthesis it
// lost or read as a bracket ("(日戎号", "{O]楼钥"), an option's text after it.
std::optional<Marker> OpenedMarkerAt(std::string_view line, size_t k) {
  const size_t open = OneOf(line, k, {"(", kFullWidthOpenParen, "{"});
  if (!open) return std::nullopt;
  const size_t at = SkipSpaces(line, k + open);
  char letter = 0;
  if (at >= line.size() || LetterAt(line, at, letter) || !IsText(line.substr(at, CharacterLength(line, at)))) {
    return std::nullopt;
  }
  size_t end = at + CharacterLength(line, at);
  end += OneOf(line, end, {")", kFullWidthCloseParen, "]", "}", kCloseLenticular});
  if (end >= line.size() || !IsText(line.substr(end, CharacterLength(line, end)))) return std::nullopt;
  return Marker{.begin = k, .end = end};
}

// A place in rows of options: a marker found on its line, one added (a
// candidate until it fits), or text at a line's start before any marker,
// which is a place without a marker of its own (LetterMarkers gives it one).
struct RowPlace {
  size_t line = 0;
  Marker marker;
  bool added = false;
  bool lineStart = false;
};

// The markers found on lines from first on, in reading order, with the
// candidates for the markers OCR read without their spacing or punctuation
// between them (AddRowMarkers).
std::vector<RowPlace> RowPlaces(const std::vector<std::string>& lines, size_t first,
                                const std::vector<std::vector<Marker>>& markers) {
  // Letters without punctuation, which a question's text may hold ("A股
  // B股"), count only beside a letter read with its punctuation.
  bool bareLetters = false;
  for (size_t i = first; i < lines.size(); ++i) {
    for (const Marker& m : markers[i]) bareLetters = bareLetters || (m.letter && m.Shaped());
  }
  std::vector<RowPlace> row;
  for (size_t i = first; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::vector<Marker>& found = markers[i];
    const size_t start = SkipSpaces(line, 0);
    const size_t lineFirst = row.size();
    for (size_t m = 0; m <= found.size(); ++m) {
      // The text between a marker and the next one, or the line's ends.
      size_t k = m == 0 ? 0 : found[m - 1].end;
      const size_t to = m < found.size() ? found[m].begin : line.size();
      size_t units = 0;        // characters of text since the last marker
      size_t separated = k;    // where the separators before k start
      bool afterSeparator = false, spacing = false, afterAscii = false, afterIdeograph = false;
      while (k < to) {
        const size_t n = CharacterLength(line, k);
        const bool text = IsText(line.substr(k, n));
        std::optional<Marker> marker;
        // A letter without punctuation starts a line or follows an
        // option's text and spacing, after one stray character or not
        // ("0D文同", "8B.邵夷", "人A李 。 B.杜赴").
        const bool mayStart = k == start || (units && afterSeparator);
        if (bareLetters && mayStart) marker = BareMarkerAt(line, k);
        if (!marker && mayStart) {
          if (k != start) marker = StrayBeforeMarkerAt(line, k);
          if (!marker && bareLetters && text && (marker = BareMarkerAt(line, k + n))) marker->begin = k;
        }
        // A marker straight after the text, or after a stray digit or
        // Latin letter there ("自己论坛5C. 一通受教育"); an ideograph there is
        // the text's own ("从甲乙B:丙丁").
        if (!marker && units && !afterAscii) {
          marker = MarkerAt(line, k);
          if (!marker && afterIdeograph && n == 1) marker = StrayBeforeMarkerAt(line, k);
          if (marker && !marker->letter) marker.reset();
        }
        // A misread letter straight after the text ("赵杞5. 陆游", "李弥逊也，
        // 书事"), not with 。, which OCR makes of the spacing after text now
        // and then, nor before a letter ("郑思肖，B 吴惟信").
        if (!marker && units && afterIdeograph) {
          marker = UnreadMarkerAt(line, k);
          char letter = 0;
          if (marker && (OneOf(line, SkipSpaces(line, k + n), {kIdeographicFullStop}) ||
                         LetterAt(line, SkipSpaces(line, marker->end), letter))) {
            marker.reset();
          }
        }
        if (!marker && units && afterSeparator) marker = OpenedMarkerAt(line, k);
        // The line's text before its first marker ("{O]楼钥 (D访回").
        if (!marker && m == 0 && text && row.size() == lineFirst) {
          row.push_back({.line = i, .marker = {}, .added = true, .lineStart = true});
        }
        // A marker lost whole, the spacing before the option's text left;
        // not after one character, what OCR made of a marker ("人 虽末").
        if (!marker && units >= kLeastOptionText && spacing && text) marker = Marker{.begin = k, .end = k};
        if (marker && marker->end < to && HoldsText(line.substr(marker->end, to - marker->end))) {
          marker->separated = afterSeparator ? separated : k;
          row.push_back({.line = i, .marker = *marker, .added = true});
          k = separated = marker->end;
          units = 0;
          afterSeparator = spacing = afterAscii = afterIdeograph = false;
          continue;
        }
        const std::string_view c = line.substr(k, n);
        const bool separator = SeparatesMarkers(c);
        if (separator && !afterSeparator) separated = k;
        spacing = separator && (spacing || c == " " || c == "\t" || c == kIdeographicSpace);
        afterSeparator = separator;
        afterAscii = n == 1 && std::isalnum(static_cast<unsigned char>(c[0])) != 0;
        afterIdeograph = n == 2 && text;
        units += TextUnits(c);
        k += n;
      }
      if (m < found.size()) row.push_back({.line = i, .marker = found[m]});
    }
    // Text at the line's start is a place when it is more than what OCR
    // made of a marker ("人ID) 三只无效林").
    if (row.size() > lineFirst && row[lineFirst].lineStart) {
      const auto marker = std::find_if(row.begin() + static_cast<long>(lineFirst) + 1, row.end(),
                                       [](const RowPlace& p) { return !p.added || p.marker.letter; });
      if (marker != row.end() && ComparableUnits(line.substr(start, marker->marker.begin - start)).size() < kLeastOptionText) {
        row.erase(row.begin() + static_cast<long>(lineFirst));
      }
    }
  }
  return row;
}

// Adds the markers of rows of options that OCR read without the spacing or
// the punctuation the others have, on the lines from first on: a marker
// straight after the text before it ("从浦广B:邹浩 C:夏羡"), a letter
// without punctuation ("A九十 B:授课 。 C汇总 。” D:四名"), a misread letter
// straight after the text ("B. 赵杞5. 陆游 D. 部比"), a parenthesis with a
// misread letter ("从李白 (日戎号“(O吴泳 (D)衣袖"), or nothing but the
// spacing between two options' texts ("B:枫林 ”那么 。 D:指着"). Each counts
// only where it fits the markers around it in reading order over the
// lines: a letter next to a marker of the letter before or after it, as
// many places apart, or as many places from the first option's as its
// letter says; a marker without a letter right between two letters on its
// line that leave it one, or, before the first letter read, where the
// places from the first option's leave it one ("人杨万里了、许及之" over
// "C、梅尧臣 D、胡仲号").
void AddRowMarkers(const std::vector<std::string>& lines, size_t first, std::vector<std::vector<Marker>>& markers) {
  const std::vector<RowPlace> row = RowPlaces(lines, first, markers);
  if (row.empty()) return;
  const auto unletteredFits = [&](const std::vector<const RowPlace*>& places, size_t k) {
    if (k == 0 || k + 1 >= places.size() || places[k - 1]->line != places[k]->line) return false;
    const char before = places[k - 1]->marker.letter, after = places[k + 1]->marker.letter;
    if (before) return places[k + 1]->line == places[k]->line && after && after - before == 2;
    if (places[0] != &row[0]) return false;
    for (size_t j = 0; j < k; ++j) {
      if (places[j]->marker.letter) return false;
    }
    for (size_t j = k + 1; j < places.size(); ++j) {
      if (places[j]->marker.letter) return places[j]->marker.letter == static_cast<char>('A' + j);
    }
    return false;
  };
  const auto isCandidate = [](const RowPlace& p) { return p.added && !p.lineStart; };
  // The places a lettered candidate counts: the markers found, the lines'
  // starts, and the candidates without a letter that fit.
  std::vector<const RowPlace*> all, counted;
  for (const RowPlace& p : row) all.push_back(&p);
  for (size_t k = 0; k < all.size(); ++k) {
    if (!isCandidate(*all[k]) || all[k]->marker.letter || unletteredFits(all, k)) counted.push_back(all[k]);
  }
  std::vector<const RowPlace*> kept;
  for (size_t k = 0; k < counted.size(); ++k) {
    const RowPlace& p = *counted[k];
    const char letter = p.marker.letter;
    if (!isCandidate(p) || !letter) {
      if (!isCandidate(p)) kept.push_back(&p);
      continue;
    }
    char before = 0, after = 0;
    long beforeApart = 0, afterApart = 0;
    for (size_t j = k; j-- > 0 && !before;) ++beforeApart, before = counted[j]->marker.letter;
    for (size_t j = k + 1; j < counted.size() && !after; ++j) ++afterApart, after = counted[j]->marker.letter;
    if ((before && before >= letter) || (after && after <= letter)) continue;
    const bool fromFirst = !before && counted[0] == &row[0] && letter == static_cast<char>('A' + k);
    if ((before && before + beforeApart == letter) || (after && after - afterApart == letter) || fromFirst) {
      kept.push_back(&p);
    }
  }
  // The candidates without a letter once more, beside the letters kept.
  for (const RowPlace* p : all) {
    if (isCandidate(*p) && !p->marker.letter) kept.insert(std::upper_bound(kept.begin(), kept.end(), p), p);
  }
  for (size_t i = first; i < lines.size(); ++i) markers[i].clear();
  for (size_t k = 0; k < kept.size(); ++k) {
    const RowPlace& p = *kept[k];
    if (p.lineStart || (isCandidate(p) && !p.marker.letter && !unletteredFits(kept, k))) continue;
    markers[p.line].push_back(p.marker);
  }
}

// What a line holds before its first marker.
std::string_view BeforeMarkers(std::string_view line, const std::vector<Marker>& found) {
  return line.substr(0, found.empty() ? line.size() : found[0].begin);
}

// Where the text after one character standing apart at the start of a line
// begins ("人 释可湘": a marker misread as a character), or 0.
size_t LoneCharacterEnd(std::string_view line) {
  const size_t k = SkipSpaces(line, 0);
  if (k >= line.size()) return 0;
  const size_t n = CharacterLength(line, k);
  size_t at = k + n;
  const size_t spaces = at;
  while (at < line.size() && (line[at] == ' ' || line.substr(at, kIdeographicSpace.size()) == kIdeographicSpace)) {
    at += line[at] == ' ' ? 1 : kIdeographicSpace.size();
  }
  if (at == spaces || Trimmed(line.substr(at)).empty()) return 0;
  return at;
}

// The markers of the lines in reading order, each by its line and its index
// there: the places an unread marker's letter is inferred from.
class MarkerPlaces {
 public:
  explicit MarkerPlaces(std::vector<std::vector<Marker>>& markers) : markers_(markers) {
    for (size_t i = 0; i < markers.size(); ++i) {
      for (size_t m = 0; m < markers[i].size(); ++m) places_.push_back({i, m});
    }
  }
  size_t size() const { return places_.size(); }
  Marker& operator[](size_t k) const { return markers_[places_[k].line][places_[k].index]; }
  size_t Line(size_t k) const { return places_[k].line; }
  // Whether the marker is alone at the start of its line.
  bool AloneOnItsLine(size_t k) const { return places_[k].index == 0 && markers_[places_[k].line].size() == 1; }

 private:
  struct Place {
    size_t line, index;
  };
  std::vector<std::vector<Marker>>& markers_;
  std::vector<Place> places_;
};

// Four markers with the letters read in their places: the others are the
// letters left, unless one would stand at the start of the question. Four
// with punctuation of their own are options so too, and text at the start
// of a line, such as the question's second, is none then. Returns whether
// it lettered them.
bool LetterFourInPlace(MarkerPlaces& places) {
  std::vector<size_t> all(places.size()), punctuated;
  for (size_t k = 0; k < places.size(); ++k) all[k] = k;
  std::copy_if(all.begin(), all.end(), std::back_inserter(punctuated), [&](size_t k) { return places[k].Shaped(); });
  for (const std::vector<size_t>* four : {&all, &punctuated}) {
    if (four->size() != kOptions) continue;
    bool inPlace = true;
    for (size_t p = 0; p < kOptions && inPlace; ++p) {
      const Marker& m = places[(*four)[p]];
      const char place = static_cast<char>('A' + p);
      inPlace = m.letter ? m.letter == place : places.Line((*four)[p]) > 0;
    }
    if (inPlace) {
      for (size_t p = 0; p < kOptions; ++p) places[(*four)[p]].letter = static_cast<char>('A' + p);
      return true;
    }
  }
  return false;
}

// The letter the markers read around the unread one at k leave for it: C
// between B and D, with no other unread marker between; A before B, D
// after C, on their line or the one next to it. 0 when they leave none.
char LetterBetweenNeighbours(const MarkerPlaces& places, size_t k) {
  // The letters read before and after it, and whether another unread
  // marker stands between.
  long previous = -1, next = -1;
  bool unreadBefore = false, unreadAfter = false;
  for (long j = static_cast<long>(k) - 1; j >= 0 && previous < 0; --j) {
    if (places[static_cast<size_t>(j)].letter) previous = j; else unreadBefore = true;
  }
  for (size_t j = k + 1; j < places.size() && next < 0; ++j) {
    if (places[j].letter) next = static_cast<long>(j); else unreadAfter = true;
  }
  const Marker* before = previous >= 0 ? &places[static_cast<size_t>(previous)] : nullptr;
  const Marker* after = next >= 0 ? &places[static_cast<size_t>(next)] : nullptr;
  const size_t line = places.Line(k);
  if (before && after && after->letter - before->letter == 2 && !unreadBefore && !unreadAfter) {
    return static_cast<char>(before->letter + 1);
  }
  if (!before && after && after->letter == 'B' && !unreadAfter && line > 0 &&
      places.Line(static_cast<size_t>(next)) <= line + 1) {
    return 'A';
  }
  if (before && !after && before->letter == 'C' && !unreadBefore &&
      line <= places.Line(static_cast<size_t>(previous)) + 1) {
    return 'D';
  }
  return 0;
}

// Options one a line: a marker alone at the start of its line, in a run of
// such lines, has the letter its distance from a letter read in the run
// gives ("人 释可湘" and "也，释道玉" over "C. 地龙高" and "D. 释惟清" are
// A and B). 0 when the letters read before and after disagree, or on the
// question's line.
char LetterOfItsLine(const MarkerPlaces& places, size_t k) {
  if (places.Line(k) == 0 || !places.AloneOnItsLine(k)) return 0;
  char found = 0;
  for (const long step : {-1L, 1L}) {
    for (long j = static_cast<long>(k) + step; j >= 0 && j < static_cast<long>(places.size()); j += step) {
      const size_t p = static_cast<size_t>(j);
      const long apart = j - static_cast<long>(k);
      if (!places.AloneOnItsLine(p) || static_cast<long>(places.Line(p)) - static_cast<long>(places.Line(k)) != apart) {
        break;
      }
      if (const char read = places[p].letter) {
        const long letter = read - apart;
        if (letter < 'A' || letter > 'D' || (found && found != letter)) return 0;
        found = static_cast<char>(letter);
        break;
      }
    }
  }
  return found;
}

// Gives an unread marker the letter its place leaves for it: with four
// markers, the place's own letter when the letters read are in theirs
// (LetterFourInPlace); else the letter the markers around it leave out
// (LetterBetweenNeighbours), or, with options one a line, the letter its
// line's place gives (LetterOfItsLine). Drops the unread markers that no
// letter is left for. Options are lettered in order; an A is never read on
// the first line, which is the question's. Text at the start of a line
// before any marker counts as an unread marker there.
void InferUnreadLetters(std::vector<std::vector<Marker>>& markers) {
  MarkerPlaces places(markers);
  if (!LetterFourInPlace(places)) {
    // Each letter from the letters read, not from those inferred.
    std::vector<char> inferred(places.size(), 0);
    for (size_t k = 0; k < places.size(); ++k) {
      if (places[k].letter) continue;
      inferred[k] = LetterBetweenNeighbours(places, k);
      if (!inferred[k]) inferred[k] = LetterOfItsLine(places, k);
    }
    for (size_t k = 0; k < places.size(); ++k) {
      if (inferred[k]) places[k].letter = inferred[k];
    }
  }
  for (std::vector<Marker>& line : markers) {
    std::erase_if(line, [](const Marker& m) { return m.letter == 0; });
  }
}

// A letter A-D at the start of a line with no punctuation after it, before
// an ideograph ("B张械"), spaces between or not.
std::optional<Marker> BareLetterAt(std::string_view line) {
  Marker marker{.begin = SkipSpaces(line, 0)};
  const size_t letter = LetterAt(line, marker.begin, marker.letter);
  if (!letter) return std::nullopt;
  const size_t at = SkipSpaces(line, marker.begin + letter);
  if (at + 1 >= line.size() || !IsLeadByte(line[at]) || ComparableUnits(line.substr(at, 2)).empty()) return std::nullopt;
  marker.end = at;
  marker.recognised = line.substr(marker.begin, letter);
  return marker;
}

// Options one a line whose letters OCR read without their punctuation
// ("B张械" over "C何基" over "D张素"): a bare letter at the start of a line
// counts when a line one or two before ends with the letter as many before
// it, or a line one or two after starts with the letter as many after it,
// bare or not ("A:奥斯卡 B:市场价" over "C潮时候"; "B受罪" two lines over
// "D窗取"). A question that starts with "A股" has no such neighbour. The
// first line is the question's, and so are the first questionLines. Returns
// the letters added.
size_t AddBareLetters(const std::vector<std::string>& lines, size_t questionLines,
                      std::vector<std::vector<Marker>>& markers) {
  std::vector<std::optional<Marker>> bare(lines.size());
  for (size_t i = std::max<size_t>(1, questionLines); i < lines.size(); ++i) {
    if (markers[i].empty() || !Trimmed(BeforeMarkers(lines[i], markers[i])).empty()) bare[i] = BareLetterAt(lines[i]);
  }
  const auto letterAtStart = [&](size_t i) -> char {
    if (bare[i]) return bare[i]->letter;
    if (markers[i].empty() || !Trimmed(BeforeMarkers(lines[i], markers[i])).empty()) return 0;
    return markers[i][0].letter;
  };
  const auto lastLetter = [&](size_t i) -> char {
    for (auto m = markers[i].rbegin(); m != markers[i].rend(); ++m) {
      if (m->letter) return m->letter;
    }
    return bare[i] ? bare[i]->letter : 0;
  };
  std::vector<size_t> kept;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (!bare[i]) continue;
    const char letter = bare[i]->letter;
    bool placed = false;
    for (size_t d = 1; d <= kBareLetterReach && !placed; ++d) {
      const bool before = i > d && lastLetter(i - d) && lastLetter(i - d) + static_cast<char>(d) == letter;
      const bool after = i + d < lines.size() && letterAtStart(i + d) == letter + static_cast<char>(d);
      placed = before || after;
    }
    if (placed) kept.push_back(i);
  }
  for (const size_t i : kept) markers[i].insert(markers[i].begin(), *bare[i]);
  return kept.size();
}

size_t Lettered(const std::vector<Marker>& found) {
  return static_cast<size_t>(std::count_if(found.begin(), found.end(), [](const Marker& m) { return m.letter != 0; }));
}

// The lines that are surely the question's: up to the first that ends with
// a question mark before any letter was read. OCR makes text of markers it
// cannot read ("入平凡我们", "信，峙敦礼"), and "…的作者是谁?" says that
// such a line is no longer the question. 0 when no line says so.
size_t QuestionLines(const std::vector<std::string>& lines, const std::vector<std::vector<Marker>>& markers) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (Lettered(markers[i]) > 0) return 0;
    const std::string_view line = Trimmed(lines[i]);
    if (line.ends_with('?') || line.ends_with(kFullWidthQuestionMark)) return i + 1;
  }
  return 0;
}

// Four options one a line under the question, as most panels show them:
// the last four lines, after the lines that are surely the question's or
// with a letter read in its place among them, and no letter read out of
// place. Each line's start, marker or text, gets the letter of its place;
// other markers are text then. Returns whether they were placed.
bool PlaceOptionsOneALine(const std::vector<std::string>& lines, size_t questionLines,
                          std::vector<std::vector<Marker>>& markers) {
  if (lines.size() < kOptions + 1) return false;
  const size_t first = lines.size() - kOptions;
  if (first < questionLines) return false;
  for (size_t i = 0; i < first; ++i) {
    if (Lettered(markers[i]) > 0) return false;
  }
  std::vector<Marker> starts;
  size_t inPlace = 0;
  for (size_t i = first; i < lines.size(); ++i) {
    const char place = static_cast<char>('A' + (i - first));
    const std::vector<Marker>& found = markers[i];
    const bool markerFirst = !found.empty() && ComparableUnits(BeforeMarkers(lines[i], found)).empty();
    if (ComparableUnits(lines[i].substr(markerFirst ? found[0].end : 0)).empty()) return false;
    const size_t letters = Lettered(found);
    if (letters > 1 || (letters == 1 && !(markerFirst && found[0].letter == place))) return false;
    inPlace += letters;
    Marker start = markerFirst ? found[0] : Marker{.end = LoneCharacterEnd(lines[i])};
    start.letter = place;
    starts.push_back(start);
  }
  if (questionLines != first && inPlace == 0) return false;
  for (size_t i = 0; i < lines.size(); ++i) {
    markers[i].clear();
    if (i >= first) markers[i].push_back(starts[i - first]);
  }
  return true;
}

// Letters the markers read and their places give: at least two read, or
// one read with two more markers of their own punctuation. Returns whether
// the lines hold options so.
bool LetterMarkers(const std::vector<std::string>& lines, size_t questionLines, size_t read,
                   std::vector<std::vector<Marker>>& markers) {
  // One letter read is a panel of options still when two more markers
  // stand with punctuation of their own, their letters misread ("全、温庭简",
  // "卫、汪元基", "C、李算伯", "卫、陈师道"), and their places give them
  // letters.
  size_t shaped = 0;
  for (const std::vector<Marker>& found : markers) {
    shaped += static_cast<size_t>(std::count_if(found.begin(), found.end(), [](const Marker& m) { return m.Shaped(); }));
  }
  const bool fewRead = read == 1 && shaped >= kShapedWithOneRead;
  // Under a question that ended with its question mark, one letter read is
  // a panel still when it stands in its own place of four ("内陈容 。 昌)兽丰"
  // over "O王炎 。 D)孙岩"); without it, the question's second line may be
  // taken for an option.
  const bool oneOfFour = read == 1 && questionLines > 0;
  if (read < kLettersRead && !fewRead && !oneOfFour) return false;
  // Text at the start of a line without a marker there may be an option
  // whose marker OCR lost, or read as one character apart ("人 释可湘"); the
  // first line is the question's.
  for (size_t i = std::max<size_t>(1, questionLines); i < lines.size(); ++i) {
    // Punctuation alone before a marker ("(: 众生…", the letter lost) is none.
    const std::string_view before = BeforeMarkers(lines[i], markers[i]);
    if (!ComparableUnits(before).empty()) markers[i].insert(markers[i].begin(), Marker{.end = LoneCharacterEnd(before)});
  }
  InferUnreadLetters(markers);
  if (read >= kLettersRead) return true;
  size_t letters = 0;
  for (const std::vector<Marker>& found : markers) letters += Lettered(found);
  return (fewRead && letters >= kShapedWithOneRead) || (oneOfFour && letters == kOptions);
}

}  // namespace

FramedQuestion ReadFramedQuestion(const std::vector<std::string>& all) {
  std::vector<std::string> lines;
  for (size_t i = 0, bytes = 0; i < all.size() && i < kFramedLineLimit && bytes < kFramedTextLimit; ++i) {
    lines.emplace_back(CutOnCharacter(all[i], kFramedTextLimit - bytes));
    bytes += lines.back().size();
  }
  std::vector<std::vector<Marker>> markers;
  for (const std::string& line : lines) {
    markers.push_back(MarkersIn(line));
    // A row of options read without its spacing yields more markers read
    // tightly.
    if (std::vector<Marker> tight = TightMarkersIn(line); Lettered(tight) > Lettered(markers.back())) {
      markers.back() = std::move(tight);
    }
  }
  // The question's number ("5.", "8、") has a misread marker's shape, but
  // the first line starts with the question, so no place is left there.
  if (!markers.empty() && !markers[0].empty() && !markers[0][0].letter &&
      markers[0][0].begin == SkipSpaces(lines[0], 0)) {
    markers[0].erase(markers[0].begin());
  }
  const size_t questionLines = QuestionLines(lines, markers);
  for (size_t i = 0; i < questionLines; ++i) markers[i].clear();
  // Rows of options read with a marker's spacing or punctuation lost, under
  // the question's first line or the lines that surely are the question's.
  AddRowMarkers(lines, std::max<size_t>(1, questionLines), markers);
  size_t read = 0;
  for (const std::vector<Marker>& found : markers) read += Lettered(found);
  read += AddBareLetters(lines, questionLines, markers);
  FramedQuestion framed;
  // The search box gets the first two lines as recognised; options read
  // stay to mark one.
  const auto asRecognised = [&] {
    framed.searchText.clear();
    for (size_t i = 0; i < lines.size() && i < kSearchedLines; ++i) framed.searchText += lines[i];
    return framed;
  };
  if (!PlaceOptionsOneALine(lines, questionLines, markers) && !LetterMarkers(lines, questionLines, read, markers)) {
    return asRecognised();
  }
  size_t questionPieces = 0;
  const auto addToQuestion = [&](std::string_view piece) {
    piece = Trimmed(piece);
    if (piece.empty() || questionPieces == kSearchedLines) return;
    framed.searchText += piece;
    ++questionPieces;
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::vector<Marker>& found = markers[i];
    // Under a question that ended with its question mark, a line before the
    // options is none of the question.
    if (framed.options.empty() && (questionLines == 0 || i < questionLines)) {
      addToQuestion(line.substr(0, found.empty() ? line.size() : found[0].begin));
    }
    // A line without a marker after the first option belongs to no option.
    for (size_t m = 0; m < found.size(); ++m) {
      // The spacing before the next marker, stray quotes included, is no part of the text.
      const size_t end = m + 1 < found.size() ? std::max(found[m + 1].separated, found[m].end) : line.size();
      // An inferred letter is shown as a letter.
      const std::string marker = found[m].recognised.empty() ? std::string(1, found[m].letter)
                                                               : std::string(found[m].recognised);
      framed.options.push_back({.letter = found[m].letter,
                                .marker = marker,
                                .text = std::string(Trimmed(line.substr(found[m].end, end - found[m].end)))});
    }
  }
  // A frame that holds the options alone leaves no question to search:
  // then the lines are searched as recognised, as a bank may hold its
  // options, and the options still mark the one to click.
  if (ComparableUnits(framed.searchText).empty()) return asRecognised();
  return framed;
}

FramedQuestion ReadFramedQuestion(std::string_view text) {
  std::vector<std::string> lines;
  ForEachPiece(CutOnCharacter(text, kFramedTextLimit), "\n", [&](std::string_view line) { lines.emplace_back(line); });
  return ReadFramedQuestion(lines);
}

}  // namespace yz
