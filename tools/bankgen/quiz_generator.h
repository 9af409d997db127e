// Quiz entries made like real ones for measuring near matches: question stems
// that many questions share, filled with words drawn by their frequency from
// an input method's word list, so characters and words repeat across entries
// as they do in a real bank. Uniformly random characters would make near
// matching look easier than it is.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace yz {

// The word list with frequencies that Debian's rime-data-pinyin-simp ships.
inline constexpr std::string_view kWordFrequencyList = "/usr/share/rime-data/pinyin_simp.dict.yaml";

// One entry, GBK: the question line up to its question mark, an options line
// for some, and the answer.
struct QuizEntry {
  std::string question;
  std::string options;
  std::string answer;
  // The entry as a bank holds it: its lines ended by CR LF.
  std::string Text() const;
};

class QuizGenerator {
 public:
  // Reads a word list of tab-separated word, reading and frequency lines
  // (Rime's dictionary format, UTF-8); only words of GB2312 ideographs are
  // kept. Nothing when the file is missing or holds no such words.
  static std::optional<QuizGenerator> FromWordList(std::string_view path, std::uint64_t seed);

  QuizEntry Next();
  // An entry that repeats an earlier one as real banks do: the same question
  // with another answer, the same entry with other punctuation, or the same
  // template question with one or two characters changed and its own answer.
  QuizEntry Repeat(const QuizEntry& earlier);
  // One ideograph, drawn as often as text holds it: what a misreading or an
  // extra character turns out to be.
  std::string Character();
  // A uniform draw below n, from the same sequence.
  size_t Below(size_t n) { return static_cast<size_t>(random_() % n); }
  // A word of two or three ideographs, drawn by its frequency: what another
  // question names in a word's place.
  std::string Word(size_t characters);
  // Whether the list holds the word, of two or three ideographs.
  bool IsWord(std::string_view word) const { return shortWords_.contains(std::string(word)); }

 private:
  // Words of one kind with their cumulative frequencies.
  struct Words {
    std::vector<std::string> text;
    std::vector<double> cumulative;
    const std::string& Draw(std::mt19937_64& random) const;
  };
  std::string Phrase();  // one to three words of two to four characters

  std::mt19937_64 random_;
  Words single_, multi_, fourCharacter_;
  std::unordered_set<std::string> shortWords_;
};

// n entries, the first 1 in 10 of them repeating an earlier one (Repeat), the
// others with questions all different.
std::vector<QuizEntry> QuizEntriesWithRepeats(QuizGenerator& generator, size_t n);

// Plain bank text of the entries, "#" between them.
std::string QuizBankText(const std::vector<QuizEntry>& entries);

}  // namespace yz
