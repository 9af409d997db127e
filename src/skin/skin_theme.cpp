/*
 * Turns a theme text into a Theme and blends colours. ParseTheme reads the text line by line: it
 * checks the header first, then matches each key against a table of member pointers. It writes
 * each colour into the matching member and rejects a duplicate or missing key. Blend mixes two
 * colours by an opacity.
 */
#include "skin/skin_theme.h"

#include <algorithm>
#include <array>

namespace yz::skin {
namespace {

// The member pointer lets the parser assign any colour through the table, with no case for each
// key.
struct Key {
  std::string_view name;
  Color Theme::*color;
};

constexpr std::array<Key, 16> kKeys = {{
    {"window.back", &Theme::windowBack},
    {"window.text", &Theme::windowText},
    {"edit.back", &Theme::editBack},
    {"edit.text", &Theme::editText},
    {"edit.frame", &Theme::editFrame},
    {"edit.focus", &Theme::editFocus},
    {"button.face", &Theme::buttonFace},
    {"button.hot", &Theme::buttonHot},
    {"button.pressed", &Theme::buttonPressed},
    {"button.frame", &Theme::buttonFrame},
    {"button.text", &Theme::buttonText},
    {"check.back", &Theme::checkBack},
    {"check.frame", &Theme::checkFrame},
    {"check.mark", &Theme::checkMark},
    {"text.disabled", &Theme::disabledText},
    {"progress.bar", &Theme::progressBar},
}};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Example: "1A2b3C" gives 26, 43, 60; the digits are case-insensitive. Any length but 6 is
// rejected.
std::optional<Color> ParseColor(std::string_view hex) {
  if (hex.size() != 6) return std::nullopt;
  std::uint8_t parts[3];
  for (int i = 0; i < 3; ++i) {
    const int high = HexDigit(hex[2 * i]), low = HexDigit(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    parts[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return Color{parts[0], parts[1], parts[2]};
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<Theme> ParseTheme(std::string_view text) {
  Theme theme;
  // seen[i] records whether kKeys[i] has been read; the final check needs all of them true.
  std::array<bool, kKeys.size()> seen{};
  // Empty text never enters the loop, so every seen stays false and the theme is rejected.
  bool first = true;
  // No substr: the skin library is built without exceptions, and substr's
  // range check would pull in the runtime's whole error reporting.
  while (!text.empty()) {
    // With no LF left, find gives npos and min turns it into the rest of the text. The min in
    // remove_prefix keeps the last line from stepping past the end.
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line(text.data(), end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      // The header is compared before blanks are trimmed, so a header with leading or trailing
      // blanks fails.
      if (line != kThemeHeader) return std::nullopt;
      first = false;
      continue;
    }
    line = TrimBlanks(line);
    if (line.empty() || line.front() == '#') continue;
    // The first space or tab ends the key. If neither is present, the result is npos and the line
    // is rejected.
    const size_t blank = std::min(line.find(' '), line.find('\t'));
    if (blank == std::string_view::npos) return std::nullopt;
    const std::string_view name(line.data(), blank);
    line.remove_prefix(blank);
    const auto color = ParseColor(TrimBlanks(line));
    const auto key = std::find_if(kKeys.begin(), kKeys.end(), [&](const Key& k) { return k.name == name; });
    if (!color || key == kKeys.end()) return std::nullopt;
    const size_t index = static_cast<size_t>(key - kKeys.begin());
    if (seen[index]) return std::nullopt;
    seen[index] = true;
    theme.*(key->color) = *color;
  }
  if (std::find(seen.begin(), seen.end(), false) != seen.end()) return std::nullopt;
  return theme;
}

Color Blend(Color over, Color under, int alpha) {
  alpha = std::clamp(alpha, 0, 255);
  auto mix = [alpha](std::uint8_t o, std::uint8_t u) {
    // Adding 127 rounds to the nearest value. Example: over 255, under 0, alpha 128 gives 32767 /
    // 255 = 128. Alpha 255 returns over unchanged.
    return static_cast<std::uint8_t>((o * alpha + u * (255 - alpha) + 127) / 255);
  };
  return {mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b)};
}

}  // namespace yz::skin
