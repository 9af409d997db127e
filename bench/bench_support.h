// What the near-match and options benchmarks share: GBK and UTF-8 both ways,
// a text's characters, how a game draws a panel, and the data that
// tools/nearbench prepares (build/bench-data, or YZ_BENCH_DATA).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bankgen/quiz_generator.h"

namespace yz::bench {

// Conversions that keep what they cannot convert as "?".
std::string Utf8Of(std::string_view gbk);
std::string GbkOf(std::string_view utf8);

// The characters of a GBK text, each as its bytes.
std::vector<std::string> Characters(std::string_view text);
// pieces[from, to) joined, with between between two.
std::string Join(const std::vector<std::string>& pieces, size_t from = 0, size_t to = SIZE_MAX,
                 std::string_view between = {});

// How a game draws a question line or panel: read_lines.py's fields but the
// text (font, size, text and panel colours, effect), tab separated.
std::string DrawStyle(QuizGenerator& random);

// Where the prepared data is: YZ_BENCH_DATA, else the build's bench-data.
std::string DataDir();

// Calls piece(std::string_view) for each piece of UTF-8 text between the
// delimiter bytes. ForEachPiece walks GBK, which would step over a delimiter
// that follows a byte it takes for a lead byte.
template <typename F>
void ForEachUtf8Piece(std::string_view text, char delimiter, F&& piece) {
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find(delimiter, start), text.size());
    if (end > start) piece(text.substr(start, end - start));
    start = end + 1;
  }
}

// The readings read_lines.py wrote to the file in DataDir(): each request
// (style and UTF-8 text) to its reading; none when the file is missing.
std::unordered_map<std::string, std::string> ReadReadings(std::string_view fileName);

// Entries of a UTF-8 file in the bank's plain form, as GBK; an entry GBK
// cannot hold is converted lossily and counted in unconvertible.
std::vector<std::string> ReadUtf8Entries(const std::string& path, size_t* unconvertible = nullptr);

}  // namespace yz::bench
