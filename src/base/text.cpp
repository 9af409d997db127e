/*
 * Works on GBK texts byte by byte. The search, cut, trim and case helpers step over a lead byte
 * (0x80 and up) together with its trail, so a character is never split. Mid, Left, CharCode and
 * Find count from 1 and give empty, 0 or -1 when out of range. FindOnCharacter, CutOnCharacter and
 * the trims take 0-based byte offsets. Case folding and half-width conversion change only single
 * bytes that stand alone, never a trail byte.
 */
#include "base/text.h"

#include <cstring>

namespace yz {
namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether sought matches text at byte index i, folding ASCII letters that are
// not part of a double-byte character of sought.
bool MatchesFolded(std::string_view text, size_t i, std::string_view sought) {
  for (size_t k = 0; k < sought.size(); ++k) {
    char a = text[i + k], b = sought[k];
    // A double-byte character of sought must match byte for byte, and its trail is not folded. The
    // caller ensures that i + sought.size() does not pass the end of text.
    if (IsLeadByte(b) && k + 1 < sought.size()) {
      if (a != b || text[i + k + 1] != sought[k + 1]) return false;
      ++k;
      continue;
    }
    if (AsciiUpper(a) != AsciiUpper(b)) return false;
  }
  return true;
}

}  // namespace

int CharCode(std::string_view text, long n) {
  if (n < 1 || static_cast<size_t>(n) > text.size()) return 0;
  // The byte is read as signed, so a lead byte 0xB0 gives -80.
  return static_cast<signed char>(text[n - 1]);
}

std::string Mid(std::string_view text, long pos, long n) {
  if (pos < 1 || n <= 0 || static_cast<size_t>(pos) > text.size()) return {};
  // substr clamps n to the end, so Mid("abc", 2, 10) is "bc".
  return std::string(text.substr(pos - 1, static_cast<size_t>(n)));
}

std::string Left(std::string_view text, long n) {
  if (n <= 0) return {};
  return std::string(text.substr(0, static_cast<size_t>(n)));
}

size_t FindOnCharacter(std::string_view text, std::string_view sought, size_t from, bool ignoreCase) {
  constexpr size_t kNone = std::string_view::npos;
  if (from >= text.size()) return kNone;
  if (sought.empty()) return from;
  if (sought.size() > text.size()) return kNone;
  const size_t last = text.size() - sought.size();
  // Steps one whole character at a time, so a match never starts on a trail byte; from must itself
  // be on a character start.
  for (size_t i = from; i <= last; i += IsLeadByte(text[i]) ? 2 : 1) {
    const bool match = ignoreCase
                           ? MatchesFolded(text, i, sought)
                           : std::memcmp(text.data() + i, sought.data(), sought.size()) == 0;
    if (match) return i;
  }
  return kNone;
}

long Find(std::string_view text, std::string_view sought, long start, bool ignoreCase) {
  const size_t from = start < 1 ? 0 : static_cast<size_t>(start - 1);
  if (from >= text.size()) return -1;
  if (sought.empty()) return 1;
  const size_t at = FindOnCharacter(text, sought, from, ignoreCase);
  return at == std::string_view::npos ? -1 : static_cast<long>(at + 1);
}

std::vector<std::string> Split(std::string_view text, std::string_view delimiter) {
  std::vector<std::string> pieces;
  ForEachPiece(text, delimiter, [&](std::string_view piece) { pieces.emplace_back(piece); });
  return pieces;
}

std::string_view CutOnCharacter(std::string_view text, size_t limit) {
  size_t cut = 0;
  while (cut < text.size()) {
    // For "A" followed by a two-byte character with limit 2, next would be 3, so the cut keeps 1
    // byte.
    const size_t next = cut + (IsLeadByte(text[cut]) ? 2 : 1);
    if (next > limit) break;
    cut = next;
  }
  return text.substr(0, cut);
}

std::string TextFromBytes(std::string_view bytes) {
  // find gives npos when there is no NUL, and substr takes that as the whole text.
  return std::string(bytes.substr(0, bytes.find('\0')));
}

std::string_view TrimStart(std::string_view text, std::string_view asciiBlanks, bool ideographicSpace) {
  for (;;) {
    if (!text.empty() && asciiBlanks.find(text.front()) != std::string_view::npos) {
      text.remove_prefix(1);
    } else if (ideographicSpace && text.starts_with(kIdeographicSpace)) {
      text.remove_prefix(2);
    } else {
      return text;
    }
  }
}

std::string_view Trim(std::string_view text, std::string_view asciiBlanks, bool ideographicSpace) {
  text = TrimStart(text, asciiBlanks, ideographicSpace);
  for (;;) {
    // A trail byte is never below 0x40, so an ASCII blank at the end is a
    // character of its own.
    if (!text.empty() && asciiBlanks.find(text.back()) != std::string_view::npos) {
      text.remove_suffix(1);
    } else if (ideographicSpace && text.ends_with(kIdeographicSpace) &&
               CutOnCharacter(text, text.size() - 2).size() == text.size() - 2) {
      text.remove_suffix(2);
    } else {
      break;
    }
  }
  return text;
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    // Skips the trail byte, which can have an ASCII letter's value.
    if (IsLeadByte(out[i])) {
      ++i;
    } else {
      out[i] = AsciiUpper(out[i]);
    }
  }
  return out;
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithIgnoringAsciiCase(a, b);
}

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && MatchesFolded(text, 0, prefix);
}

std::string HalfWidth(std::string_view text) {
  std::string out;
  AppendHalfWidth(out, text);
  return out;
}

void AppendHalfWidth(std::string& out, std::string_view text) {
  // The half-width form is never longer: written in place, then trimmed.
  const size_t at = out.size();
  // Resized once, then written through a raw pointer that stays valid because nothing reallocates
  // until the final resize.
  out.resize(at + text.size());
  char* o = out.data() + at;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // A lone lead byte at the very end is copied as it is.
    if (lead < 0x80 || i + 1 == text.size()) {
      *o++ = text[i];
      continue;
    }
    const auto trail = static_cast<unsigned char>(text[i + 1]);
    ++i;
    // Row A3 maps to ASCII by subtracting 0x80: A3 C1 gives 0x41, which is 'A'.
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
      *o++ = static_cast<char>(trail - 0x80);
    } else if (lead == 0xA1 && trail == 0xA1) {
      *o++ = ' ';
    } else if (lead == 0xA1 && trail == 0xAB) {
      *o++ = '~';
    } else if (lead == 0xA1 && (trail == 0xEE || trail == 0xEF)) {
      *o++ = '*';
    } else {
      *o++ = static_cast<char>(lead);
      *o++ = static_cast<char>(trail);
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
}

}  // namespace yz
