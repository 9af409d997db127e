#include "skin/skin_theme.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace yz::skin {
namespace {

const char* const kKeys[] = {"window.back", "window.text", "edit.back",     "edit.text",     "edit.frame",   "edit.focus",
                             "button.face", "button.hot",  "button.pressed", "button.frame", "button.text", "check.back",
                             "check.frame", "check.mark",  "text.disabled", "progress.bar"};

// A theme in which the i-th key has the colour 0x0000ii.
std::string ThemeText(const std::string& lineEnd = "\n") {
  std::string text = "yzskin 1" + lineEnd;
  char line[64];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(line, sizeof line, "%s %06X", kKeys[i], i);
    text += line + lineEnd;
  }
  return text;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

TEST(SkinThemeTest, ReadsEveryKey) {
  const auto theme = ParseTheme(ThemeText());
  ASSERT_TRUE(theme);
  EXPECT_EQ(theme->windowBack, (Color{0, 0, 0}));
  EXPECT_EQ(theme->editFocus, (Color{0, 0, 5}));
  EXPECT_EQ(theme->progressBar, (Color{0, 0, 15}));
  const auto colored = ParseTheme(Replace(ThemeText(), "button.face 000006", "button.face\t a0B1c2  "));
  ASSERT_TRUE(colored);
  EXPECT_EQ(colored->buttonFace, (Color{0xA0, 0xB1, 0xC2}));
}

TEST(SkinThemeTest, TheShippedThemeIsValid) {
  std::ifstream in(std::string(YZ_SOURCE_DIR) + "/src/skin/calm.yzskin", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto theme = ParseTheme(text);
  ASSERT_TRUE(theme);
  // Text and ground apart, so the labels can be read.
  EXPECT_NE(theme->windowText, theme->windowBack);
  EXPECT_NE(theme->editFrame, theme->editFocus);
}

TEST(SkinThemeTest, Cases) {
  struct Case {
    const char* what;
    std::string text;
    bool valid;
  } cases[] = {
      {"CR LF line ends", ThemeText("\r\n"), true},
      {"comments and blank lines", Replace(ThemeText(), "edit.back", "# a comment\n\n   \nedit.back"), true},
      {"no final line end", ThemeText().substr(0, ThemeText().size() - 1), true},
      {"empty", "", false},
      {"another header", Replace(ThemeText(), "yzskin 1", "yzskin 2"), false},
      {"header with blanks", Replace(ThemeText(), "yzskin 1", "yzskin 1 "), false},
      {"key missing", Replace(ThemeText(), "check.mark 00000D\n", ""), false},
      {"key twice", ThemeText() + "edit.text 000000\n", false},
      {"unknown key", ThemeText() + "edit.glow 000000\n", false},
      {"five digits", Replace(ThemeText(), "000006", "00006"), false},
      {"seven digits", Replace(ThemeText(), "000006", "0000060"), false},
      {"not hexadecimal", Replace(ThemeText(), "000006", "00000G"), false},
      {"no colour", Replace(ThemeText(), "button.face 000006", "button.face"), false},
      {"no blank before the colour", Replace(ThemeText(), "button.face 000006", "button.face000006"), false},
      {"two colours", Replace(ThemeText(), "000006", "000006 000007"), false},
      {"a zero byte", Replace(ThemeText(), "000006", std::string("0000\0" "6", 6)), false},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseTheme(c.text).has_value(), c.valid) << c.what;
}

TEST(SkinThemeTest, BlendLaysAFaceOverTheGround) {
  const Color face{200, 100, 0}, ground{0, 100, 200};
  EXPECT_EQ(Blend(face, ground, 255), face);
  EXPECT_EQ(Blend(face, ground, 0), ground);
  EXPECT_EQ(Blend(face, ground, 128), (Color{100, 100, 100}));
  EXPECT_EQ(Blend(face, ground, 300), face);
}

}  // namespace
}  // namespace yz::skin
