// Near matches measured on what players meet, on two banks of 100,000 and
// 400,000 entries each (fixed seeds):
//  - a generated quiz bank (tools/bankgen), with repeats made on purpose;
//  - a bank of real text, poems, ci and classics and questions made from
//    them (tools/nearbench/poetry_bank.py writes it under build/bench-data).
// Queries are lines of the first 100,000 entries, so both sizes answer the
// same ones: lines drawn as a game draws them and read back by a real OCR
// engine (tools/nearbench/read_lines.py, tesseract; the tool itself never
// uses it), lines corrupted as OCR corrupts them, and lines no entry holds.
//
// A query is answered right when the first entry shown is its own, or holds
// the same words: its comparable form contains the line's. That is the
// result of SearchWithNearMatches, the exact search and then the near
// matches; the ranking alone (NearMatchIndex::Rank) is timed, and the rule of
// what is shown is swept over both banks.
//
//   near_match_bench                  the tables, then the timed benchmarks
//   near_match_bench --ocr-requests F the lines to draw and read, for read_lines.py
//   near_match_bench --training-requests F N
//                                     N lines of text no query is made from, drawn
//                                     alike, for the look-alike table (lookalikes.sh)
//   YZ_NEAR_DUMP=F                    each query's best match and rivals, for study
//   YZ_NEAR_MISSES=N                  also prints N missed queries of each kind
//   YZ_NEAR_QUICK=1                   the 100,000-entry banks alone, the tables alone
//   YZ_BENCH_DATA=DIR                 where the prepared data is (build/bench-data)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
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

#include "bank/bank_file.h"
#include "bank/near_match.h"
#include "bank/question_bank.h"
#include "bank/search.h"
#include "bankgen/quiz_generator.h"
#include "toolkit/codepage.h"
#include "toolkit/files.h"
#include "toolkit/text.h"

#ifndef YZ_BENCH_DATA_DIR
#define YZ_BENCH_DATA_DIR "build/bench-data"
#endif

namespace yz {
namespace {

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }
// The thread's processor time: what a load costs when other work shares the
// cores, as it does on a shared build machine.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

constexpr std::uint64_t kBankSeed = 20261201;
constexpr std::uint64_t kQuerySeed = 7;
// The seed of the lines the look-alike table is learned from.
constexpr std::uint64_t kTrainingSeed = 20261213;
constexpr size_t kQueriesPerKind = 500;
constexpr size_t kLargest = 400000;
constexpr size_t kQueriedEntries = 100000;
constexpr size_t kSizes[] = {100000, 400000};
// A query line holds at least this many Chinese characters: shorter ones are
// titles and names that a question line seldom is.
constexpr size_t kLeastLineCharacters = 6;

enum Kind {
  kOcrFirst, kOcrMiddle,                                                   // drawn and read by the engine
  kOneMisread, kTwoMisread, kDropped, kInserted, kPunctuation, kPrefix,    // corrupted as the engine does
  kMiddleNumbered,                                                         // a middle line, numbered, one misread
  kOcrAbsent, kAbsent,                                                     // lines no entry holds, read or clean
  kKinds
};
constexpr const char* kKindNames[] = {"OCR first line", "OCR middle line", "1 misread",   "2 misread",
                                      "dropped",        "inserted",        "punctuation", "numbered (12.)",
                                      "middle+no.+1 misread", "OCR absent", "absent"};
bool IsAbsent(int kind) { return kind == kOcrAbsent || kind == kAbsent; }
bool IsRead(int kind) { return kind == kOcrFirst || kind == kOcrMiddle || kind == kOcrAbsent; }

// GBK's "答案：", which ends the question part of a line.
constexpr std::string_view kAnswerMark = "\xB4\xF0\xB0\xB8\xA3\xBA";

std::string ShownUtf8(std::string_view gbk) {
  std::string out = FromUtf16Lossy(ToUtf16Lossy(gbk, CodePage::kGbk), CodePage::kUtf8);
  std::replace(out.begin(), out.end(), '\r', ' ');
  std::replace(out.begin(), out.end(), '\n', '/');
  return out;
}

// ---------------------------------------------------------------------------
// Lines of entries, as the game shows them.

// The characters of a GBK text, each as its bytes.
std::vector<std::string> Characters(std::string_view text) {
  std::vector<std::string> out;
  for (size_t k = 0; k < text.size();) {
    const size_t n = IsLeadByte(text[k]) && k + 1 < text.size() ? 2 : 1;
    out.emplace_back(text.substr(k, n));
    k += n;
  }
  return out;
}

std::string Join(const std::vector<std::string>& characters, size_t from = 0, size_t to = SIZE_MAX) {
  std::string out;
  for (size_t k = from; k < std::min(to, characters.size()); ++k) out += characters[k];
  return out;
}

// A double-byte character that is neither punctuation nor a full-width letter or digit.
bool IsIdeograph(const std::string& c) { return c.size() == 2 && ComparableDoubleByteCount(c) == 1; }

// The entry's lines as a question shows them: without the answer, trimmed.
std::vector<std::string> QuestionLines(std::string_view entry) {
  std::vector<std::string> lines;
  ForEachPiece(entry, "\n", [&](std::string_view line) {
    std::vector<std::string> characters = Characters(line);
    for (size_t k = 0; k < characters.size(); ++k) {
      if (Join(characters, k, k + 3) == kAnswerMark) characters.resize(k);
    }
    while (!characters.empty() && (characters.back() == "\r" || characters.back() == " " ||
                                   characters.back() == "\xA1\xA1")) {
      characters.pop_back();
    }
    if (!characters.empty()) lines.push_back(Join(characters));
  });
  return lines;
}

// The lines as a panel width characters wide shows them.
std::vector<std::string> DisplayLines(std::string_view entry, size_t width) {
  std::vector<std::string> out;
  for (const std::string& line : QuestionLines(entry)) {
    const std::vector<std::string> characters = Characters(line);
    for (size_t k = 0; k < characters.size(); k += width) out.push_back(Join(characters, k, k + width));
  }
  return out;
}

bool LongEnough(std::string_view line) { return ComparableDoubleByteCount(line) >= kLeastLineCharacters; }

// The first line, or the second when the entry has one: a line of the
// panel, which is what a capture of the question region holds.
std::optional<std::string> FirstLine(std::string_view entry, size_t width) {
  const std::vector<std::string> lines = DisplayLines(entry, width);
  if (lines.empty() || !LongEnough(lines[0])) return std::nullopt;
  return lines[0];
}

std::optional<std::string> MiddleLine(std::string_view entry, size_t width, QuizGenerator& random) {
  const std::vector<std::string> lines = DisplayLines(entry, width);
  if (lines.size() < 2) return std::nullopt;
  const std::string& line = lines.size() == 2 ? lines[1] : lines[1 + random.Below(lines.size() - 2)];
  if (!LongEnough(line)) return std::nullopt;
  return line;
}

// What the OCR search puts into the search box for the entry: its first
// line, or its first two display lines joined as the search joins two
// recognised lines.
std::optional<std::string> Recognised(std::string_view entry, QuizGenerator& random) {
  const size_t width = 12 + random.Below(5);
  const std::vector<std::string> lines = QuestionLines(entry);
  if (lines.empty() || !LongEnough(lines[0])) return std::nullopt;
  const std::vector<std::string> characters = Characters(lines[0]);
  if (characters.size() > width) return Join(characters, 0, random.Below(4) == 0 ? width : 2 * width);
  if (lines.size() > 1 && random.Below(2) == 0) return lines[0] + Join(Characters(lines[1]), 0, width);
  return lines[0];
}

// ---------------------------------------------------------------------------
// The synthetic corruptions.

// Punctuation as OCR gives it back: half width, or dropped, or doubled with
// stray spaces.
std::string ChangePunctuation(std::string_view text, QuizGenerator& random) {
  static const std::map<std::string, std::string> kHalf = {
      {"？", "?"}, {"，", ","}, {"：", ":"}, {"“", "\""}, {"”", "\""}, {"《", "<"}, {"》", ">"}, {"．", "."},
      {"　", " "}, {"、", ","}, {"。", "-"}, {"；", ";"}, {"！", "!"}};
  const size_t mode = random.Below(3);
  std::string out;
  for (const std::string& c : Characters(text)) {
    const bool punctuation = kHalf.contains(c);
    if (!punctuation) {
      out += c;
    } else if (mode == 0) {
      out += kHalf.at(c);
    } else if (mode == 2) {
      out += c + (random.Below(2) ? c : " ");
    }
  }
  return out == text ? out + "?" : out;
}

std::string QuestionNumber(QuizGenerator& random) {
  const std::string n = std::to_string(1 + random.Below(60));
  const std::string numbers[] = {n + ".", n + "、", n + " ", "\xA3\xB1\xA3\xAE" /* １． */, "第" + n + "题",
                                 "第" + n + "题："};
  return numbers[random.Below(std::size(numbers))];
}

std::string Corrupt(Kind kind, std::string_view text, QuizGenerator& random) {
  std::vector<std::string> characters = Characters(text);
  std::vector<size_t> ideographs;
  for (size_t k = 0; k < characters.size(); ++k) {
    if (IsIdeograph(characters[k])) ideographs.push_back(k);
  }
  auto misread = [&](size_t k) {
    std::string other;
    do other = random.Character();
    while (other == characters[k]);
    characters[k] = other;
  };
  switch (kind) {
    case kOneMisread:
      misread(ideographs[random.Below(ideographs.size())]);
      break;
    case kTwoMisread: {
      const size_t first = random.Below(ideographs.size());
      size_t second = random.Below(ideographs.size() - 1);
      if (second >= first) ++second;
      misread(ideographs[first]);
      misread(ideographs[second]);
      break;
    }
    case kDropped:
      characters.erase(characters.begin() + static_cast<long>(ideographs[random.Below(ideographs.size())]));
      break;
    case kInserted:
      characters.insert(characters.begin() + 1 + static_cast<long>(random.Below(characters.size() - 1)),
                        random.Character());
      break;
    case kPunctuation:
      return ChangePunctuation(text, random);
    case kPrefix:
      return QuestionNumber(random) + std::string(text);
    case kMiddleNumbered:
      misread(ideographs[random.Below(ideographs.size())]);
      return QuestionNumber(random) + Join(characters);
    default:
      break;
  }
  return Join(characters);
}

// ---------------------------------------------------------------------------
// Drawing styles and the engine's readings.

// How a game draws a question line: read_lines.py's fields but the line.
std::string DrawStyle(QuizGenerator& random) {
  static const char* const kFonts[] = {"WenQuanYi-Micro-Hei", "Noto-Sans-CJK-SC", "Noto-Sans-CJK-SC-Bold",
                                       "Noto-Serif-CJK-SC", "Noto-Serif-CJK-SC-Bold"};
  // Text and panel colours: dark on light, light on dark, coloured panels.
  static const char* const kColours[][2] = {
      {"#000000", "#ffffff"}, {"#3b2f1e", "#f3e9d2"}, {"#1a1a1a", "#d8e4ee"}, {"#ffffff", "#1d2b3a"},
      {"#f0e6c8", "#2b2b2b"}, {"#e8e8e8", "#3a2a1a"}, {"#ffffff", "#9b2226"}, {"#ffe8a3", "#5a3a10"},
      {"#ffffff", "#2e7d32"}, {"#fdf6e3", "#6a4c93"}, {"#0b2545", "#8ecae6"}, {"#ffd166", "#073b4c"}};
  static const char* const kEffects[] = {"plain", "plain", "plain", "plain", "plain",
                                         "plain", "blur",  "noise", "jpeg",  "jpeg"};
  const auto& colours = kColours[random.Below(std::size(kColours))];
  const std::string font = kFonts[random.Below(std::size(kFonts))];
  const std::string size = std::to_string(12 + random.Below(9));
  return font + "\t" + size + "\t" + colours[0] + "\t" + colours[1] + "\t" + kEffects[random.Below(std::size(kEffects))];
}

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

std::string DataDir() {
  const char* dir = std::getenv("YZ_BENCH_DATA");
  return dir && *dir ? dir : YZ_BENCH_DATA_DIR;
}

// Every reading read_lines.py has made: style and UTF-8 line to reading.
const std::unordered_map<std::string, std::string>& Readings() {
  static const auto readings = [] {
    std::unordered_map<std::string, std::string> map;
    ForEachUtf8Piece(ReadWholeFile(DataDir() + "/ocr-readings.tsv"), '\n', [&](std::string_view row) {
      const size_t tab = row.rfind('\t');
      if (tab == std::string_view::npos || std::count(row.begin(), row.end(), '\t') != 6) return;
      map[std::string(row.substr(0, tab))] = std::string(row.substr(tab + 1));
    });
    return map;
  }();
  return readings;
}

// ---------------------------------------------------------------------------
// The two banks and their queries.

struct Query {
  Kind kind = kOcrFirst;
  size_t entry = SIZE_MAX;  // the entry the line was taken from; none for absent ones
  std::string clean;        // the line as the entry shows it
  std::string text;         // what is searched
  std::string style;        // how it was drawn, for the engine's kinds
  bool readWrong = false;   // the engine's reading differs from the line, compared in comparable form
  std::vector<ComparableUnit> cleanUnits;
};

struct Suite {
  std::string name;
  std::vector<std::string> entries;  // GBK, kLargest of them
  std::vector<Query> queries;
  std::vector<std::string> requests;  // lines to draw and read: style, tab, UTF-8 line
  size_t unread = 0;                  // drawn lines without a reading
  std::string note;
};

// Which 8-unit runs of comparable units some entry holds, as a two-hash
// bit filter: a line with a run no entry holds is in no entry. It can only
// err towards "held", which keeps a line out of the absent ones.
class RunFilter {
 public:
  explicit RunFilter(const std::vector<std::string>& entries) : bits_(size_t{1} << 23) {
    for (const std::string& entry : entries) {
      const std::vector<ComparableUnit> units = ComparableUnits(entry);
      for (size_t k = 0; k + kRun <= units.size(); ++k) Set(Hash(units.data() + k));
    }
  }
  bool MayHold(std::string_view line) const {
    // A question number in front is no part of what a bank holds.
    std::vector<ComparableUnit> units = ComparableUnits(line);
    units.erase(units.begin(), units.begin() + static_cast<long>(LeadingMarkUnits(units)));
    if (units.size() < kRun) return true;
    for (size_t k = 0; k + kRun <= units.size(); ++k) {
      if (!Has(Hash(units.data() + k))) return false;
    }
    return true;
  }

 private:
  static constexpr size_t kRun = 8;
  static std::uint64_t Hash(const ComparableUnit* units) {
    std::uint64_t h = 1469598103934665603ull;
    for (size_t k = 0; k < kRun; ++k) h = (h ^ units[k]) * 1099511628211ull;
    return h ^ (h >> 29);
  }
  void Set(std::uint64_t h) {
    for (std::uint64_t b : {h & kMask, (h >> 32) & kMask}) bits_[b >> 6] |= std::uint64_t{1} << (b & 63);
  }
  bool Has(std::uint64_t h) const {
    for (std::uint64_t b : {h & kMask, (h >> 32) & kMask}) {
      if (!(bits_[b >> 6] >> (b & 63) & 1)) return false;
    }
    return true;
  }
  static constexpr std::uint64_t kMask = (std::uint64_t{1} << 29) - 1;
  std::vector<std::uint64_t> bits_;
};

void AddQuery(Suite& suite, Query query) {
  if (IsRead(query.kind)) {
    const std::string request = query.style + "\t" + ShownUtf8(query.clean);
    suite.requests.push_back(request);
    const auto reading = Readings().find(request);
    if (reading == Readings().end()) {
      ++suite.unread;
      return;
    }
    query.text = FromUtf16Lossy(ToUtf16Lossy(reading->second, CodePage::kUtf8), CodePage::kGbk);
    query.readWrong = ComparableUnits(query.text) != ComparableUnits(query.clean);
  }
  query.cleanUnits = ComparableUnits(query.clean);
  suite.queries.push_back(std::move(query));
}

// The queries of every kind; absentSource gives entries no bank entry was
// made from, whose lines are checked against the whole bank.
void MakeQueries(Suite& suite, std::uint64_t seed, const std::function<std::string()>& absentSource) {
  auto random = *QuizGenerator::FromWordList(kWordFrequencyList, seed);
  for (int kind = 0; kind < kOcrAbsent; ++kind) {
    for (size_t q = 0; q < kQueriesPerKind;) {
      const size_t entry = random.Below(kQueriedEntries);
      const std::string& text = suite.entries[entry];
      const size_t width = 12 + random.Below(9);
      std::optional<std::string> line;
      if (kind == kOcrFirst) line = FirstLine(text, width);
      if (kind == kOcrMiddle || kind == kMiddleNumbered) line = MiddleLine(text, width, random);
      if (kind != kOcrFirst && kind != kOcrMiddle && kind != kMiddleNumbered) line = Recognised(text, random);
      if (!line) continue;
      Query query;
      query.kind = Kind(kind);
      query.entry = entry;
      query.clean = *line;
      if (IsRead(kind)) {
        query.style = DrawStyle(random);
      } else {
        query.text = Corrupt(Kind(kind), *line, random);
      }
      AddQuery(suite, std::move(query));
      ++q;
    }
  }
  const RunFilter held(suite.entries);
  for (int kind : {kOcrAbsent, kAbsent}) {
    for (size_t q = 0; q < kQueriesPerKind;) {
      const std::string entry = absentSource();
      const size_t width = 12 + random.Below(9);
      const std::optional<std::string> line =
          random.Below(2) ? FirstLine(entry, width) : MiddleLine(entry, width, random);
      if (!line || held.MayHold(*line)) continue;
      Query query;
      query.kind = Kind(kind);
      query.clean = query.text = *line;
      if (kind == kOcrAbsent) query.style = DrawStyle(random);
      AddQuery(suite, std::move(query));
      ++q;
    }
  }
}

Suite GeneratedSuite() {
  Suite suite;
  suite.name = "generated";
  auto generator = QuizGenerator::FromWordList(kWordFrequencyList, kBankSeed);
  if (!generator) {
    std::fprintf(stderr, "near_match_bench: cannot read the word list %s (tools/install-deps.sh installs it)\n",
                 std::string(kWordFrequencyList).c_str());
    std::exit(1);
  }
  for (const QuizEntry& entry : QuizEntriesWithRepeats(*generator, kLargest)) suite.entries.push_back(entry.Text());
  auto absent = *QuizGenerator::FromWordList(kWordFrequencyList, kQuerySeed + 1000);
  MakeQueries(suite, kQuerySeed, [&] { return absent.Next().Text(); });
  return suite;
}

// Entries of a UTF-8 file in the bank's plain form, as GBK.
std::vector<std::string> ReadUtf8Entries(const std::string& path, size_t& unconvertible) {
  std::vector<std::string> entries;
  ForEachUtf8Piece(ReadWholeFile(path), '#', [&](std::string_view entry) {
    std::string gbk = Utf8ToGbk(entry);
    if (gbk.empty() && !entry.empty()) {
      ++unconvertible;
      gbk = FromUtf16Lossy(ToUtf16Lossy(entry, CodePage::kUtf8), CodePage::kGbk);
    }
    entries.push_back(std::move(gbk));
  });
  return entries;
}

std::optional<Suite> RealTextSuite() {
  const std::string bankPath = DataDir() + "/poetry-bank.txt";
  const std::string absentPath = DataDir() + "/poetry-absent.txt";
  if (ReadWholeFile(bankPath).empty() || ReadWholeFile(absentPath).empty()) {
    std::printf("\nnear_match_bench: no real-text bank in %s, so its figures are skipped: `make bench` prepares it "
                "(tools/nearbench/poetry_bank.py)\n",
                DataDir().c_str());
    return std::nullopt;
  }
  Suite suite;
  suite.name = "real text";
  size_t unconvertible = 0;
  suite.entries = ReadUtf8Entries(bankPath, unconvertible);
  std::vector<std::string> absent = ReadUtf8Entries(absentPath, unconvertible);
  if (suite.entries.size() < kLargest || absent.empty()) {
    std::printf("\nnear_match_bench: %s holds %zu entries, fewer than %zu; real-text figures skipped\n",
                bankPath.c_str(), suite.entries.size(), kLargest);
    return std::nullopt;
  }
  suite.entries.resize(kLargest);
  if (unconvertible) suite.note = std::to_string(unconvertible) + " entries not GBK, converted lossily";
  size_t next = 0;
  MakeQueries(suite, kQuerySeed + 1, [&] { return absent[next++ % absent.size()]; });
  return suite;
}

std::vector<Suite>& Suites() {
  static std::vector<Suite> suites = [] {
    std::vector<Suite> all;
    all.push_back(GeneratedSuite());
    if (auto real = RealTextSuite()) all.push_back(std::move(*real));
    return all;
  }();
  return suites;
}

// ---------------------------------------------------------------------------
// Running the queries on a bank.

struct Outcome {
  long exactFirst = -1;      // the exact search's first entry, or -1
  bool nearSearched = false;  // the exact search found nothing and the query is long enough
  std::vector<NearMatch> ranked;
  bool exactHit = false, rankedHit = false;  // whether exactFirst, ranked[0] answer it
  std::vector<bool> holds;                    // whether each ranked entry answers it
  double rankMs = 0;
};

struct Run {
  const Suite* suite;
  size_t size;
  std::string plain;
  std::shared_ptr<const BankSnapshot> snapshot;
  double loadMs = 0, indexMs = 0;  // FromPlainText, then NearIndex
  double loadCpuMs = 0;            // both, in processor time
  std::vector<Outcome> outcomes;
  std::vector<double> rankMs, exactMs;
  size_t checked = 0, differing = 0;  // against SearchWithNearMatches itself
  // Whether each query comes as close to an entry of other words as to its
  // own line (Ambiguous).
  std::vector<bool> ambiguous;
};

// Edits (substitutions, insertions, deletions) from the query to the best
// matching stretch of the text: the query whole, the text's ends free.
size_t Edits(const std::vector<ComparableUnit>& query, const std::vector<ComparableUnit>& text) {
  std::vector<size_t> row(query.size() + 1), next(query.size() + 1);
  for (size_t i = 0; i <= query.size(); ++i) row[i] = i;
  size_t best = query.size();
  for (ComparableUnit unit : text) {
    next[0] = 0;
    for (size_t i = 1; i <= query.size(); ++i) {
      next[i] = std::min({row[i - 1] + (query[i - 1] != unit), row[i] + 1, next[i - 1] + 1});
    }
    best = std::min(best, next[query.size()]);
    row.swap(next);
  }
  return best;
}

bool Holds(const BankSnapshot& bank, size_t entry, const Query& query) {
  if (entry == query.entry) return true;
  const std::vector<ComparableUnit> units = ComparableUnits(bank.Entry(entry));
  return std::search(units.begin(), units.end(), query.cleanUnits.begin(), query.cleanUnits.end()) != units.end();
}

// The first entry shown, -1 for none, and whether it answers the query: the
// exact search's, or the first near match the rule shows.
struct Shown {
  long first = -1;
  bool hit = false;
  bool near = false;  // shown by the near matches
};
Shown ShownBy(const Outcome& o, const NearMatchRule& rule) {
  if (o.exactFirst >= 0) return {o.exactFirst, o.exactHit, false};
  if (!o.nearSearched || o.ranked.empty()) return {};
  const std::vector<NearMatch> shown = ShownNearMatches(o.ranked, rule);
  if (shown.empty()) return {};
  for (size_t k = 0; k < o.ranked.size(); ++k) {
    if (o.ranked[k].entry == shown[0].entry) return {static_cast<long>(shown[0].entry), o.holds[k], true};
  }
  return {};
}

double Median(std::vector<double> v, double share = 0.5) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(share * static_cast<double>(v.size())))];
}

bool Ambiguous(const Run& run, size_t q);

std::unique_ptr<Run> Evaluate(const Suite& suite, size_t size) {
  auto run = std::make_unique<Run>();
  run->suite = &suite;
  run->size = size;
  for (size_t e = 0; e < size; ++e) {
    if (e) run->plain += '#';
    run->plain += suite.entries[e];
  }
  // The load until near searches can start: the snapshot, then its index.
  // The median of three at 100,000 entries.
  std::vector<double> loads, indexes, cpu;
  for (int k = 0; k < (size <= kQueriedEntries ? 3 : 1); ++k) {
    const double cpuStart = ThreadCpuMs();
    const auto start = Clock::now();
    auto snapshot = BankSnapshot::FromPlainText(run->plain);
    loads.push_back(MsSince(start));
    const auto indexStart = Clock::now();
    snapshot->NearIndex();
    indexes.push_back(MsSince(indexStart));
    cpu.push_back(ThreadCpuMs() - cpuStart);
    run->snapshot = std::move(snapshot);
  }
  run->loadMs = Median(loads);
  run->indexMs = Median(indexes);
  run->loadCpuMs = Median(cpu);
  const BankSnapshot& bank = *run->snapshot;

  for (size_t q = 0; q < suite.queries.size(); ++q) {
    const Query& query = suite.queries[q];
    Outcome o;
    auto start = Clock::now();
    const std::optional<SearchResult> exact = SearchBank(bank, query.text);
    run->exactMs.push_back(MsSince(start));
    if (!exact->entries.empty()) {
      o.exactFirst = static_cast<long>(exact->entries[0]);
      o.exactHit = Holds(bank, exact->entries[0], query);
    }
    o.nearSearched = exact->entries.empty() && ComparableDoubleByteCount(query.text) >= kNearMatchMinCharacters;
    start = Clock::now();
    o.ranked = *bank.NearIndex().Rank(bank, query.text);
    o.rankMs = MsSince(start);
    run->rankMs.push_back(o.rankMs);
    for (const NearMatch& m : o.ranked) o.holds.push_back(Holds(bank, m.entry, query));
    o.rankedHit = !o.ranked.empty() && o.holds[0];
    // One query in ten goes through the tool's own search as well, to show
    // that these figures are its figures.
    if (q % 10 == 0) {
      const std::optional<SearchResult> tool = SearchWithNearMatches(bank, query.text);
      const long toolFirst = tool->entries.empty() ? -1 : static_cast<long>(tool->entries[0]);
      ++run->checked;
      run->differing += toolFirst != ShownBy(o, NearMatchRule{}).first;
    }
    run->outcomes.push_back(std::move(o));
  }
  for (size_t q = 0; q < run->outcomes.size(); ++q) run->ambiguous.push_back(Ambiguous(*run, q));
  return run;
}

// ---------------------------------------------------------------------------
// The tables.

struct Tally {
  size_t queries = 0, wrong = 0, exact = 0, right = 0, ranked = 0, near = 0, shows = 0;
  // Not a number when there are no queries, as without the engine's readings.
  double Share(size_t n) const {
    return queries ? 100.0 * static_cast<double>(n) / static_cast<double>(queries) : std::nan("");
  }
  void Add(const Query& query, const Outcome& o, const NearMatchRule& rule) {
    const Shown shown = ShownBy(o, rule);
    ++queries;
    wrong += query.readWrong;
    exact += o.exactFirst >= 0;
    right += shown.hit;
    ranked += o.rankedHit;
    near += shown.near && shown.hit;
    shows += shown.first >= 0;
  }
};

// Per kind; for the engine's kinds, also split by whether it read the line right.
struct Tallies {
  std::array<Tally, kKinds> all, readRight, readWrong;
};

Tallies Count(const Run& run, const NearMatchRule& rule = {}) {
  Tallies t;
  for (size_t q = 0; q < run.outcomes.size(); ++q) {
    const Query& query = run.suite->queries[q];
    t.all[query.kind].Add(query, run.outcomes[q], rule);
    (query.readWrong ? t.readWrong : t.readRight)[query.kind].Add(query, run.outcomes[q], rule);
  }
  return t;
}

// Why a query was answered wrong, for the algorithm work.
// Whether a ranked entry of other words lies as close to the query (in
// edits) as its own line does: a query no rule can answer for sure.
bool Ambiguous(const Run& run, size_t q) {
  const Query& query = run.suite->queries[q];
  const Outcome& o = run.outcomes[q];
  if (IsAbsent(query.kind)) return false;
  std::vector<ComparableUnit> units = ComparableUnits(query.text);
  units.erase(units.begin(), units.begin() + static_cast<long>(LeadingMarkUnits(units)));
  const size_t own = Edits(units, query.cleanUnits);
  for (size_t k = 0; k < o.ranked.size(); ++k) {
    if (!o.holds[k] && Edits(units, ComparableUnits(run.snapshot->Entry(o.ranked[k].entry))) <= own) return true;
  }
  return false;
}

std::string Cause(const Run& run, size_t q) {
  const Query& query = run.suite->queries[q];
  const Outcome& o = run.outcomes[q];
  if (IsAbsent(query.kind)) {
    if (o.exactFirst >= 0) return "exact search finds an entry";
    return "an entry is shown";
  }
  if (o.exactFirst >= 0) return "exact search finds another entry";
  if (!o.nearSearched) return "fewer than 4 characters read";
  size_t position = 0;
  while (position < o.ranked.size() && !o.holds[position]) ++position;
  if (position == o.ranked.size()) return "not among the candidates";
  const NearMatch& right = o.ranked[position];
  if (right.numbersDiffer) return "a number read as another";
  if (ShownBy(o, NearMatchRule{}).first >= 0) return "another entry shown first";
  if (position > 0) return "another entry ranked first";
  if (right.longestMiss > kNearMatchClearLongestMiss) return "a long stretch unexplained";
  if (right.longestMiss > kNearMatchLongestMiss) return "a long stretch, lead not clear";
  if (right.similarity < kNearMatchLeast) return "ranked first, below least";
  return "ranked first, lead too small";
}

bool Missed(const Run& run, size_t q) {
  const Query& query = run.suite->queries[q];
  const Outcome& o = run.outcomes[q];
  const Shown shown = ShownBy(o, NearMatchRule{});
  return IsAbsent(query.kind) ? shown.first >= 0 : !shown.hit;
}

void PrintMisses(const Run& run, size_t perKind) {
  const BankSnapshot& bank = *run.snapshot;
  auto excerpt = [&](size_t entry) { return ShownUtf8(CutOnCharacter(bank.Entry(entry), 90)); };
  std::printf("\nmissed queries, %s, %zu entries (YZ_NEAR_MISSES=%zu):\n", run.suite->name.c_str(), run.size, perKind);
  for (int kind = 0; kind < kKinds; ++kind) {
    size_t shown = 0;
    for (size_t q = 0; q < run.outcomes.size() && shown < perKind; ++q) {
      const Query& query = run.suite->queries[q];
      if (query.kind != kind || !Missed(run, q)) continue;
      ++shown;
      const Outcome& o = run.outcomes[q];
      std::printf("[%s] %s\n  query: %s\n  line:  %s\n", kKindNames[kind], Cause(run, q).c_str(),
                  ShownUtf8(query.text).c_str(), ShownUtf8(query.clean).c_str());
      const long first = ShownBy(o, NearMatchRule{}).first;
      if (first >= 0 && o.exactFirst >= 0) {
        std::printf("  found by the exact search: %s\n", excerpt(static_cast<size_t>(first)).c_str());
      } else if (first >= 0) {
        // The entry shown, and the lead of the best as the rule weighs it.
        const auto entry = static_cast<size_t>(first);
        const NearMatch& shown =
            *std::find_if(o.ranked.begin(), o.ranked.end(), [&](const NearMatch& m) { return m.entry == entry; });
        std::printf("  shown first (%.2f alike, misread %zu of %zu edits, lead %.1f, asked %.1f): %s\n",
                    shown.similarity, shown.misreads, shown.edits, NearMatchLead(o.ranked),
                    NearMatchRule{}.LeadAsked(shown), excerpt(entry).c_str());
      } else if (!o.ranked.empty()) {
        // The best ranked entry that reads no number as another, its lead as
        // the rule weighs it, and its closest rival of other words.
        const NearMatch* best = nullptr;
        const NearMatch* rival = nullptr;
        for (const NearMatch& m : o.ranked) {
          if (m.numbersDiffer) continue;
          if (!best) {
            best = &m;
          } else if (!m.sameWords && !m.sameAnswer && (!rival || m.evidence > rival->evidence)) {
            rival = &m;
          }
        }
        if (best) {
          std::printf("  nothing shown; ranked first %.2f alike, evidence %.1f, stretch %zu, misread %zu, lead %.1f "
                      "(asked %.1f): %s\n",
                      best->similarity, best->evidence, best->longestMiss, best->misreads, NearMatchLead(o.ranked),
                      NearMatchRule{}.LeadAsked(*best), excerpt(best->entry).c_str());
        }
        if (rival) {
          std::printf("  its rival (%.2f alike, evidence %.1f): %s\n", rival->similarity, rival->evidence,
                      excerpt(rival->entry).c_str());
        }
      }
      if (query.entry != SIZE_MAX) {
        std::string at = "not ranked";
        for (size_t k = 0; k < o.ranked.size(); ++k) {
          if (o.ranked[k].entry == query.entry) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "ranked %zu, %.2f alike", k + 1, o.ranked[k].similarity);
            at = buffer;
            break;
          }
        }
        std::printf("  right (%s): %s\n", at.c_str(), excerpt(query.entry).c_str());
      }
    }
  }
}

void PrintRun(const Run& run) {
  const Suite& suite = *run.suite;
  const BankSnapshot& bank = *run.snapshot;
  const double text = static_cast<double>(run.plain.size());
  const double memory = static_cast<double>(bank.MemoryBytes());
  const double index = static_cast<double>(bank.NearIndex().MemoryBytes());
  std::printf("\n== near matches, %s bank, %zu entries: text %.1f MB%s%s\n", suite.name.c_str(), run.size, text / 1e6,
              suite.note.empty() ? "" : "; ", suite.note.c_str());
  std::printf("load until the near index is ready: %.0f ms (snapshot %.0f ms + index %.0f ms%s), processor time %.0f ms\n",
              run.loadMs + run.indexMs, run.loadMs, run.indexMs, run.size <= kQueriedEntries ? ", median of 3" : "",
              run.loadCpuMs);
  std::printf("memory: snapshot %.2fx the text, %.2fx with the near index\n", memory / text, (memory + index) / text);
  std::printf("ranking a query: median %.2f ms, 95th percentile %.2f ms, max %.2f ms; exact search median %.2f ms "
              "(%zu queries)\n",
              Median(run.rankMs), Median(run.rankMs, 0.95), Median(run.rankMs, 1.0), Median(run.exactMs),
              run.rankMs.size());
  std::printf("checked against SearchWithNearMatches: %zu queries, %zu shown first otherwise\n", run.checked,
              run.differing);
  std::printf("%-22s %7s %9s %7s %9s %10s %8s %9s\n", "query", "queries", "misread", "exact", "right 1st",
              "ranked 1st", "near 1st", "shows any");
  const Tallies t = Count(run);
  auto row = [](const char* name, const Tally& k, bool read) {
    if (!k.queries) return;
    char misread[16] = "";
    if (read) std::snprintf(misread, sizeof misread, "%.1f%%", k.Share(k.wrong));
    std::printf("%-22s %7zu %9s %6.1f%% %8.1f%% %9.1f%% %7.1f%% %8.1f%%\n", name, k.queries, misread, k.Share(k.exact),
                k.Share(k.right), k.Share(k.ranked), k.Share(k.near), k.Share(k.shows));
  };
  for (int kind = 0; kind < kKinds; ++kind) {
    if (IsAbsent(kind)) {
      const Tally& k = t.all[kind];
      if (!k.queries) continue;
      char misread[16] = "";
      if (IsRead(kind)) std::snprintf(misread, sizeof misread, "%.1f%%", k.Share(k.wrong));
      std::printf("%-22s %7zu %9s %6.1f%% %9s %10s %8s %8.1f%%\n", kKindNames[kind], k.queries, misread,
                  k.Share(k.exact), "", "", "", k.Share(k.shows));
      continue;
    }
    row(kKindNames[kind], t.all[kind], IsRead(kind));
    if (IsRead(kind)) {
      row("  read right", t.readRight[kind], false);
      row("  misread", t.readWrong[kind], false);
    }
  }
  if (suite.unread) std::printf("(%zu drawn lines have no reading: tools/bench.sh has the engine read them)\n", suite.unread);

  // The misses by cause, to guide the work on the ranking.
  std::map<std::string, std::array<size_t, kKinds>> causes;
  std::array<size_t, kKinds> ambiguous{};
  for (size_t q = 0; q < run.outcomes.size(); ++q) {
    if (!Missed(run, q)) continue;
    ++causes[Cause(run, q)][suite.queries[q].kind];
    ambiguous[suite.queries[q].kind] += run.ambiguous[q];
  }
  std::printf("misses by cause (OCR first, OCR middle, 1 misread, 2 misread, dropped, inserted, punctuation, number, "
              "middle+no., OCR absent, absent):\n");
  for (const auto& [cause, counts] : causes) {
    std::printf("  %-34s", cause.c_str());
    for (size_t n : counts) std::printf(" %4zu", n);
    std::printf("\n");
  }
  // Of those, the ones that no rule can answer for sure.
  std::printf("  %-34s", "of all, as close to other words");
  for (size_t n : ambiguous) std::printf(" %4zu", n);
  std::printf("\n");
}

// The rule's thresholds over every bank, so that they are chosen from all.
void PrintSweep(const std::vector<const Run*>& runs) {
  std::printf("\n== the rule of what is shown, swept (now stretch %zu, least %.2f, lead %.1f - %.1f x similarity, "
              "alike %.2f)\n", kNearMatchLongestMiss, kNearMatchLeast, kNearMatchLead, kNearMatchLeadSlope,
              kNearMatchAlike);
  std::printf("per bank: absent lines that show something %% / OCR-read lines right first %% / misread by the "
              "engine right first %% / worst synthetic kind right first %% / the same but 2 misread %%\n");
  // The banks' names over their columns, ending the line.
  const auto printBanks = [&] {
    for (const auto& run : runs) {
      std::printf(" | %-9s %4zuk              ", run->suite->name.substr(0, 9).c_str(), run->size / 1000);
    }
    std::printf("\n");
  };
  std::printf("%2s %5s %4s %4s %5s", "st", "least", "lead", "slop", "alike");
  printBanks();
  // Around the values chosen: the stretch, the least similarity, and the
  // lead asked for at similarity 0 and how fast it falls.
  struct Choice {
    size_t stretch;
    double least, lead, slope, alike;
  };
  std::vector<Choice> choices;
  for (size_t stretch : {1, 2, 3}) {
    for (double least : {0.3, 0.4, 0.45, 0.5}) {
      for (const auto& [lead, slope] : {std::pair{5.0, 0.0}, std::pair{10.0, 5.0}, std::pair{12.0, 5.0},
                                        std::pair{12.0, 10.0}, std::pair{14.0, 10.0}, std::pair{14.0, 12.0},
                                        std::pair{16.0, 12.0}, std::pair{16.0, 15.0}, std::pair{18.0, 15.0},
                                        std::pair{18.0, 18.0}, std::pair{20.0, 18.0}}) {
        for (double alike : {0.85, 0.95}) choices.push_back({stretch, least, lead, slope, alike});
      }
    }
  }
  // One row of figures per bank for a rule.
  const auto printFigures = [&](const NearMatchRule& rule) {
    for (const auto& run : runs) {
      const Tallies t = Count(*run, rule);
      Tally absent, read, misread;
      double worst = 100, worstButTwo = 100;
      for (int kind = 0; kind < kKinds; ++kind) {
        const Tally& k = t.all[kind];
        if (IsAbsent(kind)) {
          absent.queries += k.queries;
          absent.shows += k.shows;
        } else if (IsRead(kind)) {
          read.queries += k.queries;
          read.right += k.right;
          misread.queries += t.readWrong[kind].queries;
          misread.right += t.readWrong[kind].right;
        } else if (k.queries) {
          worst = std::min(worst, k.Share(k.right));
          if (kind != kTwoMisread) worstButTwo = std::min(worstButTwo, k.Share(k.right));
        }
      }
      std::printf(" | %4.1f/%4.1f/%4.1f/%4.1f/%4.1f", absent.Share(absent.shows), read.Share(read.right),
                  misread.Share(misread.right), worst, worstButTwo);
    }
    std::printf("\n");
  };
  for (const Choice& c : choices) {
    std::printf("%2zu %5.2f %4.1f %4.1f %5.2f", c.stretch, c.least, c.lead, c.slope, c.alike);
    printFigures({.alike = c.alike, .least = c.least, .lead = c.lead, .leadSlope = c.slope, .longestMiss = c.stretch});
  }
  // How much less lead an entry whose words the query holds whole asks, at
  // a few leads.
  std::printf("\n== the lead spared when no character is read as another, swept (now %.1f nats), the rest as "
              "chosen\n%6s %4s %4s", kNearMatchWholeWordsRelief, "spared", "lead", "slop");
  printBanks();
  for (const auto& [lead, slope] : {std::pair{14.0, 12.0}, std::pair{16.0, 12.0}, std::pair{18.0, 15.0}}) {
    for (const double spared : {0.0, 1.0, 2.0, 3.0, 4.0, 6.0}) {
      std::printf("%6.1f %4.1f %4.1f", spared, lead, slope);
      printFigures({.lead = lead, .leadSlope = slope, .wholeWordsRelief = spared});
    }
  }
  // The lead at which a longer stretch may go unexplained, and how long, at
  // the values chosen for the rest ("none": no such lead).
  std::printf("\n== the clear lead, swept (now %.0f nats, stretch %zu), the rest as chosen\n%10s %2s",
              kNearMatchClearLead, kNearMatchClearLongestMiss, "clear lead", "st");
  printBanks();
  for (const double clear : {1e9, 12.0, 15.0, 18.0, 20.0, 25.0}) {
    for (const size_t stretch : {3, 4, 6}) {
      if (clear == 1e9 && stretch != 3) continue;
      if (clear == 1e9) {
        std::printf("%10s %2s", "none", "-");
      } else {
        std::printf("%10.0f %2zu", clear, stretch);
      }
      printFigures({.clearLead = clear, .clearLongestMiss = stretch});
    }
  }
}

// What we want to reach, against what each bank gives now.
void PrintTargets(const std::vector<const Run*>& runs) {
  std::printf("\n== targets (figure per bank; * where it is not reached)\n%-52s", "target");
  for (const auto& run : runs) std::printf(" %10.10s %3zuk", run->suite->name.c_str(), run->size / 1000);
  std::printf("\n");
  auto line = [&](const char* name, auto figure, auto reached) {
    std::printf("%-52s", name);
    for (const auto& run : runs) {
      const double value = figure(*run);
      if (std::isnan(value)) {
        std::printf(" %14s ", "-");
      } else {
        std::printf(" %14.1f%s", value, reached(*run, value) ? " " : "*");
      }
    }
    std::printf("\n");
  };
  auto sum = [](const Tallies& t, auto pick, std::initializer_list<int> kinds) {
    Tally total;
    for (int kind : kinds) {
      const Tally& k = pick(t)[kind];
      total.queries += k.queries;
      total.right += k.right;
      total.shows += k.shows;
    }
    return total;
  };
  auto all = [](const Tallies& t) -> const auto& { return t.all; };
  auto wrong = [](const Tallies& t) -> const auto& { return t.readWrong; };
  line("OCR-read lines right first, % (>= 95)", [&](const Run& r) {
    const Tally k = sum(Count(r), all, {kOcrFirst, kOcrMiddle});
    return k.Share(k.right);
  }, [](const Run&, double v) { return v >= 95; });
  line("  of those misread, % (>= 90)", [&](const Run& r) {
    const Tally k = sum(Count(r), wrong, {kOcrFirst, kOcrMiddle});
    return k.Share(k.right);
  }, [](const Run&, double v) { return v >= 90; });
  // The same over the queries nearer, in edits, to their own line than to
  // any entry of other words: those as close to another no rule can answer
  // for sure.
  const auto decidable = [](const Run& r, int kind) {
    Tally k;
    for (size_t q = 0; q < r.outcomes.size(); ++q) {
      if (r.suite->queries[q].kind != kind || r.ambiguous[q]) continue;
      ++k.queries;
      k.right += ShownBy(r.outcomes[q], NearMatchRule{}).hit;
    }
    return k.Share(k.right);
  };
  line("worst synthetic kind right first, % (>= 95)", [&](const Run& r) {
    const Tallies t = Count(r);
    double worst = 100;
    for (int kind = kOneMisread; kind <= kMiddleNumbered; ++kind) {
      if (kind != kTwoMisread && t.all[kind].queries) worst = std::min(worst, t.all[kind].Share(t.all[kind].right));
    }
    return worst;
  }, [](const Run&, double v) { return v >= 95; });
  line("  the same, of lines nearest their own entry, %", [&](const Run& r) {
    double worst = 100;
    for (int kind = kOneMisread; kind <= kMiddleNumbered; ++kind) {
      if (kind != kTwoMisread) worst = std::min(worst, decidable(r, kind));
    }
    return worst;
  }, [](const Run&, double v) { return v >= 95; });
  line("2 misread right first, % (>= 90)", [&](const Run& r) {
    const Tally k = Count(r).all[kTwoMisread];
    return k.Share(k.right);
  }, [](const Run&, double v) { return v >= 90; });
  line("  the same, of lines nearest their own entry, %", [&](const Run& r) { return decidable(r, kTwoMisread); },
       [](const Run&, double v) { return v >= 90; });
  line("absent lines showing nothing, % (>= 95)", [&](const Run& r) {
    const Tally k = sum(Count(r), all, {kOcrAbsent, kAbsent});
    return 100 - k.Share(k.shows);
  }, [](const Run&, double v) { return v >= 95; });
  line("ranking, 95th percentile ms (<= 15 / 60)", [](const Run& r) { return Median(r.rankMs, 0.95); },
       [](const Run& r, double v) { return v <= (r.size <= kQueriedEntries ? 15 : 60); });
  line("ranking, median ms (<= 15 / 60)", [](const Run& r) { return Median(r.rankMs); },
       [](const Run& r, double v) { return v <= (r.size <= kQueriedEntries ? 15 : 60); });
  line("memory with the index, x text (<= 4)", [](const Run& r) {
    return static_cast<double>(r.snapshot->MemoryBytes() + r.snapshot->NearIndex().MemoryBytes()) /
           static_cast<double>(r.plain.size());
  }, [](const Run&, double v) { return v <= 4; });
  line("load until the index is ready, ms (<= 250 at 100k)", [](const Run& r) { return r.loadMs + r.indexMs; },
       [](const Run& r, double v) { return r.size > kQueriedEntries || v <= 250; });
  line("  the same in processor time, ms", [](const Run& r) { return r.loadCpuMs; },
       [](const Run& r, double v) { return r.size > kQueriedEntries || v <= 250; });
}

// The runs, each made once when first needed: the tables and the timed
// benchmarks share them. Suite k / 2 at size kSizes[k % 2]; nothing for a
// suite whose data is missing.
constexpr size_t kRunSlots = 4;

const Run* RunAt(size_t k) {
  static std::array<std::unique_ptr<Run>, kRunSlots> runs;
  if (k / 2 >= Suites().size()) return nullptr;
  if (!runs[k]) runs[k] = Evaluate(Suites()[k / 2], kSizes[k % 2]);
  return runs[k].get();
}

// YZ_NEAR_QUICK=1: the 100,000-entry banks alone and no timed benchmarks,
// for trying a change to the ranking.
bool Quick() { return std::getenv("YZ_NEAR_QUICK") != nullptr; }

std::vector<const Run*> Runs() {
  std::vector<const Run*> all;
  for (size_t k = 0; k < kRunSlots; k += Quick() ? 2 : 1) {
    if (const Run* run = RunAt(k)) all.push_back(run);
  }
  return all;
}

// YZ_NEAR_DUMP=FILE: each query's best near match as the rule sees it, for
// studying rules outside the program: bank, entries, kind, read wrong,
// near searched, exact first, exact hit, best similarity, its evidence, its
// lead over the entries of other words, whether it answers, whether the
// query is ambiguous, the longest stretch unexplained, the query's units;
// then the first three entries of other words: evidence, similarity,
// longest stretch, whether it answers.
void Dump(const std::vector<const Run*>& runs, const char* path) {
  std::string out;
  for (const Run* run : runs) {
    for (size_t q = 0; q < run->outcomes.size(); ++q) {
      const Query& query = run->suite->queries[q];
      const Outcome& o = run->outcomes[q];
      double similarity = 0, evidence = 0, next = 0;
      bool hit = false, any = false;
      size_t longestMiss = 0, queryUnits = ComparableUnits(query.text).size(), bestAt = 0;
      for (size_t k = 0; k < o.ranked.size(); ++k) {
        const NearMatch& m = o.ranked[k];
        if (m.numbersDiffer) continue;
        if (!any) {
          any = true;
          bestAt = k;
          similarity = m.similarity;
          evidence = m.evidence;
          hit = o.holds[k];
          longestMiss = m.longestMiss;
        } else if (!m.sameWords) {
          next = std::max(next, m.evidence);
        }
      }
      char line[256];
      std::snprintf(line, sizeof line, "%s\t%zu\t%s\t%d\t%d\t%d\t%d\t%.4f\t%.3f\t%.3f\t%d\t%d\t%d\t%zu\t%zu",
                    run->suite->name.c_str(), run->size, kKindNames[query.kind], query.readWrong, o.nearSearched,
                    o.exactFirst >= 0, o.exactHit, similarity, evidence, evidence - next, hit, any, run->ambiguous[q], longestMiss, queryUnits);
      out += line;
      size_t rivals = 0;
      for (size_t k = bestAt + 1; k < o.ranked.size() && rivals < 3 && any; ++k) {
        const NearMatch& m = o.ranked[k];
        if (m.numbersDiffer || m.sameWords) continue;
        std::snprintf(line, sizeof line, "\t%.3f\t%.4f\t%zu\t%d", m.evidence, m.similarity, m.longestMiss,
                      static_cast<int>(o.holds[k]));
        out += line;
        ++rivals;
      }
      out += '\n';
    }
  }
  WriteWholeFile(path, out);
}

void PrintTables() {
  const char* misses = std::getenv("YZ_NEAR_MISSES");
  const std::vector<const Run*> runs = Runs();
  if (const char* dump = std::getenv("YZ_NEAR_DUMP")) Dump(runs, dump);
  for (const Run* run : runs) {
    PrintRun(*run);
    if (misses && std::atoi(misses) > 0) PrintMisses(*run, static_cast<size_t>(std::atoi(misses)));
  }
  PrintSweep(runs);
  PrintTargets(runs);
}

bool WriteRequests(const std::string& path) {
  std::set<std::string> requests;
  for (const Suite& suite : Suites()) {
    requests.insert(suite.requests.begin(), suite.requests.end());
    if (suite.unread) std::printf("near_match_bench: %s bank: %zu lines not read yet\n", suite.name.c_str(), suite.unread);
  }
  std::string out;
  for (const std::string& request : requests) out += request + "\n";
  std::printf("near_match_bench: %zu lines to draw and read -> %s\n", requests.size(), path.c_str());
  return WriteWholeFile(path, out);
}

// Lines for learning which characters the engine reads as which: text no
// query is made from (generated entries of a seed no bank or query uses,
// and the last of the poems the real-text bank does not hold), drawn in the
// benchmark's styles. tools/nearbench/lookalikes.sh reads them.
bool WriteTrainingRequests(const std::string& path, size_t count) {
  std::set<std::string> queried;
  for (const Suite& suite : Suites()) {
    for (const Query& query : suite.queries) queried.insert(ShownUtf8(query.clean));
  }
  auto random = *QuizGenerator::FromWordList(kWordFrequencyList, kTrainingSeed);
  auto generated = *QuizGenerator::FromWordList(kWordFrequencyList, kTrainingSeed + 1);
  size_t unconvertible = 0;
  const std::vector<std::string> poems = ReadUtf8Entries(DataDir() + "/poetry-absent.txt", unconvertible);
  std::set<std::string> requests;
  size_t poem = poems.size();
  for (size_t tries = 0; requests.size() < count && tries < 20 * count; ++tries) {
    std::string entry;
    if (tries % 2 == 0 || poem == 0) {
      entry = generated.Next().Text();
    } else {
      entry = poems[--poem];
    }
    const size_t width = 12 + random.Below(9);
    const std::optional<std::string> line =
        random.Below(2) ? FirstLine(entry, width) : MiddleLine(entry, width, random);
    if (!line || queried.count(ShownUtf8(*line))) continue;
    requests.insert(DrawStyle(random) + "\t" + ShownUtf8(*line));
  }
  std::string out;
  for (const std::string& request : requests) out += request + "\n";
  std::printf("near_match_bench: %zu training lines to draw and read -> %s\n", requests.size(), path.c_str());
  return WriteWholeFile(path, out);
}

// ---------------------------------------------------------------------------
// Timed benchmarks.

// The whole search the tool runs on each query: the exact search, then the
// near matches when it finds nothing.
void BM_SearchWithNearMatches(benchmark::State& state) {
  const Run* found = RunAt(static_cast<size_t>(state.range(0)));
  if (!found) return state.SkipWithError("no real-text bank: tools/nearbench/prepare.sh makes it");
  const Run& run = *found;
  const std::vector<Query>& queries = run.suite->queries;
  size_t q = 0, shown = 0;
  for (auto _ : state) {
    const auto result = SearchWithNearMatches(*run.snapshot, queries[q].text);
    shown += !result->entries.empty();
    q = (q + 1) % queries.size();
  }
  state.SetLabel(run.suite->name + " " + std::to_string(run.size / 1000) + "k");
  state.counters["shown_share"] = static_cast<double>(shown) / static_cast<double>(state.iterations());
}

// Building the index, which the main window does on the loading thread after
// each load (or else the first near search does).
void BM_NearIndexBuild(benchmark::State& state) {
  const Run* found = RunAt(static_cast<size_t>(state.range(0)));
  if (!found) return state.SkipWithError("no real-text bank: tools/nearbench/prepare.sh makes it");
  const Run& run = *found;
  size_t bytes = 0;
  for (auto _ : state) {
    auto index = NearMatchIndex::Build(*run.snapshot);
    bytes = index->MemoryBytes();
    state.PauseTiming();
    index.reset();
    state.ResumeTiming();
  }
  state.SetLabel(run.suite->name + " " + std::to_string(run.size / 1000) + "k");
  state.counters["index_x_text"] = static_cast<double>(bytes) / static_cast<double>(run.plain.size());
}

// The load of the generated bank from its file, which the index does not add to.
void BM_LoadQuizBank(benchmark::State& state) {
  const Run& run = *RunAt(0);
  const std::string path = RunDirectory() + "/quiz-" + std::to_string(run.size) + ".txt";
  WriteWholeFile(path, EncodeBankFile(run.plain, "bench"));
  QuestionBank loaded;
  for (auto _ : state) LoadQuestionBank(loaded, path);
}

void RegisterBenchmarks() {
  for (size_t k = 0; k < kRunSlots; ++k) {
    benchmark::RegisterBenchmark("BM_SearchWithNearMatches", BM_SearchWithNearMatches)
        ->Arg(static_cast<long>(k))
        ->Unit(benchmark::kMillisecond);
  }
  for (size_t k = 0; k < kRunSlots; ++k) {
    benchmark::RegisterBenchmark("BM_NearIndexBuild", BM_NearIndexBuild)->Arg(static_cast<long>(k))->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BM_LoadQuizBank", BM_LoadQuizBank)->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace yz

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--ocr-requests") return yz::WriteRequests(argv[2]) ? 0 : 1;
  if (argc == 4 && std::string(argv[1]) == "--training-requests") {
    return yz::WriteTrainingRequests(argv[2], std::strtoul(argv[3], nullptr, 10)) ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  // The tables come with a full run; a run of chosen benchmarks
  // (--benchmark_filter) goes straight to them.
  if (const std::string filter = benchmark::GetBenchmarkFilter(); filter.empty() || filter == "." || filter == "all") {
    yz::PrintTables();
    if (yz::Quick()) return 0;
  }
  std::printf("\n");
  std::fflush(stdout);
  yz::RegisterBenchmarks();
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
