/*
 * Reads and writes the window's remembered place, size and topmost flag as marker-and-value
 * records. ParseWindowMemory reads each record on its own, keeping bounds only when both number
 * pairs are valid. FormatWindowMemory writes records that it reads back.
 */
#include "settings/window_memory.h"

#include <charconv>
#include <cstdint>

#include "base/text.h"
#include "base/text_markers.h"

namespace yz {
namespace {

constexpr std::string_view kPlaceMarker = "\xCE\xBB\xD6\xC3\xA3\xBA";              // 位置：
constexpr std::string_view kSizeMarker = "\xB4\xF3\xD0\xA1\xA3\xBA";               // 大小：
constexpr std::string_view kTopmostMarker = "\xB4\xB0\xBF\xDA\xD7\xEE\xC7\xB0\xA3\xBA";  // 窗口最前：
constexpr std::string_view kOn = "\xBF\xAA";                                        // 开
constexpr std::string_view kOff = "\xB9\xD8";                                       // 关
// Each value runs from its marker up to this.
constexpr std::string_view kValueEnd = "*";

// Coordinates a screen can have, a window's size it can take.
constexpr std::int32_t kFarthest = 100000;

// "A,B" as two numbers within ±kFarthest; nothing otherwise.
std::optional<std::pair<std::int32_t, std::int32_t>> Pair(std::string_view text) {
  // The split is at the first comma: "1,2,3" leaves "2,3" for the second number, which then fails.
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto number = [](std::string_view digits) -> std::optional<std::int32_t> {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // All of the text must be a number: "12px" fails. Overflow fails too, as does anything beyond
    // ±100000.
    if (error != std::errc() || end != digits.data() + digits.size() || value < -kFarthest || value > kFarthest) {
      return std::nullopt;
    }
    return value;
  };
  const auto a = number(Trim(text.substr(0, comma))), b = number(Trim(text.substr(comma + 1)));
  if (!a || !b) return std::nullopt;
  return std::pair{*a, *b};
}

}  // namespace

WindowMemory ParseWindowMemory(std::string_view fileBytes) {
  const std::string text = TextFromBytes(fileBytes);
  WindowMemory memory;
  // Topmost only when the value is exactly the on text; a missing or other value reads as off.
  memory.topmost = TextBetween(text, kTopmostMarker, kValueEnd) == kOn;
  const auto place = Pair(TextBetween(text, kPlaceMarker, kValueEnd));
  const auto size = Pair(TextBetween(text, kSizeMarker, kValueEnd));
  // The place may be negative, as in "-1920,0", but a zero or negative size drops the bounds.
  if (place && size && size->first > 0 && size->second > 0) {
    memory.bounds = Rect{.left = place->first, .top = place->second, .width = size->first, .height = size->second};
  }
  return memory;
}

std::string FormatWindowMemory(const WindowMemory& memory) {
  std::string text;
  // With no bounds, place and size are left out, so reading the text back gives none.
  if (memory.bounds) {
    const Rect& r = *memory.bounds;
    text.append(kPlaceMarker).append(std::to_string(r.left) + "," + std::to_string(r.top)).append("*\r\n");
    text.append(kSizeMarker).append(std::to_string(r.width) + "," + std::to_string(r.height)).append("*\r\n");
  }
  // The topmost record is always written, with the off text when not set.
  text.append(kTopmostMarker).append(memory.topmost ? kOn : kOff).append("*\r\n");
  return text;
}

}  // namespace yz
