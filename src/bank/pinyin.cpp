/*
 * Maps GB2312 ideographs to their readings through a table indexed by ideograph place, with each
 * entry's readings separated by spaces. The initials are precomputed from that table.
 */
#include "bank/pinyin.h"

#include <array>

#include "base/gbk.h"
#include "base/text.h"

namespace yz {
namespace {

constexpr int kPositions = kGb2312IdeographPlaces;

constexpr std::string_view kReadings[] = {
#include "bank/pinyin_table.inc"
};
// The table must hold exactly one string per ideograph place.
static_assert(std::size(kReadings) == kPositions);

// Computed at compile time: the first letter of each place's first reading, or 0 where the table's
// string is empty.
constexpr std::array<char, kPositions> kInitials = [] {
  std::array<char, kPositions> initials{};
  for (int i = 0; i < kPositions; ++i) initials[i] = kReadings[i].empty() ? 0 : kReadings[i][0];
  return initials;
}();

}  // namespace

// Skips n - 1 spaces to reach the n-th reading. For example, with readings "a b", n = 2 gives "b"
// and n = 3 gives empty.
std::string Pinyin(std::string_view character, int n) {
  if (character.size() < 2 || n < 1) return {};
  const int at = Gb2312IdeographPlace(static_cast<unsigned char>(character[0]),
                            static_cast<unsigned char>(character[1]));
  if (at < 0) return {};
  std::string_view readings = kReadings[at];
  for (; n > 1; --n) {
    const size_t space = readings.find(' ');
    if (space == std::string_view::npos) return {};
    readings.remove_prefix(space + 1);
  }
  return std::string(readings.substr(0, readings.find(' ')));
}

char PinyinInitial(unsigned char lead, unsigned char trail) {
  const int at = Gb2312IdeographPlace(lead, trail);
  return at < 0 ? 0 : kInitials[at];
}

void AppendPinyinInitials(std::string& key, std::string_view text) {
  for (size_t k = 0; k < text.size();) {
    const auto lead = static_cast<unsigned char>(text[k]);
    if (lead < 0x80) {
      key.push_back(static_cast<char>(lead));
      ++k;
      continue;
    }
    // A lead byte whose next byte fails IsLeadByte, or that ends the text, adds nothing, and both
    // bytes are still passed over.
    if (k + 1 < text.size() && IsLeadByte(text[k + 1])) {
      if (char initial = PinyinInitial(lead, static_cast<unsigned char>(text[k + 1]))) key.push_back(initial);
    }
    k += 2;
  }
}

std::string PinyinInitials(std::string_view text) {
  std::string key;
  AppendPinyinInitials(key, text);
  return key;
}

}  // namespace yz
