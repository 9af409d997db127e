/*
 * Builds quiz entries that resemble a real bank's. FromWordList converts a UTF-8 frequency list to
 * GBK, keeps words made of GB2312 ideographs, and files them by length into one-character,
 * multi-character and four-character pools, each with running weight sums. Next fills a random
 * stem from kStems with draws from those pools, Repeat derives a variant of an earlier entry, and
 * QuizEntriesWithRepeats and QuizBankText turn a series of entries into bank text. All draws come
 * from one mt19937_64 seeded in FromWordList, so the same seed and the same order of calls give
 * the same entries.
 */
#include "bankgen/quiz_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <unordered_set>
#include <utility>

#include "base/codepage.h"
#include "base/files.h"
#include "base/text.h"

namespace yz {
namespace {

// Question stems in the shapes of the sample bank's questions, where most
// characters are the content words: {N} is one to three words, {C} one
// character, {I} a four-character word, {D} a number.
constexpr const char* kStems[] = {
    "{N}是{N}第一{N}，它{N}于哪座{N}？",
    "{N}流经的{N}有几个？",
    "“{N}”中的“{C}”读作什么？",
    "{N}的“{C}”与{N}的“{C}”读音相同吗？",
    "《{N}》的作者是谁？",
    "成语“{I}”中的“{C}”读作什么？",
    "一年有多少个{N}？",
    "{N}中{N}最大的{N}是哪一颗？",
    "{N}的{N}是什么？",
    "{N}最大的{N}是什么？",
    "世界上最高的{N}是哪座？",
    "“{I}”的下一句是什么？",
    "《{N}》中{N}的{N}是谁？",
    "{N}上共有多少个{N}？",
    "{N}吃什么{N}？",
    "{N}是农历几月几日？",
    "“{I}，{I}”出自哪部{N}？",
    "下列哪种{N}是{N}？",
    "{N}开始于哪一年？",
    "{N}绕{N}一周大约需要多少{N}？",
    "{N}最主要的{N}是什么？",
    "我国{N}不包括哪一项？",
    "{N}通常有几种{N}？",
    "{N}在{N}中读作什么？",
    "{N}在{N}中的{N}约为每秒多少{N}？",
    "{N}又称什么？",
    "一{C}等于多少{N}？",
    "{N}中{N}通常代表什么{N}？",
    "被称为“{N}”的{N}是谁？",
    "我国{N}最大的{N}是哪个？",
    "{N}有多少个{N}？",
    "{N}的中文全称是什么？",
    "一个{N}上场的{N}有几人？",
    "{N}中“{N}”有几个？",
    "{D}年{N}在哪里{N}？",
    "{N}和{N}的区别是什么？",
};

// Each two-byte pair must lie in GB2312's ideograph rows (lead 0xB0–0xF7, trail 0xA1–0xFE). Empty
// and odd-length words fail, so a "?" left by lossy conversion drops its word.
bool IsGb2312Ideograph(std::string_view word) {
  if (word.empty() || word.size() % 2) return false;
  for (size_t k = 0; k < word.size(); k += 2) {
    const auto lead = static_cast<unsigned char>(word[k]);
    const auto trail = static_cast<unsigned char>(word[k + 1]);
    if (lead < 0xB0 || lead > 0xF7 || trail < 0xA1 || trail > 0xFE) return false;
  }
  return true;
}

// ASCII digits as the full-width ones banks write.
std::string FullWidthDigits(std::string_view digits) {
  std::string out;
  // Each digit d becomes the GBK pair A3, B0+d, so "12" becomes A3 B1 A3 B2. The callers pass
  // std::to_string of non-negative numbers, so every byte is a digit.
  for (char d : digits) out += {'\xA3', static_cast<char>(0xB0 + (d - '0'))};
  return out;
}

}  // namespace

std::string QuizEntry::Text() const {
  // Without options, the question and answer share one line, separated by a space. With options,
  // the entry is three CR LF lines.
  if (options.empty()) return question + " " + answer + "\r\n";
  return question + "\r\n" + options + "\r\n" + answer + "\r\n";
}

const std::string& QuizGenerator::Words::Draw(std::mt19937_64& random) const {
  // Draws a point uniformly in [0, total weight) and takes the first running sum above it, so each
  // word is chosen with probability weight/total. For example, sums {3, 4, 10} and at = 3.5 give k
  // = 1. The min covers a draw that lands on the last sum. back() needs a non-empty pool, which
  // FromWordList checks for all three pools.
  const double at = std::uniform_real_distribution<double>(0, cumulative.back())(random);
  const size_t k = std::upper_bound(cumulative.begin(), cumulative.end(), at) - cumulative.begin();
  return text[std::min(k, text.size() - 1)];
}

std::optional<QuizGenerator> QuizGenerator::FromWordList(std::string_view path, std::uint64_t seed) {
  // Characters GBK lacks turn into "?" and drop their words below.
  const std::string list = FromUtf16Lossy(ToUtf16Lossy(ReadWholeFile(path), CodePage::kUtf8), CodePage::kGbk);
  QuizGenerator generator;
  generator.random_.seed(seed);
  ForEachPiece(list, "\n", [&](std::string_view line) {
    // Lines without two tabs, such as the list's header and comment lines, are skipped.
    const size_t tab = line.find('\t');
    const size_t secondTab = line.find('\t', tab + 1);
    if (tab == std::string_view::npos || secondTab == std::string_view::npos) return;
    const std::string_view word = line.substr(0, tab);
    // atof reads the leading number. Frequency text that is no number gives 0, and the line is
    // dropped.
    const double frequency = std::atof(std::string(line.substr(secondTab + 1)).c_str());
    if (frequency <= 0 || !IsGb2312Ideograph(word)) return;
    // Characters come as often as text holds them. The list counts words in
    // general text, where function words lead (我们, 可以, 没有); a quiz's
    // content words are mostly names and nouns, which the square root draws
    // more often, while keeping the common ones common.
    Words& words = word.size() == 2 ? generator.single_ : word.size() == 8 ? generator.fourCharacter_ : generator.multi_;
    words.text.emplace_back(word);
    // Only two- and three-character words go into the set IsWord consults.
    if (word.size() == 4 || word.size() == 6) generator.shortWords_.emplace(word);
    // For example, frequencies 10000 and 100 weigh 100 and 10, so a hundredfold gap becomes
    // tenfold.
    const double weight = word.size() == 2 ? frequency : std::sqrt(frequency);
    words.cumulative.push_back((words.cumulative.empty() ? 0 : words.cumulative.back()) + weight);
  });
  // A list that leaves any pool empty gives no generator, since Draw needs at least one weight in
  // each pool.
  if (generator.single_.text.empty() || generator.multi_.text.empty() || generator.fourCharacter_.text.empty()) {
    return std::nullopt;
  }
  return generator;
}

std::string QuizGenerator::Character() { return single_.Draw(random_); }

std::string QuizGenerator::Word(size_t characters) {
  // Only two or three characters are served. Any other count returns an empty string.
  if (characters < 2 || characters > 3) return {};
  // Two- and three-character words make most of the list: a few draws find one.
  for (;;) {
    const std::string& word = multi_.Draw(random_);
    if (word.size() == 2 * characters) return word;
  }
}

std::string QuizGenerator::Phrase() {
  std::string phrase = multi_.Draw(random_);
  // One draw of 0–9 sets the length: 0–4 give one word, 5–8 two words, and 9 three words.
  const size_t more = Below(10);
  if (more >= 5) phrase += multi_.Draw(random_);
  if (more >= 9) phrase += multi_.Draw(random_);
  return phrase;
}

QuizEntry QuizGenerator::Next() {
  QuizEntry entry;
  // One question in twenty gets a "第N题：" prefix, with N from 1 to 60 in full-width digits.
  if (Below(20) == 0) entry.question = "第" + FullWidthDigits(std::to_string(1 + Below(60))) + "题：";
  // Each three-byte placeholder is replaced by a draw and removed. Literal text up to the next
  // "{", or to the end, is copied as it is.
  for (std::string_view stem = kStems[Below(std::size(kStems))]; !stem.empty();) {
    if (stem.starts_with("{N}")) {
      entry.question += Phrase();
    } else if (stem.starts_with("{C}")) {
      entry.question += Character();
    } else if (stem.starts_with("{I}")) {
      entry.question += fourCharacter_.Draw(random_);
    } else if (stem.starts_with("{D}")) {
      // A four-digit year in the 125-year span that starts at 1900.
      entry.question += FullWidthDigits(std::to_string(1900 + Below(125)));
    } else {
      const size_t next = std::min(stem.find('{'), stem.size());
      entry.question += stem.substr(0, next);
      stem.remove_prefix(next);
      continue;
    }
    stem.remove_prefix(3);
  }
  const std::string answerMark = "答案：";
  // One entry in five gets four options with a letter answer. Of the rest, one in five (16%
  // overall) gets a number plus a character, and the other 64% a phrase.
  if (Below(5) == 0) {
    const char* letters[] = {"Ａ．", "Ｂ．", "Ｃ．", "Ｄ．"};
    for (int k = 0; k < 4; ++k) entry.options += (k ? "　" : "") + std::string(letters[k]) + Phrase();
    // Keeping the first two bytes keeps the full-width letter and drops its full-width period,
    // since each is two GBK bytes.
    entry.answer = answerMark + std::string(letters[Below(4)], 2);
  } else if (Below(5) == 0) {
    entry.answer = answerMark + FullWidthDigits(std::to_string(1 + Below(500))) + Character();
  } else {
    entry.answer = answerMark + Phrase();
  }
  return entry;
}

QuizEntry QuizGenerator::Repeat(const QuizEntry& earlier) {
  static const char* const kAnswerLetters[] = {"Ａ", "Ｂ", "Ｃ", "Ｄ"};
  QuizEntry entry = earlier;
  const std::string answerMark = "答案：";
  // Each of the three kinds of repeat has odds of one in three.
  switch (Below(3)) {
    case 0:  // another answer
      // With options, the new answer is a bare letter. It can equal the earlier answer.
      entry.answer = answerMark + (entry.options.empty() ? Phrase() : std::string(kAnswerLetters[Below(4)]));
      break;
    case 1: {  // other punctuation: half width, or none
      static const std::pair<std::string_view, std::string_view> kHalf[] = {
          {"？", "?"}, {"，", ","}, {"：", ":"}, {"“", "\""}, {"”", "\""}, {"《", "<"}, {"》", ">"}, {"．", "."}, {"　", " "}};
      const bool drop = Below(2) == 0;
      for (std::string* text : {&entry.question, &entry.options}) {
        std::string out;
        for (size_t k = 0; k < text->size();) {
          // A byte of 0x80 or above starts a two-byte GBK character, so full-width marks compare
          // as whole characters. A lone high byte at the end is taken by itself.
          const size_t n = static_cast<unsigned char>((*text)[k]) >= 0x80 && k + 1 < text->size() ? 2 : 1;
          const std::string_view c = std::string_view(*text).substr(k, n);
          k += n;
          const auto* half = std::find_if(std::begin(kHalf), std::end(kHalf), [&](const auto& p) { return p.first == c; });
          // When drop is set, every full-width mark in the table becomes a space; otherwise it
          // becomes its half-width form. For example, "吗？" turns into "吗 " or "吗?".
          out += half == std::end(kHalf) ? c : drop ? std::string_view(" ") : half->second;
        }
        *text = out;
      }
      break;
    }
    default: {  // the template filled with one or two other characters
      std::vector<size_t> ideographs;
      // Records the offsets of characters whose lead byte is 0xB0 or above (the ideograph rows),
      // stepping two bytes over every high-byte character so offsets stay on character boundaries.
      // Full-width punctuation and digits are left out.
      for (size_t k = 0; k + 1 < entry.question.size();) {
        const auto lead = static_cast<unsigned char>(entry.question[k]);
        if (lead >= 0xB0) ideographs.push_back(k);
        k += lead >= 0x80 ? 2 : 1;
      }
      for (size_t changes = 1 + Below(2); changes > 0 && !ideographs.empty(); --changes) {
        // Two bytes are replaced by Character()'s two bytes, so the recorded offsets stay valid
        // for the second change. The same position may be picked twice.
        entry.question.replace(ideographs[Below(ideographs.size())], 2, Character());
      }
      // The changed question also gets its own answer.
      entry.answer = answerMark + (entry.options.empty() ? Phrase() : std::string(kAnswerLetters[Below(4)]));
      break;
    }
  }
  return entry;
}

std::vector<QuizEntry> QuizEntriesWithRepeats(QuizGenerator& generator, size_t n) {
  std::vector<QuizEntry> entries;
  std::unordered_set<std::string> questions;
  while (entries.size() < n) {
    // Repeats start only after 101 entries and then take about one round in ten. They bypass the
    // questions set, so a repeat's question may equal an earlier one.
    if (entries.size() > 100 && generator.Below(10) == 0) {
      entries.push_back(generator.Repeat(entries[generator.Below(entries.size())]));
      continue;
    }
    QuizEntry entry = generator.Next();
    // A new question that equals an earlier one is dropped, and the loop draws again until it has
    // n entries.
    if (questions.insert(entry.question).second) entries.push_back(std::move(entry));
  }
  return entries;
}

std::string QuizBankText(const std::vector<QuizEntry>& entries) {
  std::string text;
  for (const QuizEntry& entry : entries) {
    // "#" goes only between entries, never before the first.
    if (!text.empty()) text += '#';
    text += entry.Text();
  }
  return text;
}

}  // namespace yz
