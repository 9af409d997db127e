// Text between markers: how the tool reads its files and replies, where a
// value stands between a marker and an end ("版本：" … "#", "APK：" … "*").
#pragma once

#include <string>
#include <string_view>

namespace yz {

// "#引号", which a marker may hold for a double quote. Bytes, as the fuzzers'
// clang cannot compile literals to GBK.
inline constexpr std::string_view kQuoteMarker = "#\xD2\xFD\xBA\xC5";

// The text with every "#引号" replaced by a double quote.
std::string ReplaceQuoteMarker(std::string_view marker);

// The text between the first start marker (from start, 1-based) and the next
// end marker; empty when either is missing. "#引号" in a marker stands for a
// double quote.
std::string TextBetween(std::string_view text, std::string_view startMarker,
                        std::string_view endMarker, long start = 1, bool ignoreCase = false);

}  // namespace yz
