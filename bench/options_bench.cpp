// Questions framed with their options, measured on what players meet. Each
// question of the near-match benchmark's two banks (the generated quiz bank
// and the real-text bank, tools/nearbench) that has an answer is drawn as a
// quiz panel draws it, with four options under it: the right one is the
// entry's answer (or, for an entry that lists options and answers with a
// letter, that option), the others other entries' answers of the same shape.
// A real OCR engine reads each picture as a block (tools/nearbench/
// read_lines.py --block, tesseract; the tool itself never uses it), and the
// reading goes the tool's way: ReadFramedQuestion, SearchWithNearMatches on
// the question part, OptionMarkLine on what that shows.
//
// Printed per bank and size, for all questions and for each layout of the
// options (one a line, two a line, all four on one line): how often the right
// entry is shown first, the right option is marked, a wrong option is marked,
// and why the rest got no mark.
//
//   options_bench                  the tables, then the timed benchmarks
//   options_bench --ocr-requests F the blocks to draw and read, for read_lines.py --block
//   YZ_OPTIONS_MISSES=N            also prints N questions of each kind of miss
//   YZ_BENCH_DATA=DIR              where the prepared data is (build/bench-data)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "bank/question_bank.h"
#include "bank/search.h"
#include "bankgen/quiz_generator.h"
#include "base/codepage.h"
#include "base/files.h"
#include "base/text.h"
#include "bench_support.h"
#include "near/comparable_form.h"
#include "near/near_match.h"
#include "ocr/framed_question.h"
#include "ocr/option_mark.h"

namespace yz {
namespace {

// The helpers both benchmarks share.
using namespace bench;

// The near-match benchmark's banks: the same seed, sizes and queried part.
constexpr std::uint64_t kBankSeed = 20261201;
constexpr std::uint64_t kQuestionSeed = 22;
// A thousand questions of each layout (drawn in equal shares), so that each
// layout's figures stand on their own: its wrong-mark target of 0.5% is five
// questions.
constexpr size_t kQuestionsPerBank = 3000;
constexpr size_t kAbsentPerBank = 500;
constexpr size_t kLargest = 400000;
constexpr size_t kQueriedEntries = 100000;
constexpr size_t kSizes[] = {100000, 400000};
constexpr size_t kLeastQuestionCharacters = 6;
constexpr size_t kMostAnswerCharacters = 16;

constexpr std::string_view kAnswerMark = "答案";

std::string_view Trimmed(std::string_view text) { return Trim(text, " \t\r\n", /*ideographicSpace=*/true); }

// Lines of a block in a request or reading field: "\n" between lines, "\\"
// for a backslash (read_lines.py --block).
std::string EncodeBlock(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (k) out += "\\n";
    for (char c : lines[k]) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  }
  return out;
}

std::vector<std::string> DecodeBlock(std::string_view field) {
  std::vector<std::string> lines(1);
  for (size_t k = 0; k < field.size(); ++k) {
    if (field[k] == '\\' && k + 1 < field.size()) {
      if (field[++k] == 'n') {
        lines.emplace_back();
      } else {
        lines.back() += field[k];
      }
    } else {
      lines.back() += field[k];
    }
  }
  if (lines.size() == 1 && lines[0].empty()) lines.clear();
  return lines;
}

// ---------------------------------------------------------------------------
// The questions.

// An entry as a quiz shows it: its question, and what it answers.
struct Asked {
  std::string question;                 // its first line, GBK
  std::vector<std::string> ownOptions;  // the options it lists, if any
  std::optional<size_t> ownAnswer;      // the one of them its letter names
  std::string answer;                   // what it answers, when no letter
};

std::optional<Asked> Ask(std::string_view entry) {
  constexpr size_t kNone = std::string_view::npos;
  size_t last = kNone;
  for (size_t at = FindOnCharacter(entry, kAnswerMark); at != kNone; at = FindOnCharacter(entry, kAnswerMark, at + 1)) {
    last = at;
  }
  if (last == kNone) return std::nullopt;
  const std::string_view questionPart = entry.substr(0, last);
  std::string_view answer = Trimmed(entry.substr(last + kAnswerMark.size()));
  for (std::string_view colon : {std::string_view("："), std::string_view(":")}) {
    if (answer.starts_with(colon)) answer = Trimmed(answer.substr(colon.size()));
  }
  Asked asked;
  std::vector<std::string> lines;
  ForEachPiece(questionPart, "\n", [&](std::string_view line) {
    if (!Trimmed(line).empty()) lines.emplace_back(Trimmed(line));
  });
  if (lines.empty()) return std::nullopt;
  asked.question = lines[0];
  const std::vector<ComparableUnit> units = ComparableUnits(answer);
  if (units.size() == 1 && units[0] >= 'a' && units[0] <= 'd') {
    // A letter: the entry's own options, on its second line.
    if (lines.size() != 2) return std::nullopt;
    const std::vector<QuestionOption> own = ReadFramedQuestion(std::vector<std::string>{lines[1]}).options;
    if (own.size() != 4) return std::nullopt;
    for (size_t k = 0; k < own.size(); ++k) {
      if (ComparableUnits(own[k].text).empty() || own[k].letter != static_cast<char>('A' + k)) return std::nullopt;
      asked.ownOptions.push_back(own[k].text);
      if (own[k].letter == static_cast<char>('A' + (units[0] - 'a'))) asked.ownAnswer = k;
    }
    return asked;
  }
  if (lines.size() != 1 || units.empty() || Characters(answer).size() > kMostAnswerCharacters) return std::nullopt;
  asked.answer = answer;
  return asked;
}

// How the options are drawn: their marker, and how they are laid out.
constexpr std::array<std::array<const char*, 4>, 10> kMarkerForms = {{
    {"A.", "B.", "C.", "D."},
    {"A．", "B．", "C．", "D．"},
    {"A、", "B、", "C、", "D、"},
    {"A:", "B:", "C:", "D:"},
    {"A：", "B：", "C：", "D："},
    {"A)", "B)", "C)", "D)"},
    {"(A)", "(B)", "(C)", "(D)"},
    {"（A）", "（B）", "（C）", "（D）"},
    {"Ａ．", "Ｂ．", "Ｃ．", "Ｄ．"},
    {"Ａ、", "Ｂ、", "Ｃ、", "Ｄ、"},
}};
enum Layout { kOnePerLine, kTwoPerLine, kOneLine, kLayouts };
constexpr const char* kLayoutNames[] = {"one option a line", "two options a line", "all on one line"};

struct Question {
  size_t entry = 0;
  std::string question;              // as the entry has it, GBK
  std::vector<std::string> options;  // in screen order
  size_t right = 0;                  // the right one's place
  Layout layout = kOnePerLine;
  size_t form = 0;
  std::string drawnQuestion;         // with its number, as drawn
  std::vector<std::string> drawn;    // the picture's lines
  std::string style;                 // read_lines.py's style fields
  std::vector<std::string> reading;  // the lines read, GBK
};

// The panel: a question number now and then, the question wrapped at the
// panel's width, and the options under it.
std::vector<std::string> Draw(Question& q, QuizGenerator& random) {
  const size_t width = 12 + random.Below(9);
  std::string& question = q.drawnQuestion = q.question;
  // A question that has its number already keeps it.
  const size_t numbering = random.Below(8);
  switch (question.starts_with("第") ? 8 : numbering) {
    case 0: question = "第" + std::to_string(1 + random.Below(30)) + "题：" + question; break;
    case 1: question = std::to_string(1 + random.Below(30)) + "." + question; break;
    case 2: question = std::to_string(1 + random.Below(30)) + "、" + question; break;
    default: break;
  }
  std::vector<std::string> lines;
  const std::vector<std::string> characters = Characters(question);
  for (size_t k = 0; k < characters.size(); k += width) lines.push_back(Join(characters, k, k + width));
  std::vector<std::string> options;
  for (size_t k = 0; k < 4; ++k) options.push_back(std::string(kMarkerForms[q.form][k]) + q.options[k]);
  const std::string between = random.Below(2) ? "    " : "　　";
  if (q.layout == kOnePerLine) lines.insert(lines.end(), options.begin(), options.end());
  if (q.layout == kTwoPerLine) {
    lines.push_back(options[0] + between + options[1]);
    lines.push_back(options[2] + between + options[3]);
  }
  if (q.layout == kOneLine) lines.push_back(Join(options, 0, 4, between));
  return lines;
}

// The answers of the queried entries by shape, to draw wrong options from:
// a number with a number, and of about the same length.
class AnswerPool {
 public:
  void Add(const std::string& answer) { byShape_[Shape(answer)].push_back(answer); }
  // Three answers of the shape of right, each unlike it and the others.
  std::optional<std::vector<std::string>> Wrong(const std::string& right, QuizGenerator& random) const {
    const auto [digit, length] = Shape(right);
    std::vector<const std::vector<std::string>*> near;
    for (size_t spread = 0; spread <= 2 && Count(near) < 40; ++spread) {
      near.clear();
      for (long l = static_cast<long>(length) - static_cast<long>(spread); l <= static_cast<long>(length + spread); ++l) {
        const auto found = byShape_.find({digit, l < 0 ? 0 : static_cast<size_t>(l)});
        if (found != byShape_.end()) near.push_back(&found->second);
      }
    }
    const size_t total = Count(near);
    if (total < 40) return std::nullopt;
    std::vector<std::string> wrong;
    std::set<std::vector<ComparableUnit>> seen = {ComparableUnits(right)};
    for (int tries = 0; wrong.size() < 3 && tries < 100; ++tries) {
      size_t pick = random.Below(total);
      for (const auto* answers : near) {
        if (pick < answers->size()) {
          if (seen.insert(ComparableUnits((*answers)[pick])).second) wrong.push_back((*answers)[pick]);
          break;
        }
        pick -= answers->size();
      }
    }
    if (wrong.size() < 3) return std::nullopt;
    return wrong;
  }

 private:
  static std::pair<bool, size_t> Shape(const std::string& answer) {
    const std::vector<ComparableUnit> units = ComparableUnits(answer);
    return {!units.empty() && units[0] >= '0' && units[0] <= '9', units.size()};
  }
  static size_t Count(const std::vector<const std::vector<std::string>*>& lists) {
    size_t n = 0;
    for (const auto* list : lists) n += list->size();
    return n;
  }
  std::map<std::pair<bool, size_t>, std::vector<std::string>> byShape_;
};

// Every block read_lines.py --block has read: request to reading.
const std::unordered_map<std::string, std::string>& Readings() {
  static const auto readings = ReadReadings("ocr-block-readings.tsv");
  return readings;
}

struct Suite {
  std::string name;
  std::vector<std::string> entries;  // GBK, kLargest of them
  std::vector<Question> questions;   // those read
  std::vector<Question> absent;      // those read, of questions no entry was made from
  std::vector<std::string> requests;
  size_t unread = 0;
};

// Draws the question with its options, in an order of the panel's own, and
// keeps it with its reading (or counts it unread).
void AddDrawn(Suite& suite, Question q, const std::string& right, QuizGenerator& random, std::vector<Question>& into) {
  for (size_t k = q.options.size() - 1; k > 0; --k) std::swap(q.options[k], q.options[random.Below(k + 1)]);
  q.right = static_cast<size_t>(std::find(q.options.begin(), q.options.end(), right) - q.options.begin());
  q.form = random.Below(kMarkerForms.size());
  q.layout = static_cast<Layout>(random.Below(kLayouts));
  q.drawn = Draw(q, random);
  q.style = DrawStyle(random);
  std::vector<std::string> utf8;
  for (const std::string& line : q.drawn) utf8.push_back(Utf8Of(line));
  const std::string request = q.style + "\t" + EncodeBlock(utf8);
  suite.requests.push_back(request);
  const auto reading = Readings().find(request);
  if (reading == Readings().end()) {
    ++suite.unread;
    return;
  }
  for (const std::string& line : DecodeBlock(reading->second)) q.reading.push_back(GbkOf(line));
  into.push_back(std::move(q));
}

// The questions of the queried entries, and as many of questions no entry
// was made from (absentSource), each with its own answer among three others.
void MakeQuestions(Suite& suite, std::uint64_t seed, const std::function<std::optional<Asked>()>& absentSource) {
  auto random = *QuizGenerator::FromWordList(kWordFrequencyList, seed);
  AnswerPool pool;
  std::vector<std::optional<Asked>> asked(kQueriedEntries);
  for (size_t e = 0; e < kQueriedEntries; ++e) {
    asked[e] = Ask(suite.entries[e]);
    if (asked[e] && !asked[e]->answer.empty()) pool.Add(asked[e]->answer);
  }
  for (size_t made = 0, tries = 0; made < kQuestionsPerBank && tries < 100 * kQuestionsPerBank; ++tries) {
    const size_t entry = random.Below(kQueriedEntries);
    if (!asked[entry] || ComparableDoubleByteCount(asked[entry]->question) < kLeastQuestionCharacters) continue;
    const Asked& a = *asked[entry];
    Question q;
    q.entry = entry;
    q.question = a.question;
    std::string right;
    if (a.ownAnswer) {
      q.options = a.ownOptions;
      right = a.ownOptions[*a.ownAnswer];
    } else {
      const auto wrong = pool.Wrong(a.answer, random);
      if (!wrong) continue;
      right = a.answer;
      q.options = *wrong;
      q.options.push_back(right);
    }
    AddDrawn(suite, std::move(q), right, random, suite.questions);
    ++made;
  }
  for (size_t made = 0, tries = 0; made < kAbsentPerBank && tries < 100 * kAbsentPerBank; ++tries) {
    const std::optional<Asked> a = absentSource();
    if (!a || a->answer.empty() || ComparableDoubleByteCount(a->question) < kLeastQuestionCharacters) continue;
    const auto wrong = pool.Wrong(a->answer, random);
    if (!wrong) continue;
    Question q;
    q.entry = SIZE_MAX;
    q.question = a->question;
    q.options = *wrong;
    q.options.push_back(a->answer);
    AddDrawn(suite, std::move(q), a->answer, random, suite.absent);
    ++made;
  }
}

// A question about a poem no entry was made from: its author, or the half
// line after one of its half lines, as the real-text bank asks (title, author
// and lines on lines of their own, or "《title》author" on the first).
std::optional<Asked> AskAbout(std::string_view poem, QuizGenerator& random) {
  std::vector<std::string> lines;
  ForEachPiece(poem, "\n", [&](std::string_view line) {
    if (!Trimmed(line).empty()) lines.emplace_back(Trimmed(line));
  });
  if (lines.size() < 2) return std::nullopt;
  std::string title = lines[0], author;
  size_t body = 1;
  if (const size_t close = title.find("》"); title.starts_with("《") && close != std::string::npos) {
    author = title.substr(close + std::string_view("》").size());
    title = title.substr(std::string_view("《").size(), close - std::string_view("《").size());
  } else {
    author = lines[1];
    body = 2;
  }
  Asked asked;
  if (random.Below(2) == 0 || body >= lines.size()) {
    if (author.empty() || title.empty()) return std::nullopt;
    asked.question = "《" + title + "》的作者是谁？";
    asked.answer = author;
    return asked;
  }
  std::vector<std::string> halves;
  for (size_t l = body; l < lines.size(); ++l) {
    ForEachPiece(lines[l], "，", [&](std::string_view piece) {
      ForEachPiece(piece, "。", [&](std::string_view half) {
        if (!Trimmed(half).empty()) halves.emplace_back(Trimmed(half));
      });
    });
  }
  if (halves.size() < 2) return std::nullopt;
  const size_t k = random.Below(halves.size() - 1);
  asked.question = "“" + halves[k] + "”的下一句是什么？";
  asked.answer = halves[k + 1];
  return asked;
}

std::vector<Suite>& Suites() {
  static std::vector<Suite> suites = [] {
    std::vector<Suite> all;
    auto generator = QuizGenerator::FromWordList(kWordFrequencyList, kBankSeed);
    if (!generator) {
      std::fprintf(stderr, "options_bench: cannot read the word list %s (tools/install-deps.sh installs it)\n",
                   std::string(kWordFrequencyList).c_str());
      std::exit(1);
    }
    Suite generated;
    generated.name = "generated";
    for (const QuizEntry& entry : QuizEntriesWithRepeats(*generator, kLargest)) generated.entries.push_back(entry.Text());
    auto absent = *QuizGenerator::FromWordList(kWordFrequencyList, kQuestionSeed + 1000);
    MakeQuestions(generated, kQuestionSeed, [&] { return Ask(absent.Next().Text()); });
    all.push_back(std::move(generated));
    Suite real;
    real.name = "real text";
    real.entries = ReadUtf8Entries(DataDir() + "/poetry-bank.txt");
    if (real.entries.size() < kLargest) {
      std::printf("\noptions_bench: no real-text bank of %zu entries in %s, so its figures are skipped: `make bench` "
                  "prepares it (tools/nearbench/poetry_bank.py)\n",
                  kLargest, DataDir().c_str());
    } else {
      real.entries.resize(kLargest);
      const std::vector<std::string> poems = ReadUtf8Entries(DataDir() + "/poetry-absent.txt");
      auto random = *QuizGenerator::FromWordList(kWordFrequencyList, kQuestionSeed + 1001);
      size_t next = 0;
      MakeQuestions(real, kQuestionSeed + 1, [&]() -> std::optional<Asked> {
        if (poems.empty()) return std::nullopt;
        return AskAbout(poems[next++ % poems.size()], random);
      });
      all.push_back(std::move(real));
    }
    return all;
  }();
  return suites;
}

// ---------------------------------------------------------------------------
// The questions through the tool.

enum Miss { kNone, kNotFirstOptionsSearched, kNotFirst, kOptionsUnread, kRightUnread, kNoMarkOther, kWrongMark, kMisses };
constexpr const char* kMissNames[] = {"",
                                      "right entry not first: options searched too",
                                      "right entry not first: the question misread",
                                      "no mark: fewer than two options read",
                                      "no mark: the right option misread",
                                      "no mark: otherwise",
                                      "wrong option marked"};

struct Outcome {
  bool rightFirst = false;
  bool optionsRead = false;   // at least two markers read
  bool rightRead = false;     // the right option's letter and text read as drawn (comparable form)
  bool optionsSearched = false;  // the search text is longer than the question drawn: options went in
  bool shows = false;         // an entry is shown
  char marked = 0;            // the letter marked, or 0
  std::string searched, mark;
  long first = -1;
};

struct Run {
  const Suite* suite = nullptr;
  size_t size = 0;
  std::shared_ptr<const BankSnapshot> snapshot;
  std::vector<Outcome> outcomes;
  // Of the questions no entry was made from, those the bank does not hold
  // either (the generated bank repeats its templates).
  std::vector<std::pair<const Question*, Outcome>> absent;
  size_t absentHeld = 0;
};

char MarkedLetter(std::string_view mark) {
  // "选" then the letter in either width.
  if (mark.size() < 3) return 0;
  const auto c = static_cast<unsigned char>(mark[2]);
  if (c >= 'A' && c <= 'D') return static_cast<char>(c);
  if (c == 0xA3 && mark.size() > 3) return static_cast<char>('A' + (static_cast<unsigned char>(mark[3]) - 0xC1));
  return 0;
}

bool Contains(const std::vector<ComparableUnit>& text, const std::vector<ComparableUnit>& part) {
  return std::search(text.begin(), text.end(), part.begin(), part.end()) != text.end();
}

Outcome Evaluate(const BankSnapshot& bank, const Question& q) {
  Outcome o;
  const FramedQuestion framed = ReadFramedQuestion(q.reading);
  o.searched = framed.searchText;
  o.optionsRead = !framed.options.empty();
  const char rightLetter = static_cast<char>('A' + q.right);
  for (const QuestionOption& option : framed.options) {
    if (option.letter == rightLetter && ComparableUnits(option.text) == ComparableUnits(q.options[q.right])) {
      o.rightRead = true;
    }
  }
  o.optionsSearched = ComparableUnits(framed.searchText).size() > ComparableUnits(q.drawnQuestion).size() + 2;
  const std::optional<SearchResult> shown =
      SearchWithNearMatches(bank, framed.searchText, {.answersOption = AnswersOneOf(framed.options)});
  o.shows = !shown->entries.empty();
  if (!shown->entries.empty()) {
    o.first = static_cast<long>(shown->entries[0]);
    o.rightFirst = shown->entries[0] == q.entry ||
                   Contains(ComparableUnits(bank.Entry(shown->entries[0])), ComparableUnits(q.question));
  }
  o.mark = OptionMarkLine(bank, *shown, framed.options);
  o.marked = MarkedLetter(o.mark);
  return o;
}

Miss MissOf(const Question& q, const Outcome& o) {
  if (o.marked) return o.marked == static_cast<char>('A' + q.right) ? kNone : kWrongMark;
  if (!o.rightFirst) return o.optionsSearched ? kNotFirstOptionsSearched : kNotFirst;
  if (!o.optionsRead) return kOptionsUnread;
  if (!o.rightRead) return kRightUnread;
  return kNoMarkOther;
}

std::unique_ptr<Run> EvaluateRun(const Suite& suite, size_t size) {
  auto run = std::make_unique<Run>();
  run->suite = &suite;
  run->size = size;
  std::string plain;
  for (size_t e = 0; e < size; ++e) {
    if (e) plain += '#';
    plain += suite.entries[e];
  }
  run->snapshot = BankSnapshot::FromPlainText(plain);
  NearIndexOf(*run->snapshot);
  SearchBank(*run->snapshot, "vq");  // the tool's first search converts full-width entries once
  for (const Question& q : suite.questions) run->outcomes.push_back(Evaluate(*run->snapshot, q));
  for (const Question& q : suite.absent) {
    if (!SearchBank(*run->snapshot, q.question)->entries.empty()) {
      ++run->absentHeld;
      continue;
    }
    run->absent.emplace_back(&q, Evaluate(*run->snapshot, q));
  }
  return run;
}

constexpr size_t kRunSlots = 4;

const Run* RunAt(size_t k) {
  static std::array<std::unique_ptr<Run>, kRunSlots> runs;
  if (k / 2 >= Suites().size()) return nullptr;
  if (!runs[k]) runs[k] = EvaluateRun(Suites()[k / 2], kSizes[k % 2]);
  return runs[k].get();
}

// ---------------------------------------------------------------------------
// The tables.

struct Tally {
  size_t questions = 0, rightFirst = 0, rightMarked = 0, wrongMarked = 0, optionsRead = 0;
  std::array<size_t, kMisses> misses{};
  void Add(const Question& q, const Outcome& o) {
    ++questions;
    rightFirst += o.rightFirst;
    optionsRead += o.optionsRead;
    const Miss miss = MissOf(q, o);
    rightMarked += miss == kNone;
    wrongMarked += miss == kWrongMark;
    ++misses[miss];
  }
  double Share(size_t n) const {
    return questions ? 100.0 * static_cast<double>(n) / static_cast<double>(questions) : std::nan("");
  }
};

void PrintRow(const char* name, const Tally& t) {
  if (!t.questions) return;
  std::printf("%-24s %9zu %10.1f%% %10.1f%% %12.1f%% %11.1f%%\n", name, t.questions, t.Share(t.optionsRead),
              t.Share(t.rightFirst), t.Share(t.rightMarked), t.Share(t.wrongMarked));
}

// The share of the questions not in the bank, in %, whose outcome counts.
template <typename F>
double AbsentShare(const Run& run, F counted) {
  const auto n = std::count_if(run.absent.begin(), run.absent.end(), [&](const auto& a) { return counted(a.second); });
  return run.absent.empty() ? std::nan("") : 100.0 * static_cast<double>(n) / static_cast<double>(run.absent.size());
}

// The questions of one layout, or all of them (kLayouts).
Tally TallyOf(const Run& run, Layout layout = kLayouts) {
  Tally tally;
  for (size_t k = 0; k < run.outcomes.size(); ++k) {
    const Question& q = run.suite->questions[k];
    if (layout == kLayouts || q.layout == layout) tally.Add(q, run.outcomes[k]);
  }
  return tally;
}

void PrintCauses(const char* name, const Tally& t) {
  std::printf("  %s:", name);
  for (size_t m = kNotFirstOptionsSearched; m < kMisses; ++m) std::printf(" %s %zu;", kMissNames[m], t.misses[m]);
  std::printf("\n");
}

void PrintRun(const Run& run) {
  const Suite& suite = *run.suite;
  std::printf("\n== options framed with the question, %s bank, %zu entries\n", suite.name.c_str(), run.size);
  std::printf("%-24s %9s %11s %11s %13s %12s\n", "drawn", "questions", "options", "right 1st", "right marked",
              "wrong marked");
  std::array<Tally, kMarkerForms.size()> byForm;
  for (size_t k = 0; k < run.outcomes.size(); ++k) {
    byForm[suite.questions[k].form].Add(suite.questions[k], run.outcomes[k]);
  }
  const Tally total = TallyOf(run);
  PrintRow("all", total);
  for (size_t l = 0; l < kLayouts; ++l) PrintRow(kLayoutNames[l], TallyOf(run, static_cast<Layout>(l)));
  for (size_t f = 0; f < kMarkerForms.size(); ++f) {
    const std::string name = "  marker " + Utf8Of(kMarkerForms[f][0]);
    PrintRow(name.c_str(), byForm[f]);
  }
  size_t ownAnswer = 0;
  for (const auto& [q, o] : run.absent) ownAnswer += o.marked == static_cast<char>('A' + q->right);
  std::printf("%-24s %9zu %11s shows an entry %.1f%%, marks an option %.1f%% (%zu of them its own answer; %zu more "
              "held by the bank, left out)\n",
              "not in the bank", run.absent.size(), "", AbsentShare(run, [](const Outcome& o) { return o.shows; }),
              AbsentShare(run, [](const Outcome& o) { return o.marked != 0; }), ownAnswer, run.absentHeld);
  std::printf("questions without the right mark, by cause:\n");
  PrintCauses("all", total);
  for (size_t l = 0; l < kLayouts; ++l) PrintCauses(kLayoutNames[l], TallyOf(run, static_cast<Layout>(l)));
  if (suite.unread) std::printf("(%zu drawn questions have no reading: tools/bench.sh has the engine read them)\n", suite.unread);
}

void PrintQuestion(const Run& run, const Question& q, const Outcome& o) {
  std::printf("\n  drawn:   ");
  for (const std::string& line : q.drawn) std::printf("%s / ", Utf8Of(line).c_str());
  std::printf("\n  read:    ");
  for (const std::string& line : q.reading) std::printf("%s / ", Utf8Of(line).c_str());
  std::printf("\n  searched: %s\n", Utf8Of(o.searched).c_str());
  std::string mark = Utf8Of(o.mark);
  std::replace(mark.begin(), mark.end(), '\r', ' ');
  std::replace(mark.begin(), mark.end(), '\n', ' ');
  if (!mark.empty()) std::printf("  mark:    %s\n", mark.c_str());
  const auto excerpt = [&](size_t entry) {
    std::string text = Utf8Of(CutOnCharacter(run.snapshot->Entry(entry), 100));
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', '/');
    return text;
  };
  if (o.first >= 0 && static_cast<size_t>(o.first) != q.entry) {
    std::printf("  first:   %s\n", excerpt(static_cast<size_t>(o.first)).c_str());
  }
  if (q.entry != SIZE_MAX) std::printf("  entry:   %s\n", excerpt(q.entry).c_str());
}

void PrintMisses(const Run& run, size_t perKind) {
  std::printf("\nquestions without the right mark, %s, %zu entries (YZ_OPTIONS_MISSES=%zu):\n", run.suite->name.c_str(),
              run.size, perKind);
  for (size_t m = kNotFirstOptionsSearched; m < kMisses; ++m) {
    size_t shown = 0;
    for (size_t k = 0; k < run.outcomes.size() && shown < perKind; ++k) {
      const Question& q = run.suite->questions[k];
      const Outcome& o = run.outcomes[k];
      if (MissOf(q, o) != m) continue;
      ++shown;
      std::printf("[%s; %s] right %c", kMissNames[m], kLayoutNames[q.layout], static_cast<char>('A' + q.right));
      PrintQuestion(run, q, o);
    }
  }
  size_t shown = 0;
  for (const auto& [q, o] : run.absent) {
    if (!o.shows || shown++ == perKind) continue;
    std::printf("[not in the bank: an entry shown]");
    PrintQuestion(run, *q, o);
  }
}

void PrintTargets(const std::vector<const Run*>& runs) {
  std::printf("\n== targets for options framed with the question (figure per bank; * where it is not reached)\n%-54s",
              "target");
  for (const Run* run : runs) std::printf(" %10.10s %3zuk", run->suite->name.c_str(), run->size / 1000);
  std::printf("\n");
  // Each target holds for all questions and for each layout on its own.
  auto line = [&](const std::string& name, Layout layout, auto figure, auto reached) {
    std::printf("%-54s", name.c_str());
    for (const Run* run : runs) {
      const double value = figure(TallyOf(*run, layout));
      if (std::isnan(value)) {
        std::printf(" %14s ", "-");
      } else {
        std::printf(" %14.1f%s", value, reached(value) ? " " : "*");
      }
    }
    std::printf("\n");
  };
  for (size_t l = 0; l <= kLayouts; ++l) {
    const auto layout = static_cast<Layout>(l);
    const std::string of = std::string(l == kLayouts ? "all layouts" : kLayoutNames[l]) + ": ";
    line(of + "right entry first, % (>= 95)", layout, [](const Tally& t) { return t.Share(t.rightFirst); },
         [](double v) { return v >= 95; });
    line(of + "right option marked, % (>= 90)", layout, [](const Tally& t) { return t.Share(t.rightMarked); },
         [](double v) { return v >= 90; });
    line(of + "wrong option marked, % (<= 0.5)", layout, [](const Tally& t) { return t.Share(t.wrongMarked); },
         [](double v) { return v <= 0.5; });
  }
  std::printf("%-54s", "not in the bank showing nothing, %");
  for (const Run* run : runs) {
    std::printf(" %14.1f ", AbsentShare(*run, [](const Outcome& o) { return !o.shows; }));
  }
  std::printf("\n");
}

void PrintTables() {
  std::vector<const Run*> runs;
  for (size_t k = 0; k < kRunSlots; ++k) {
    if (const Run* run = RunAt(k)) runs.push_back(run);
  }
  const char* misses = std::getenv("YZ_OPTIONS_MISSES");
  for (const Run* run : runs) {
    PrintRun(*run);
    if (misses && std::atoi(misses) > 0) PrintMisses(*run, static_cast<size_t>(std::atoi(misses)));
  }
  PrintTargets(runs);
}

bool WriteRequests(const std::string& path) {
  std::set<std::string> requests;
  for (const Suite& suite : Suites()) {
    requests.insert(suite.requests.begin(), suite.requests.end());
    if (suite.unread) std::printf("options_bench: %s bank: %zu questions not read yet\n", suite.name.c_str(), suite.unread);
  }
  std::string out;
  for (const std::string& request : requests) out += request + "\n";
  std::printf("options_bench: %zu questions to draw and read -> %s\n", requests.size(), path.c_str());
  return WriteWholeFile(path, out);
}

// ---------------------------------------------------------------------------
// Timed: what reading the options and marking one add to an OCR search.

void BM_ReadAndMark(benchmark::State& state) {
  const Run* run = RunAt(static_cast<size_t>(state.range(0)));
  if (!run) return state.SkipWithError("no real-text bank: tools/nearbench/prepare.sh makes it");
  if (run->suite->questions.empty()) return state.SkipWithError("no readings: tools/nearbench/prepare-options.sh");
  // The search results, made once: only the reading and the mark are timed.
  std::vector<SearchResult> shown;
  for (const Question& q : run->suite->questions) {
    shown.push_back(*SearchWithNearMatches(*run->snapshot, ReadFramedQuestion(q.reading).searchText));
  }
  size_t k = 0, marked = 0;
  for (auto _ : state) {
    const Question& q = run->suite->questions[k];
    const FramedQuestion framed = ReadFramedQuestion(q.reading);
    marked += !OptionMarkLine(*run->snapshot, shown[k], framed.options).empty();
    k = (k + 1) % shown.size();
  }
  state.SetLabel(run->suite->name + " " + std::to_string(run->size / 1000) + "k");
  state.counters["marked_share"] = static_cast<double>(marked) / static_cast<double>(state.iterations());
}

}  // namespace
}  // namespace yz

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--ocr-requests") return yz::WriteRequests(argv[2]) ? 0 : 1;
  benchmark::Initialize(&argc, argv);
  if (const std::string filter = benchmark::GetBenchmarkFilter(); filter.empty() || filter == "." || filter == "all") {
    yz::PrintTables();
  }
  std::printf("\n");
  std::fflush(stdout);
  for (long k = 0; k < static_cast<long>(yz::kRunSlots); ++k) {
    benchmark::RegisterBenchmark("BM_ReadAndMark", yz::BM_ReadAndMark)->Arg(k)->Unit(benchmark::kMicrosecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
