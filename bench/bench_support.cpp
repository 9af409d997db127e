/*
 * Implements the shared benchmark helpers: lossy GBK and UTF-8 conversion by way of UTF-16,
 * splitting GBK text into characters and joining them back, drawing a random panel style, and
 * reading the prepared readings and UTF-8 entry files from DataDir(). Both readers return whatever
 * rows or entries parse and skip the rest.
 */
#include "bench_support.h"

#include <algorithm>
#include <cstdlib>

#include "base/codepage.h"
#include "base/files.h"
#include "base/gbk.h"

#ifndef YZ_BENCH_DATA_DIR
// DataDir() uses this when YZ_BENCH_DATA is unset or empty.
#define YZ_BENCH_DATA_DIR "build/bench-data"
#endif

namespace yz::bench {

std::string Utf8Of(std::string_view gbk) { return FromUtf16Lossy(ToUtf16Lossy(gbk, CodePage::kGbk), CodePage::kUtf8); }
std::string GbkOf(std::string_view utf8) { return FromUtf16Lossy(ToUtf16Lossy(utf8, CodePage::kUtf8), CodePage::kGbk); }

std::vector<std::string> Characters(std::string_view text) {
  std::vector<std::string> out;
  for (size_t k = 0; k < text.size();) {
    // The loop moves on by each piece's length, so the pieces put back together give the text
    // again.
    const size_t n = CharacterLength(text, k);
    out.emplace_back(text.substr(k, n));
    k += n;
  }
  return out;
}

std::string Join(const std::vector<std::string>& pieces, size_t from, size_t to, std::string_view between) {
  std::string out;
  // Clamping to pieces.size() lets the default SIZE_MAX join to the end; from at or past to gives
  // an empty string.
  for (size_t k = from; k < std::min(to, pieces.size()); ++k) {
    if (k > from) out += between;
    out += pieces[k];
  }
  return out;
}

std::string DrawStyle(QuizGenerator& random) {
  static const char* const kFonts[] = {"WenQuanYi-Micro-Hei", "Noto-Sans-CJK-SC", "Noto-Sans-CJK-SC-Bold",
                                       "Noto-Serif-CJK-SC", "Noto-Serif-CJK-SC-Bold"};
  // Text and panel colours: dark on light, light on dark, coloured panels.
  static const char* const kColours[][2] = {
      {"#000000", "#ffffff"}, {"#3b2f1e", "#f3e9d2"}, {"#1a1a1a", "#d8e4ee"}, {"#ffffff", "#1d2b3a"},
      {"#f0e6c8", "#2b2b2b"}, {"#e8e8e8", "#3a2a1a"}, {"#ffffff", "#9b2226"}, {"#ffe8a3", "#5a3a10"},
      {"#ffffff", "#2e7d32"}, {"#fdf6e3", "#6a4c93"}, {"#0b2545", "#8ecae6"}, {"#ffd166", "#073b4c"}};
  // Repeated names weight the pick: plain is listed six times and jpeg twice.
  static const char* const kEffects[] = {"plain", "plain", "plain", "plain", "plain",
                                         "plain", "blur",  "noise", "jpeg",  "jpeg"};
  const auto& colours = kColours[random.Below(std::size(kColours))];
  const std::string font = kFonts[random.Below(std::size(kFonts))];
  const std::string size = std::to_string(12 + random.Below(9));
  // The fields come out in this order, for example
  // "Noto-Sans-CJK-SC\t15\t#000000\t#ffffff\tplain".
  return font + "\t" + size + "\t" + colours[0] + "\t" + colours[1] + "\t" + kEffects[random.Below(std::size(kEffects))];
}

std::string DataDir() {
  const char* dir = std::getenv("YZ_BENCH_DATA");
  return dir && *dir ? dir : YZ_BENCH_DATA_DIR;
}

std::unordered_map<std::string, std::string> ReadReadings(std::string_view fileName) {
  std::unordered_map<std::string, std::string> map;
  ForEachUtf8Piece(ReadWholeFile(DataDir() + "/" + std::string(fileName)), '\n', [&](std::string_view row) {
    const size_t tab = row.rfind('\t');
    // A row needs exactly six tabs. The key is everything before the last tab, which is the
    // style's five fields and the text, and the value is what follows it. A later duplicate key
    // overwrites an earlier one.
    if (tab == std::string_view::npos || std::count(row.begin(), row.end(), '\t') != 6) return;
    map[std::string(row.substr(0, tab))] = std::string(row.substr(tab + 1));
  });
  return map;
}

std::vector<std::string> ReadUtf8Entries(const std::string& path, size_t* unconvertible) {
  std::vector<std::string> entries;
  ForEachUtf8Piece(ReadWholeFile(path), '#', [&](std::string_view entry) {
    std::string gbk = Utf8ToGbk(entry);
    // An empty result from non-empty input counts as a failed conversion, so the lossy one keeps
    // the rest with "?".
    if (gbk.empty() && !entry.empty()) {
      if (unconvertible) ++*unconvertible;
      gbk = GbkOf(entry);
    }
    entries.push_back(std::move(gbk));
  });
  return entries;
}

}  // namespace yz::bench
