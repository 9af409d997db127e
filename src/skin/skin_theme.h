// The theme of yzskin.dll, the tool's window skin library: the colours it
// draws windows, controls, button faces and edit frames with.
//
// A theme is a text: the first line "yzskin 1", then one line per colour, a
// key, blanks and six hexadecimal digits RRGGBB. Lines end with LF or CR LF;
// blank lines and lines starting with "#" are comments. Every key appears
// exactly once; an unknown key, a repeated or missing one, or a malformed
// colour makes the whole theme invalid.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace yz::skin {

struct Color {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

struct Theme {
  Color windowBack, windowText;
  Color editBack, editText, editFrame, editFocus;
  Color buttonFace, buttonHot, buttonPressed, buttonFrame, buttonText;
  Color checkBack, checkFrame, checkMark;
  Color disabledText, progressBar;
  friend bool operator==(const Theme&, const Theme&) = default;
};

inline constexpr std::string_view kThemeHeader = "yzskin 1";

std::optional<Theme> ParseTheme(std::string_view text);

// a/255 of over laid on under: what a face with that opacity shows.
Color Blend(Color over, Color under, int alpha);

}  // namespace yz::skin
