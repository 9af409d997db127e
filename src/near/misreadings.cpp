#include "near/misreadings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <utility>

#include "near/lookalikes.h"
#include "near/parts.h"
#include "near/shapes.h"

namespace yz {
namespace {

// The pairs, the lesser code first, by it. GBK codes, as the fuzzers' clang
// cannot compile literals to GBK.
constexpr std::pair<ComparableUnit, ComparableUnit> kOpposites[] = {
    {0xB0B5, 0xC3F7},  // 明暗
    {0xB0BC, 0xCDB9},  // 凹凸
    {0xB0D7, 0xBADA},  // 黑白
    {0xB1A1, 0xBAF1},  // 厚薄
    {0xB1B1, 0xC4CF},  // 南北
    {0xB3A4, 0xB6CC},  // 长短
    {0xB3F3, 0xC3C0},  // 美丑
    {0xB3F6, 0xC8EB},  // 出入
    {0xB4C6, 0xD0DB},  // 雌雄
    {0xB4D6, 0xCFB8},  // 粗细
    {0xB4ED, 0xB6D4},  // 对错
    {0xB4F3, 0xD0A1},  // 大小
    {0xB5A5, 0xCBAB},  // 单双
    {0xB5C3, 0xCAA7},  // 得失
    {0xB5CD, 0xB8DF},  // 高低
    {0xB6AB, 0xCEF7},  // 东西
    {0xB6AF, 0xBEB2},  // 动静
    {0xB6E0, 0xC9D9},  // 多少
    {0xB6F1, 0xC9C6},  // 善恶
    {0xB7B4, 0xD5FD},  // 正反
    {0xB7C7, 0xCAC7},  // 是非
    {0xB7D6, 0xBACF},  // 分合
    {0xB7F1, 0xCAC7},  // 是否
    {0xB8BA, 0xCAA4},  // 胜负
    {0xB8BA, 0xD5FD},  // 正负
    {0xB8BB, 0xC6B6},  // 贫富
    {0xB8C9, 0xCAAA},  // 干湿
    {0xB9A5, 0xCAD8},  // 攻守
    {0xB9C5, 0xBDF1},  // 古今
    {0xB9D8, 0xBFAA},  // 开关
    {0xB9F3, 0xBCFA},  // 贵贱
    {0xBAF3, 0xC7B0},  // 前后
    {0xBAF3, 0xCFC8},  // 先后
    {0xBCD3, 0xBCF5},  // 加减
    {0xBCD9, 0xD5E6},  // 真假
    {0xBCF5, 0xD4F6},  // 增减
    {0xBDB5, 0xC9FD},  // 升降
    {0xBDF8, 0xCDCB},  // 进退
    {0xBDFC, 0xD4B6},  // 远近
    {0xBEC9, 0xD0C2},  // 新旧
    {0xBEDB, 0xC9A2},  // 聚散
    {0xBFCD, 0xD6F7},  // 主客
    {0xBFE0, 0xCCF0},  // 甜苦
    {0xBFEC, 0xC2FD},  // 快慢
    {0xBFED, 0xD5AD},  // 宽窄
    {0xBFF7, 0xD3AF},  // 盈亏
    {0xC0B4, 0xC8A5},  // 来去
    {0xC0CF, 0xD3D7},  // 老幼
    {0xC0E4, 0xC8C8},  // 冷热
    {0xC2F2, 0xC2F4},  // 买卖
    {0xC4A9, 0xCABC},  // 始末
    {0xC4D0, 0xC5AE},  // 男女
    {0xC4DA, 0xCDE2},  // 内外
    {0xC5BC, 0xC6E6},  // 奇偶
    {0xC5D6, 0xCADD},  // 胖瘦
    {0xC7B3, 0xC9EE},  // 深浅
    {0xC7BF, 0xC8F5},  // 强弱
    {0xC7E1, 0xD6D8},  // 轻重
    {0xC7FA, 0xD6B1},  // 曲直
    {0xC9CF, 0xCFC2},  // 上下
    {0xC9FA, 0xCBC0},  // 生死
    {0xCAA5, 0xCFC9},  // 仙圣
    {0xCABC, 0xD6D5},  // 始终
    {0xCAD5, 0xD6A7},  // 收支
    {0xCAD7, 0xCEB2},  // 首尾
    {0xCAE4, 0xD3AE},  // 输赢
    {0xCDED, 0xD4E7},  // 早晚
    {0xCEDE, 0xD3D0},  // 有无
    {0xD1F4, 0xD2F5},  // 阴阳
    {0xD2B9, 0xD6E7},  // 昼夜
    {0xD3D2, 0xD7F3},  // 左右
};
static_assert(std::is_sorted(std::begin(kOpposites), std::end(kOpposites)));
static_assert(std::all_of(std::begin(kOpposites), std::end(kOpposites),
                          [](const auto& pair) { return pair.first < pair.second; }));

constexpr ComparableUnit kNegations[] = {0xB2BB, 0xB7C7, 0xC3BB, 0xCEB4, 0xCEDE};  // 不 非 没 未 无

bool IsDoubleByte(ComparableUnit unit) { return unit >= 0x8000; }

}  // namespace

bool IsNegation(ComparableUnit unit) {
  return std::find(std::begin(kNegations), std::end(kNegations), unit) != std::end(kNegations);
}

bool AreOpposites(ComparableUnit a, ComparableUnit b) {
  return std::binary_search(std::begin(kOpposites), std::end(kOpposites), std::pair(std::min(a, b), std::max(a, b)));
}

bool OftenMisread(ComparableUnit shown) {
  // The showings a character needs before its rate of misreadings tells.
  constexpr std::uint32_t kEnoughShowings = 20;
  // By the character shown: how often tesseract saw it, and misread it.
  struct Counts {
    std::vector<std::uint32_t> seen, misread;
  };
  static const Counts counts = [] {
    std::vector<std::uint32_t> seen(std::size_t{1} << 16), misread(std::size_t{1} << 16);
    for (ComparableUnit read = 0x8000;; ++read) {
      for (const Lookalike& alike : LookalikesReadAs(read)) {
        seen[alike.shown] = std::max<std::uint32_t>(seen[alike.shown], alike.seen);
        // Readings seen once: not the character's usual look-alikes, but the
        // engine losing its way in it.
        misread[alike.shown] += alike.times == 1;
      }
      if (read == 0xFFFF) break;
    }
    return Counts{std::move(seen), std::move(misread)};
  }();
  if (shown < 0x8000) return false;
  // GB2312's common level: leads B0 to D7.
  const bool common = shown >= 0xB0A1 && shown < 0xD800 && (shown & 0xFF) >= 0xA1;
  const std::uint32_t seen = counts.seen[shown];
  return seen >= kEnoughShowings ? counts.misread[shown] >= kOftenMisread * (seen + 1) : !common;
}

bool MayBeMisread(ComparableUnit shown, ComparableUnit read) {
  if (AreOpposites(shown, read)) return false;
  return OftenMisread(shown) || DrawnWithSamePart(shown, read);
}

bool IsMisreading(ComparableUnit shown, ComparableUnit read) {
  if (shown == read || (IsNumeral(shown) && IsNumeral(read))) return false;
  if (!IsDoubleByte(shown) || !IsDoubleByte(read)) return true;
  if (AreOpposites(shown, read)) return false;
  return ReadsAs(shown, read, 0.0) || ShapesAlike(shown, read);
}

bool IsOtherWord(ComparableUnit shown, ComparableUnit read) {
  if (shown == read || !IsDoubleByte(shown) || !IsDoubleByte(read)) return false;
  if (IsNumeral(shown) && IsNumeral(read)) return false;
  if (AreOpposites(shown, read)) return true;
  return !IsMisreading(shown, read) && !MayBeMisread(shown, read);
}

std::vector<ComparableUnit> MisreadFrom(ComparableUnit read) {
  std::vector<ComparableUnit> shown;
  if (!IsDoubleByte(read)) return shown;
  for (const Lookalike& alike : LookalikesReadAs(read)) shown.push_back(alike.shown);
  for (const ShapeNeighbour& neighbour : ShapeNeighbours(read)) {
    if (neighbour.likeness >= kShapeAlike) shown.push_back(neighbour.unit);
  }
  std::erase_if(shown, [&](ComparableUnit s) {
    return s == read || AreOpposites(s, read) || (IsNumeral(s) && IsNumeral(read));
  });
  std::sort(shown.begin(), shown.end());
  shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
  return shown;
}

}  // namespace yz
