/*
 * Checks that ParseHotKey turns a key name into a HotKey, ignoring letter case and modifier order,
 * and rejects malformed names. It also checks that HotKeyName writes each key in one spelling that
 * parses back to the same key, and that the capture button's caption names its key.
 */
#include "settings/hot_key.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace yz {
namespace {

TEST(HotKeyTest, NamesReadAndWritten) {
  struct Case {
    std::string name;
    std::optional<HotKey> key;
    // For example "Shift+Ctrl+F2" is written "Ctrl+Shift+F2", and "0x24" is written "Home"; this
    // field is unused where key is nullopt.
    std::string written;  // HotKeyName of the key read
  } cases[] = {
      {"Home", kHomeHotKey, "Home"},
      {"home", kHomeHotKey, "Home"},
      {"F8", HotKey{.virtualKey = 0x77}, "F8"},
      {"f24", HotKey{.virtualKey = 0x87}, "F24"},
      {"Ctrl+Q", HotKey{.modifiers = kHotKeyCtrl, .virtualKey = 'Q'}, "Ctrl+Q"},
      {"ctrl+q", HotKey{.modifiers = kHotKeyCtrl, .virtualKey = 'Q'}, "Ctrl+Q"},
      {"Shift+Ctrl+F2", HotKey{.modifiers = kHotKeyCtrl | kHotKeyShift, .virtualKey = 0x71}, "Ctrl+Shift+F2"},
      {"Alt+Shift+7", HotKey{.modifiers = kHotKeyAlt | kHotKeyShift, .virtualKey = '7'}, "Alt+Shift+7"},
      {"Ctrl+Num+", HotKey{.modifiers = kHotKeyCtrl, .virtualKey = 0x6B}, "Ctrl+Num+"},
      {"Num0", HotKey{.virtualKey = 0x60}, "Num0"},
      {"PageDown", HotKey{.virtualKey = 0x22}, "PageDown"},
      {"Ctrl+0xBA", HotKey{.modifiers = kHotKeyCtrl, .virtualKey = 0xBA}, "Ctrl+0xBA"},
      {"0x24", kHomeHotKey, "Home"},
      // What names no key.
      {"", std::nullopt, ""},
      {"Ctrl+", std::nullopt, ""},
      {"Ctrl+Ctrl+Q", std::nullopt, ""},
      {"Hyper+Q", std::nullopt, ""},
      {"F0", std::nullopt, ""},
      {"F25", std::nullopt, ""},
      {"F08", std::nullopt, ""},
      {"0x00", std::nullopt, ""},
      {"0xFF", std::nullopt, ""},
      {"0xG1", std::nullopt, ""},
      {"Ctrl+Q ", std::nullopt, ""},
      {"截图", std::nullopt, ""},
  };
  // The written name is checked only when parsing succeeds, so rejected names never reach
  // HotKeyName.
  for (const Case& c : cases) {
    const std::optional<HotKey> key = ParseHotKey(c.name);
    EXPECT_EQ(key, c.key) << c.name;
    if (key) {
      EXPECT_EQ(HotKeyName(*key), c.written) << c.name;
    }
  }
}

TEST(HotKeyTest, EveryKeyComesBackFromItsName) {
  // Every modifiers value from 0 through 7 with every virtual key from 1 through 0xFE, 8 × 254 =
  // 2032 keys, must come back from its own name; 0x00 and 0xFF lie outside this range and are
  // rejected above.
  for (unsigned modifiers = 0; modifiers <= 7; ++modifiers) {
    for (unsigned virtualKey = 1; virtualKey <= 0xFE; ++virtualKey) {
      const HotKey key{.modifiers = modifiers, .virtualKey = virtualKey};
      EXPECT_EQ(ParseHotKey(HotKeyName(key)), key) << HotKeyName(key);
    }
  }
}

TEST(HotKeyTest, TheButtonSaysTheKey) {
  // The caption shows Home in lowercase, unlike HotKeyName's "Home", while F8 and Ctrl+Q appear as
  // HotKeyName writes them.
  EXPECT_EQ(CaptureButtonCaption(kHomeHotKey), "截图搜索（home）");
  EXPECT_EQ(CaptureButtonCaption({.virtualKey = 0x77}), "截图搜索（F8）");
  EXPECT_EQ(CaptureButtonCaption({.modifiers = kHotKeyCtrl, .virtualKey = 'Q'}), "截图搜索（Ctrl+Q）");
}

}  // namespace
}  // namespace yz
