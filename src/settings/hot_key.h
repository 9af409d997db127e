// The hot key that starts a reading, as "jtpz.txt" names it in its record
// "热键：KEY*": a key name after any of the modifiers "Ctrl+", "Alt+" and
// "Shift+" ("Home", "F8", "Ctrl+Q", "Ctrl+Shift+F2"). Names are read in
// either case; a key without a name of its own is written by its
// virtual-key code ("Ctrl+0xBA"). Cases: tests/settings/hot_key_test.cpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace yz {

// The modifiers, with RegisterHotKey's values (MOD_ALT, MOD_CONTROL, MOD_SHIFT).
inline constexpr unsigned kHotKeyAlt = 0x1;
inline constexpr unsigned kHotKeyCtrl = 0x2;
inline constexpr unsigned kHotKeyShift = 0x4;

struct HotKey {
  unsigned modifiers = 0;   // kHotKeyAlt, kHotKeyCtrl, kHotKeyShift
  unsigned virtualKey = 0;  // the Windows virtual-key code, 1 to 254

  bool operator==(const HotKey&) const = default;
};

// Home, with no modifier: the key when the file names none.
inline constexpr HotKey kHomeHotKey{.modifiers = 0, .virtualKey = 0x24};

// The key a name stands for; nothing for a name it does not know, a
// modifier twice, or a modifier alone.
std::optional<HotKey> ParseHotKey(std::string_view name);
// The name the record holds: modifiers in the order Ctrl, Alt, Shift.
std::string HotKeyName(const HotKey& key);

// The caption of the button that starts a reading: "截图搜索（home）" for Home,
// and "截图搜索（F8）" with the name for another key (GBK).
std::string CaptureButtonCaption(const HotKey& key);

}  // namespace yz
