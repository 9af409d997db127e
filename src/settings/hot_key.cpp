/*
 * Converts a hot key between the text its record holds and a HotKey value. ParseHotKey strips the
 * modifier prefixes in any order and case, then hands the rest to KeyOfName for a virtual-key
 * code. HotKeyName writes the modifiers in kModifiers' order and then the text NameOfKey gives.
 * Both directions share kNamedKeys and kModifiers, so a key with a code from 0x01 to 0xFE reads
 * back as it was written. CaptureButtonCaption builds the button text on top of HotKeyName.
 */
#include "settings/hot_key.h"

#include <array>
#include <cstdio>

#include "base/text.h"

namespace yz {
namespace {

// One entry in the table that KeyOfName and NameOfKey both scan, each taking the first match.
struct KeyName {
  unsigned virtualKey;
  std::string_view name;
};

// The keys named by more than their letter or digit.
constexpr std::array kNamedKeys = {
    KeyName{0x08, "Backspace"}, KeyName{0x09, "Tab"},      KeyName{0x0D, "Enter"},    KeyName{0x13, "Pause"},
    KeyName{0x14, "CapsLock"},  KeyName{0x1B, "Esc"},      KeyName{0x20, "Space"},    KeyName{0x21, "PageUp"},
    KeyName{0x22, "PageDown"},  KeyName{0x23, "End"},      KeyName{0x24, "Home"},     KeyName{0x25, "Left"},
    KeyName{0x26, "Up"},        KeyName{0x27, "Right"},    KeyName{0x28, "Down"},     KeyName{0x2C, "PrintScreen"},
    KeyName{0x2D, "Insert"},    KeyName{0x2E, "Delete"},   KeyName{0x6A, "Num*"},     KeyName{0x6B, "Num+"},
    KeyName{0x6D, "Num-"},      KeyName{0x6E, "Num."},     KeyName{0x6F, "Num/"},     KeyName{0x90, "NumLock"},
    KeyName{0x91, "ScrollLock"},
};

// The order here is the order HotKeyName writes; each prefix carries its "+", so ParseHotKey can
// strip it whole.
constexpr struct {
  unsigned flag;
  std::string_view name;
} kModifiers[] = {{kHotKeyCtrl, "Ctrl+"}, {kHotKeyAlt, "Alt+"}, {kHotKeyShift, "Shift+"}};

// Tries, in turn, one letter or digit, the table, F1 to F24, Num0 to Num9, then a two-digit hex
// code: "f8" gives 0x77, "Num7" 0x67, "0xba" 0xBA.
std::optional<unsigned> KeyOfName(std::string_view name) {
  // A single character counts only as A-Z or 0-9; any other, such as "-", gives nothing and never
  // reaches the table.
  if (name.size() == 1) {
    const char c = UpperCase(name)[0];
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<unsigned>(c);
    return std::nullopt;
  }
  for (const KeyName& key : kNamedKeys) {
    if (SameIgnoringAsciiCase(name, key.name)) return key.virtualKey;
  }
  // F1 to F24, Num0 to Num9.
  const auto number = [](std::string_view digits) -> std::optional<unsigned> {
    // One or two digits with no leading zero, so "F0", "F08" and "F100" fail; the caller checks
    // the upper bound.
    if (digits.empty() || digits.size() > 2 || digits[0] == '0') return std::nullopt;
    unsigned n = 0;
    for (const char d : digits) {
      if (d < '0' || d > '9') return std::nullopt;
      n = n * 10 + static_cast<unsigned>(d - '0');
    }
    return n;
  };
  if (StartsWithIgnoringAsciiCase(name, "F")) {
    // "F8": 8 gives 0x70 + 7 = 0x77; "F25" fails the check, and a bare "F" falls through to
    // nothing.
    if (const auto n = number(name.substr(1)); n && *n <= 24) return 0x70 + *n - 1;
  }
  // Exactly "Num" and one digit: "Num12" fails on size.
  if (StartsWithIgnoringAsciiCase(name, "Num") && name.size() == 4 && name[3] >= '0' && name[3] <= '9') {
    return 0x60 + static_cast<unsigned>(name[3] - '0');
  }
  // A virtual-key code of its own: 0x01 to 0xFE.
  if (StartsWithIgnoringAsciiCase(name, "0x") && name.size() == 4) {
    unsigned code = 0;
    for (const char h : UpperCase(name.substr(2))) {
      const bool digit = h >= '0' && h <= '9', letter = h >= 'A' && h <= 'F';
      if (!digit && !letter) return std::nullopt;
      code = code * 16 + static_cast<unsigned>(digit ? h - '0' : h - 'A' + 10);
    }
    if (code >= 0x01 && code <= 0xFE) return code;
  }
  return std::nullopt;
}

std::string NameOfKey(unsigned virtualKey) {
  if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) {
    return std::string(1, static_cast<char>(virtualKey));
  }
  for (const KeyName& key : kNamedKeys) {
    if (key.virtualKey == virtualKey) return std::string(key.name);
  }
  // Appended, not added: GCC 12 at -O3 warns of an overlap in "F" + text.
  std::string name;
  // 0x70 to 0x87 are written as F1 to F24: 0x77 gives "F8".
  if (virtualKey >= 0x70 && virtualKey <= 0x87) return name.append("F").append(std::to_string(virtualKey - 0x70 + 1));
  if (virtualKey >= 0x60 && virtualKey <= 0x69) return name.append("Num").append(std::to_string(virtualKey - 0x60));
  char code[8];
  // Only the low byte is written, always as two digits, which is the four-character form KeyOfName
  // requires.
  std::snprintf(code, sizeof code, "0x%02X", virtualKey & 0xFF);
  return code;
}

}  // namespace

// Passes repeat until one strips no prefix, so "shift+ctrl+a" parses. A modifier alone leaves ""
// and gives nothing.
std::optional<HotKey> ParseHotKey(std::string_view name) {
  HotKey key;
  for (bool more = true; more;) {
    more = false;
    for (const auto& modifier : kModifiers) {
      if (StartsWithIgnoringAsciiCase(name, modifier.name)) {
        // A repeated modifier, as in "Ctrl+Ctrl+A", gives nothing.
        if (key.modifiers & modifier.flag) return std::nullopt;
        key.modifiers |= modifier.flag;
        name.remove_prefix(modifier.name.size());
        more = true;
      }
    }
  }
  const std::optional<unsigned> virtualKey = KeyOfName(name);
  if (!virtualKey) return std::nullopt;
  key.virtualKey = *virtualKey;
  return key;
}

// Alt and Ctrl with F2 give "Ctrl+Alt+F2", whatever order the name was parsed in.
std::string HotKeyName(const HotKey& key) {
  std::string name;
  for (const auto& modifier : kModifiers) {
    if (key.modifiers & modifier.flag) name.append(modifier.name);
  }
  return name.append(NameOfKey(key.virtualKey));
}

std::string CaptureButtonCaption(const HotKey& key) {
  // Only Home with no modifier gets this fixed text; Home with a modifier goes through HotKeyName.
  if (key == kHomeHotKey) return "\xBD\xD8\xCD\xBC\xCB\xD1\xCB\xF7\xA3\xA8home\xA3\xA9";  // 截图搜索（home）
  std::string caption = "\xBD\xD8\xCD\xBC\xCB\xD1\xCB\xF7\xA3\xA8";  // 截图搜索（
  return caption.append(HotKeyName(key)).append("\xA3\xA9");          // KEY）
}

}  // namespace yz
