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
#include "bank/question_bank.h"
#include "bank/search.h"
#include "bankgen/quiz_generator.h"
#include "base/codepage.h"
#include "base/files.h"
#include "base/text.h"
#include "bench_support.h"
#include "near/lookalikes.h"
#include "near/near_match.h"
#include "ocr/framed_question.h"
#include "ocr/option_mark.h"

namespace yz {
namespace {

// The helpers both benchmarks share.
using namespace bench;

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
  kRandomMisread,                                                          // a character replaced by any other
  kTwinOpposite, kTwinNegation, kTwinCharacter, kTwinWord,                 // another question, one word away
  kKinds
};
constexpr const char* kKindNames[] = {"OCR first line", "OCR middle line", "1 misread",   "2 misread",
                                      "dropped",        "inserted",        "punctuation", "numbered (12.)",
                                      "middle+no.+1 misread", "OCR absent", "absent", "1 random",
                                      "twin: opposite", "twin: negation", "twin: character", "twin: word"};
static_assert(std::size(kKindNames) == kKinds);
bool IsAbsent(int kind) { return kind == kOcrAbsent || kind == kAbsent; }
bool IsRead(int kind) { return kind == kOcrFirst || kind == kOcrMiddle || kind == kOcrAbsent; }
bool IsTwin(int kind) { return kind >= kTwinOpposite && kind <= kTwinWord; }
// The synthetic kinds whose right entry first has a target: misreadings as
// an engine makes them, lost and added characters, punctuation, numbers.
bool HasTarget(int kind) { return kind >= kOneMisread && kind <= kMiddleNumbered; }

// GBK's "答案：", which ends the question part of a line.
constexpr std::string_view kAnswerMark = "\xB4\xF0\xB0\xB8\xA3\xBA";

std::string ShownUtf8(std::string_view gbk) {
  std::string out = Utf8Of(gbk);
  std::replace(out.begin(), out.end(), '\r', ' ');
  std::replace(out.begin(), out.end(), '\n', '/');
  return out;
}

// ---------------------------------------------------------------------------
// Lines of entries, as the game shows them.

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

// GBK bytes of a double-byte unit.
std::string UnitText(ComparableUnit unit) {
  return {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
}

// A draw from weights, by their share of the whole; SIZE_MAX when all are 0.
size_t DrawWeighted(const std::vector<size_t>& weights, QuizGenerator& random) {
  size_t total = 0;
  for (size_t w : weights) total += w;
  if (total == 0) return SIZE_MAX;
  size_t at = random.Below(total);
  for (size_t k = 0;; ++k) {
    if (at < weights[k]) return k;
    at -= weights[k];
  }
}

// What the engine misread in the drawn lines it read (ocr-readings.tsv):
// by the character shown, what it was read as and how often, and how often
// it was shown. Those lines are text the tool's look-alike table was not
// learned from (tools/nearbench/lookalikes.sh reads lines of its own), so
// misreadings drawn from them do not test the table on its own data.
class EngineMisreadings {
 public:
  // One line as shown and as read: the characters read as others where an
  // alignment of the two puts them, when the reading is close enough for
  // the alignment to mean something.
  void Count(const std::vector<ComparableUnit>& shown, const std::vector<ComparableUnit>& read) {
    const size_t n = shown.size(), m = read.size();
    std::vector<std::vector<std::uint16_t>> d(n + 1, std::vector<std::uint16_t>(m + 1));
    for (size_t i = 0; i <= n; ++i) d[i][0] = static_cast<std::uint16_t>(i);
    for (size_t j = 0; j <= m; ++j) d[0][j] = static_cast<std::uint16_t>(j);
    for (size_t i = 1; i <= n; ++i) {
      for (size_t j = 1; j <= m; ++j) {
        d[i][j] = static_cast<std::uint16_t>(
            std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (shown[i - 1] != read[j - 1])}));
      }
    }
    if (n < 4 || d[n][m] * 3 > n) return;
    for (ComparableUnit u : shown) shown_[u] += u >= 0x8000;
    for (size_t i = n, j = m; i > 0 && j > 0;) {
      if (d[i][j] == d[i - 1][j - 1] + (shown[i - 1] != read[j - 1])) {
        const ComparableUnit s = shown[i - 1], r = read[j - 1];
        if (s != r && s >= 0x8000 && r >= 0x8000 && !(IsNumeral(s) && IsNumeral(r))) {
          auto& reads = readAs_[s];
          const auto it = std::find_if(reads.begin(), reads.end(), [&](const auto& p) { return p.first == r; });
          if (it == reads.end()) {
            reads.push_back({r, 1});
          } else {
            ++it->second;
          }
          ++misread_[s];
          ++pairs_;
        }
        --i, --j;
      } else if (d[i][j] == d[i - 1][j] + 1) {
        --i;
      } else {
        --j;
      }
    }
  }
  bool empty() const { return readAs_.empty(); }
  size_t pairs() const { return pairs_; }
  // Whether the engine was seen reading either character as the other.
  bool Confuses(ComparableUnit a, ComparableUnit b) const {
    for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
      const auto it = readAs_.find(x);
      if (it == readAs_.end()) continue;
      for (const auto& [read, times] : it->second) {
        if (read == y) return true;
      }
    }
    return false;
  }
  // Misreads `count` of the characters as the engine would: a character by
  // how often the engine misread it when shown, then as what by how often.
  // False when the line holds too few characters it ever misread.
  bool Misread(std::vector<std::string>& characters, size_t count, QuizGenerator& random) const {
    // How often the engine misreads a character, per million showings,
    // drawn towards its rate over all characters as a character shown a few
    // times tells little (misread once in two showings is not half the time).
    size_t shownAll = 0, misreadAll = 0;
    for (const auto& [unit, n] : shown_) shownAll += n;
    for (const auto& [unit, n] : misread_) misreadAll += n;
    constexpr double kPriorShowings = 20;
    const double prior = shownAll ? static_cast<double>(misreadAll) / static_cast<double>(shownAll) : 0;
    std::vector<size_t> weights(characters.size());
    for (size_t k = 0; k < characters.size(); ++k) {
      const std::vector<ComparableUnit> units = ComparableUnits(characters[k]);
      if (units.size() != 1 || !misread_.contains(units[0])) continue;
      const double rate = (static_cast<double>(misread_.at(units[0])) + kPriorShowings * prior) /
                          (static_cast<double>(shown_.at(units[0])) + kPriorShowings);
      weights[k] = static_cast<size_t>(rate * 1e6);
    }
    for (size_t done = 0; done < count; ++done) {
      const size_t k = DrawWeighted(weights, random);
      if (k == SIZE_MAX) return false;
      weights[k] = 0;
      const auto& reads = readAs_.at(ComparableUnits(characters[k])[0]);
      std::vector<size_t> times;
      for (const auto& p : reads) times.push_back(p.second);
      characters[k] = UnitText(reads[DrawWeighted(times, random)].first);
    }
    return true;
  }

 private:
  std::map<ComparableUnit, std::vector<std::pair<ComparableUnit, size_t>>> readAs_;
  std::map<ComparableUnit, size_t> shown_, misread_;
  size_t pairs_ = 0;
};

const EngineMisreadings& EngineErrors();

// The line corrupted as the kind says; nothing when the line offers the
// kind nothing to do (no character the engine ever misread).
std::optional<std::string> Corrupt(Kind kind, std::string_view text, QuizGenerator& random) {
  std::vector<std::string> characters = Characters(text);
  std::vector<size_t> ideographs;
  for (size_t k = 0; k < characters.size(); ++k) {
    if (IsIdeograph(characters[k])) ideographs.push_back(k);
  }
  switch (kind) {
    case kOneMisread:
    case kTwoMisread:
      if (!EngineErrors().Misread(characters, kind == kOneMisread ? 1 : 2, random)) return std::nullopt;
      break;
    case kRandomMisread: {
      const size_t k = ideographs[random.Below(ideographs.size())];
      std::string other;
      do other = random.Character();
      while (other == characters[k]);
      characters[k] = other;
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
      if (!EngineErrors().Misread(characters, 1, random)) return std::nullopt;
      return QuestionNumber(random) + Join(characters);
    default:
      break;
  }
  return Join(characters);
}

// ---------------------------------------------------------------------------
// Drawing styles and the engine's readings.

// Every reading read_lines.py has made: style and UTF-8 line to reading.
const std::unordered_map<std::string, std::string>& Readings() {
  static const auto readings = ReadReadings("ocr-readings.tsv");
  return readings;
}

const EngineMisreadings& EngineErrors() {
  static const EngineMisreadings errors = [] {
    EngineMisreadings counted;
    // In a fixed order: the draws from them depend on it.
    std::vector<std::pair<std::string, std::string>> readings(Readings().begin(), Readings().end());
    std::sort(readings.begin(), readings.end());
    for (const auto& [request, reading] : readings) {
      const std::string line = request.substr(request.rfind('\t') + 1);
      counted.Count(ComparableUnits(GbkOf(line)), ComparableUnits(GbkOf(reading)));
    }
    return counted;
  }();
  return errors;
}

// ---------------------------------------------------------------------------
// The two banks and their queries.

struct Query {
  Kind kind = kOcrFirst;
  size_t entry = SIZE_MAX;  // the entry the line was taken from; none for absent ones
  std::string clean{};      // the line as the entry shows it
  std::string text{};       // what is searched
  std::string style{};      // how it was drawn, for the engine's kinds
  bool readWrong = false;   // the engine's reading differs from the line, compared in comparable form
  std::vector<ComparableUnit> cleanUnits{};
  // A twin's four options, its entry's answer among them; none for other
  // kinds, and for twins of entries without an answer.
  std::vector<QuestionOption> options{};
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
    query.text = GbkOf(reading->second);
    query.readWrong = ComparableUnits(query.text) != ComparableUnits(query.clean);
  }
  query.cleanUnits = ComparableUnits(query.clean);
  suite.queries.push_back(std::move(query));
}

// The answer part of an entry: what follows its last "答案：", trimmed;
// empty for an entry without one.
std::string AnswerOf(std::string_view entry) {
  const size_t at = entry.rfind(kAnswerMark);
  if (at == std::string_view::npos) return {};
  return std::string(Trim(entry.substr(at + kAnswerMark.size()), " \t\r\n", /*ideographicSpace=*/true));
}

// Which character the bank puts after which, by how often: what another
// question would write in a character's place.
class Followers {
 public:
  explicit Followers(const std::vector<std::string>& entries) {
    std::vector<std::uint32_t> pairs;
    for (size_t e = 0; e < kQueriedEntries && e < entries.size(); ++e) {
      const std::vector<ComparableUnit> units = ComparableUnits(entries[e]);
      for (size_t k = 1; k < units.size(); ++k) {
        if (units[k - 1] >= 0xB000 && units[k] >= 0xB000) pairs.push_back(std::uint32_t{units[k - 1]} << 16 | units[k]);
      }
    }
    std::sort(pairs.begin(), pairs.end());
    for (size_t k = 0; k < pairs.size();) {
      size_t n = k;
      while (n < pairs.size() && pairs[n] == pairs[k]) ++n;
      pairs_.push_back(pairs[k]);
      counts_.push_back(n - k);
      k = n;
    }
  }
  bool Holds(ComparableUnit first, ComparableUnit second) const {
    return std::binary_search(pairs_.begin(), pairs_.end(), std::uint32_t{first} << 16 | second);
  }
  // A character the bank puts after `before`, by how often, that `keep`
  // accepts; 0 for none.
  template <typename Keep>
  ComparableUnit Draw(ComparableUnit before, Keep&& keep, QuizGenerator& random) const {
    const auto from = std::lower_bound(pairs_.begin(), pairs_.end(), std::uint32_t{before} << 16);
    const auto to = std::lower_bound(pairs_.begin(), pairs_.end(), (std::uint32_t{before} + 1) << 16);
    std::vector<ComparableUnit> next;
    std::vector<size_t> weights;
    for (auto it = from; it != to; ++it) {
      const auto unit = static_cast<ComparableUnit>(*it & 0xFFFF);
      if (!keep(unit)) continue;
      next.push_back(unit);
      weights.push_back(counts_[static_cast<size_t>(it - pairs_.begin())]);
    }
    const size_t k = DrawWeighted(weights, random);
    return k == SIZE_MAX ? 0 : next[k];
  }

 private:
  std::vector<std::uint32_t> pairs_;
  std::vector<size_t> counts_;
};

// The pairs the twins' opposites come from.
constexpr std::string_view kOpposites[] = {"大小", "多少", "高低", "长短", "早晚", "前后", "上下", "左右", "东西",
                                           "南北", "快慢", "远近", "冷热", "轻重", "深浅", "内外", "古今", "先后",
                                           "真假", "对错", "正反", "新旧", "强弱", "胜负"};
constexpr std::string_view kNegations[] = {"不", "没", "非", "无", "未"};
// Where a negation goes: before these, a question asks the opposite.
constexpr std::string_view kNegatable[] = {"是", "能", "会", "可", "属", "在", "相", "同", "对", "应", "需", "该"};

// What the twins are made with: the bank's followers, names, and the
// answers that make the other options.
struct TwinMaking {
  const Followers& followers;
  const std::vector<std::string>& names;  // of two or three characters
  const std::vector<std::string>& answers;
};

// The entry's character just after the line (taken from its question lines
// as shown, line breaks aside), or nothing where the line ends the question.
std::string CharacterAfter(std::string_view entry, const std::string& line) {
  std::string flat;
  for (const char c : entry) {
    if (c != '\n' && c != '\r') flat += c;
  }
  const size_t at = flat.find(line);
  if (at == std::string::npos) return {};
  const std::vector<std::string> rest = Characters(std::string_view(flat).substr(at + line.size(), 8));
  return rest.empty() ? std::string() : rest[0];
}

// Which of the line's characters a question's own words hold: where the
// line quotes a line or names a title (“…” and 《…》, as the real-text
// bank's questions do), those inside the marks alone; the words around them
// (的作者是谁, 出自哪首诗) are the template every such question shares, and a
// word put there (的船舶是谁) makes no other question. Every character
// otherwise.
std::vector<bool> OwnWords(const std::vector<std::string>& characters) {
  const bool marked = std::any_of(characters.begin(), characters.end(),
                                  [](const std::string& c) { return c == "“" || c == "《"; });
  std::vector<bool> own(characters.size(), !marked);
  bool inside = false;
  for (size_t k = 0; marked && k < characters.size(); ++k) {
    if (characters[k] == "“" || characters[k] == "《") inside = true;
    else if (characters[k] == "”" || characters[k] == "》") inside = false;
    else own[k] = inside;
  }
  return own;
}

// The line's twin of the kind: the same words but for one change no engine
// makes, or nothing when the line offers the kind none. `next` is the
// entry's character after the line, if any: the line may end inside a word.
std::optional<std::string> Twin(Kind kind, const std::string& line, const std::string& next, const TwinMaking& making,
                                QuizGenerator& random) {
  std::vector<std::string> characters = Characters(line);
  const std::vector<bool> own = OwnWords(characters);
  std::vector<size_t> at;  // the places the change may go
  switch (kind) {
    case kTwinOpposite: {
      std::vector<std::string> other;
      for (size_t k = 0; k < characters.size(); ++k) {
        for (std::string_view pair : kOpposites) {
          for (int side = 0; side < 2; ++side) {
            // Not beside its opposite: 多少 made 多多 is no question.
            const std::string_view opposite = pair.substr(2 - 2 * side, 2);
            const std::string& after = k + 1 < characters.size() ? characters[k + 1] : next;
            const bool beside = (k > 0 && characters[k - 1] == opposite) || after == opposite;
            if (characters[k] == pair.substr(2 * side, 2) && !beside) {
              at.push_back(k);
              other.emplace_back(pair.substr(2 - 2 * side, 2));
            }
          }
        }
      }
      if (at.empty()) return std::nullopt;
      const size_t pick = random.Below(at.size());
      characters[at[pick]] = other[pick];
      break;
    }
    case kTwinNegation: {
      for (size_t k = 0; k < characters.size(); ++k) {
        if (std::find(std::begin(kNegations), std::end(kNegations), characters[k]) != std::end(kNegations)) at.push_back(k);
      }
      if (!at.empty()) {
        characters.erase(characters.begin() + static_cast<long>(at[random.Below(at.size())]));
        break;
      }
      for (size_t k = 1; k < characters.size(); ++k) {
        if (std::find(std::begin(kNegatable), std::end(kNegatable), characters[k]) != std::end(kNegatable)) at.push_back(k);
      }
      if (at.empty()) return std::nullopt;
      characters.insert(characters.begin() + static_cast<long>(at[random.Below(at.size())]), "不");
      break;
    }
    case kTwinCharacter: {
      // Inside the words, between two characters: another word there makes
      // another question, where the question's last word (谁, 什么) made
      // another would make none.
      for (size_t k = 1; k + 1 < characters.size(); ++k) {
        if (own[k] && IsIdeograph(characters[k]) && IsIdeograph(characters[k - 1]) && IsIdeograph(characters[k + 1]) &&
            !IsNumeral(ComparableUnits(characters[k])[0])) {
          at.push_back(k);
        }
      }
      if (at.empty()) return std::nullopt;
      const size_t k = at[random.Below(at.size())];
      const ComparableUnit before = ComparableUnits(characters[k - 1])[0], shown = ComparableUnits(characters[k])[0];
      const ComparableUnit after = ComparableUnits(characters[k + 1])[0];
      // Another character the bank writes after the one before and before
      // the one after, which no engine was seen reading for this one nor
      // this one for it.
      const auto unconfused = [&](ComparableUnit other) {
        return other != shown && other != before && other != after && !IsNumeral(other) &&
               making.followers.Holds(other, after) && !ReadsAs(shown, other, 0) && !ReadsAs(other, shown, 0) &&
               !EngineErrors().Confuses(shown, other);
      };
      const ComparableUnit other = making.followers.Draw(before, unconfused, random);
      if (!other) return std::nullopt;
      characters[k] = UnitText(other);
      break;
    }
    case kTwinWord: {
      // A name the bank knows, or else a word, of two or three characters.
      std::vector<size_t> lengths;
      std::vector<bool> isName;
      const std::set<std::string> names(making.names.begin(), making.names.end());
      for (size_t k = 0; k < characters.size(); ++k) {
        for (size_t n : {3, 2}) {
          if (k + n > characters.size() || !std::all_of(own.begin() + static_cast<long>(k),
                                                        own.begin() + static_cast<long>(k + n), std::identity())) {
            continue;
          }
          const std::string word = Join(characters, k, k + n);
          if (ComparableDoubleByteCount(word) != n) continue;
          const bool name = names.contains(word);
          if (name || random.IsWord(word)) {
            at.push_back(k);
            lengths.push_back(n);
            isName.push_back(name);
            break;
          }
        }
      }
      if (at.empty()) return std::nullopt;
      const size_t pick = random.Below(at.size());
      const std::string was = Join(characters, at[pick], at[pick] + lengths[pick]);
      std::string other;
      for (int tries = 0; tries < 20 && (other.empty() || other == was); ++tries) {
        if (isName[pick]) {
          const std::string& name = making.names[random.Below(making.names.size())];
          if (name.size() == 2 * lengths[pick]) other = name;
        } else {
          other = random.Word(lengths[pick]);
        }
      }
      if (other.empty() || other == was) return std::nullopt;
      characters.erase(characters.begin() + static_cast<long>(at[pick]),
                       characters.begin() + static_cast<long>(at[pick] + lengths[pick]));
      characters.insert(characters.begin() + static_cast<long>(at[pick]), other);
      break;
    }
    default:
      return std::nullopt;
  }
  std::string twin = Join(characters);
  if (ComparableUnits(twin) == ComparableUnits(line)) return std::nullopt;
  return twin;
}

// Four options for an entry's answer: it and three other entries' answers
// of about its length, shuffled.
std::vector<QuestionOption> OptionsFor(const std::string& answer, const std::vector<std::string>& answers,
                                       QuizGenerator& random) {
  const std::vector<ComparableUnit> units = ComparableUnits(answer);
  std::vector<std::string> texts = {answer};
  for (int tries = 0; texts.size() < 4 && tries < 1000; ++tries) {
    const std::string& other = answers[random.Below(answers.size())];
    const std::vector<ComparableUnit> otherUnits = ComparableUnits(other);
    const size_t a = units.size(), b = otherUnits.size();
    if (otherUnits.empty() || (a > b ? a - b : b - a) > 2) continue;
    if (std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return ComparableUnits(t) == otherUnits; })) {
      continue;
    }
    texts.push_back(other);
  }
  if (texts.size() < 4) return {};
  for (size_t k = texts.size() - 1; k > 0; --k) std::swap(texts[k], texts[random.Below(k + 1)]);
  std::vector<QuestionOption> options;
  for (size_t k = 0; k < texts.size(); ++k) {
    const char letter = static_cast<char>('A' + k);
    options.push_back({.letter = letter, .marker = std::string(1, letter), .text = texts[k]});
  }
  return options;
}

// The queries of every kind; absentSource gives entries no bank entry was
// made from, whose lines are checked against the whole bank. The engine's
// kinds and the absent lines come first, from the seed's own sequence, so
// the lines to draw and read never depend on the readings; the synthetic
// kinds and the twins draw from sequences of their own.
void MakeQueries(Suite& suite, std::uint64_t seed, const std::function<std::string()>& absentSource,
                 const std::vector<std::string>& names) {
  auto random = *QuizGenerator::FromWordList(kWordFrequencyList, seed);
  for (int kind : {kOcrFirst, kOcrMiddle}) {
    for (size_t q = 0; q < kQueriesPerKind;) {
      const size_t entry = random.Below(kQueriedEntries);
      const std::string& text = suite.entries[entry];
      const size_t width = 12 + random.Below(9);
      const std::optional<std::string> line =
          kind == kOcrFirst ? FirstLine(text, width) : MiddleLine(text, width, random);
      if (!line) continue;
      AddQuery(suite, {.kind = Kind(kind), .entry = entry, .clean = *line, .style = DrawStyle(random)});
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

  auto synthetic = *QuizGenerator::FromWordList(kWordFrequencyList, seed + 100);
  for (int kind = kOneMisread; kind <= kRandomMisread; ++kind) {
    if (!HasTarget(kind) && kind != kRandomMisread) continue;
    size_t made = 0;
    for (size_t tries = 0; made < kQueriesPerKind && tries < 100 * kQueriesPerKind; ++tries) {
      const size_t entry = synthetic.Below(kQueriedEntries);
      const std::string& text = suite.entries[entry];
      const std::optional<std::string> line =
          kind == kMiddleNumbered ? MiddleLine(text, 12 + synthetic.Below(9), synthetic) : Recognised(text, synthetic);
      if (!line) continue;
      std::optional<std::string> corrupted = Corrupt(Kind(kind), *line, synthetic);
      if (!corrupted) continue;
      AddQuery(suite, {.kind = Kind(kind), .entry = entry, .clean = *line, .text = std::move(*corrupted)});
      ++made;
    }
  }

  // Twins of entries with an answer, so that each is asked framed with
  // its entry's answer among the options too.
  std::vector<size_t> answered;
  std::vector<std::string> answers;
  for (size_t e = 0; e < kQueriedEntries; ++e) {
    std::string answer = AnswerOf(suite.entries[e]);
    const std::vector<ComparableUnit> units = ComparableUnits(answer);
    if (units.empty() || units.size() > 16 || (units.size() == 1 && units[0] >= 'a' && units[0] <= 'd')) continue;
    answered.push_back(e);
    answers.push_back(std::move(answer));
  }
  const Followers followers(suite.entries);
  const TwinMaking making{followers, names, answers};
  auto twins = *QuizGenerator::FromWordList(kWordFrequencyList, seed + 200);
  for (int kind = kTwinOpposite; kind <= kTwinWord; ++kind) {
    size_t made = 0;
    for (size_t tries = 0; made < kQueriesPerKind && tries < 200 * kQueriesPerKind; ++tries) {
      const size_t pick = twins.Below(answered.size());
      const std::string& entry = suite.entries[answered[pick]];
      const std::optional<std::string> line = Recognised(entry, twins);
      if (!line) continue;
      std::optional<std::string> twin = Twin(Kind(kind), *line, CharacterAfter(entry, *line), making, twins);
      // A twin the bank may hold is no twin: every 8-unit run of a line that
      // some entry lacks keeps it out of the bank.
      if (!twin || held.MayHold(*twin)) continue;
      AddQuery(suite, {.kind = Kind(kind), .entry = answered[pick], .clean = *line, .text = std::move(*twin),
                       .options = OptionsFor(answers[pick], answers, twins)});
      ++made;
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
  MakeQueries(suite, kQuerySeed, [&] { return absent.Next().Text(); }, {});
  return suite;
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
  suite.entries = ReadUtf8Entries(bankPath, &unconvertible);
  std::vector<std::string> absent = ReadUtf8Entries(absentPath, &unconvertible);
  if (suite.entries.size() < kLargest || absent.empty()) {
    std::printf("\nnear_match_bench: %s holds %zu entries, fewer than %zu; real-text figures skipped\n",
                bankPath.c_str(), suite.entries.size(), kLargest);
    return std::nullopt;
  }
  suite.entries.resize(kLargest);
  if (unconvertible) suite.note = std::to_string(unconvertible) + " entries not GBK, converted lossily";
  size_t next = 0;
  // The poets: a poem's second line names its author.
  std::set<std::string> poets;
  for (const std::string& entry : suite.entries) {
    const std::vector<std::string> lines = QuestionLines(entry);
    if (lines.size() < 3) continue;
    const std::string_view author = Trim(lines[1], " \t\r", /*ideographicSpace=*/true);
    const size_t n = ComparableDoubleByteCount(author);
    if ((n == 2 || n == 3) && author.size() == 2 * n) poets.emplace(author);
  }
  MakeQueries(suite, kQuerySeed + 1, [&] { return absent[next++ % absent.size()]; },
              std::vector<std::string>(poets.begin(), poets.end()));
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
  // A twin framed with its options: whether the search shows an entry, and
  // whether an option is marked.
  bool framedShows = false, marked = false;
  long framedFirst = -1;  // the entry the framed search shows first, or -1
  std::string markLine;   // the option marked, as the result box writes it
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
    NearIndexOf(*snapshot);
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
    o.ranked = *NearIndexOf(bank).Rank(bank, query.text);
    o.rankMs = MsSince(start);
    run->rankMs.push_back(o.rankMs);
    for (const NearMatch& m : o.ranked) o.holds.push_back(Holds(bank, m.entry, query));
    o.rankedHit = !o.ranked.empty() && o.holds[0];
    if (!query.options.empty()) {
      const std::optional<SearchResult> framed =
          SearchWithNearMatches(bank, query.text, {.answersOption = AnswersOneOf(query.options)});
      o.framedShows = !framed->entries.empty();
      if (o.framedShows) o.framedFirst = static_cast<long>(framed->entries[0]);
      o.markLine = OptionMarkLine(bank, *framed, query.options);
      o.marked = !o.markLine.empty();
    }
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
  if (IsAbsent(query.kind) || IsTwin(query.kind)) return false;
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
  if (IsAbsent(query.kind) || IsTwin(query.kind)) {
    if (o.exactFirst >= 0) return "exact search finds an entry";
    if (IsTwin(query.kind) && ShownBy(o, NearMatchRule{}).first < 0) return "framed with options, one marked";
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
  if (IsTwin(query.kind)) return shown.first >= 0 || o.marked;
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
        std::printf("  shown first (%.2f alike, misread %zu of %zu edits, %zu no engine makes, lead %.1f, asked %.1f): "
                    "%s\n",
                    shown.similarity, shown.misreads, shown.edits, shown.otherWords, NearMatchLead(o.ranked),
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
          std::printf("  nothing shown; ranked first %.2f alike, evidence %.1f, stretch %zu, misread %zu, other words "
                      "%zu, lead %.1f (asked %.1f): %s\n",
                      best->similarity, best->evidence, best->longestMiss, best->misreads, best->otherWords,
                      NearMatchLead(o.ranked),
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
      if (o.marked) {
        std::printf("  framed with its options, marked %s: %s\n", ShownUtf8(o.markLine).c_str(),
                    excerpt(static_cast<size_t>(o.framedFirst)).c_str());
      }
    }
  }
}

// How twins fared, of one kind or (kind -1) all: shown alone, and framed
// with options that hold their entry's answer.
struct TwinFigures {
  size_t queries = 0, entryShown = 0, anyShown = 0, framed = 0, framedShows = 0, marked = 0;
  static double Share(size_t n, size_t of) {
    return of ? 100.0 * static_cast<double>(n) / static_cast<double>(of) : std::nan("");
  }
};
TwinFigures CountTwins(const Run& run, int kind, const NearMatchRule& rule = {}) {
  TwinFigures f;
  for (size_t q = 0; q < run.outcomes.size(); ++q) {
    const Query& query = run.suite->queries[q];
    if (!IsTwin(query.kind) || (kind >= 0 && query.kind != kind)) continue;
    const Outcome& o = run.outcomes[q];
    const Shown shown = ShownBy(o, rule);
    ++f.queries;
    f.entryShown += shown.hit;
    f.anyShown += shown.first >= 0;
    if (query.options.empty()) continue;
    ++f.framed;
    f.framedShows += o.framedShows;
    f.marked += o.marked;
  }
  return f;
}

void PrintRun(const Run& run) {
  const Suite& suite = *run.suite;
  const BankSnapshot& bank = *run.snapshot;
  const double text = static_cast<double>(run.plain.size());
  const double memory = static_cast<double>(bank.MemoryBytes());
  const double index = static_cast<double>(NearIndexOf(bank).MemoryBytes());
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
    if (IsTwin(kind)) continue;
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
  if (EngineErrors().empty()) {
    std::printf("(no engine readings yet, so no misread kinds: tools/nearbench/prepare.sh has the engine read lines)\n");
  } else {
    std::printf("(misread kinds draw from %zu characters the engine read as others, in lines it read)\n",
                EngineErrors().pairs());
  }
  std::printf("%-22s %7s %11s %9s %7s %12s %7s\n", "twin", "queries", "entry shown", "shows any", "framed",
              "framed shows", "marked");
  for (int kind = kTwinOpposite; kind <= kKinds; ++kind) {
    const TwinFigures f = CountTwins(run, kind == kKinds ? -1 : kind);
    std::printf("%-22s %7zu %10.1f%% %8.1f%% %7zu %11.1f%% %6.1f%%\n", kind == kKinds ? "twins, all" : kKindNames[kind],
                f.queries, f.Share(f.entryShown, f.queries), f.Share(f.anyShown, f.queries), f.framed,
                f.Share(f.framedShows, f.framed), f.Share(f.marked, f.framed));
  }

  // The misses by cause, to guide the work on the ranking.
  std::map<std::string, std::array<size_t, kKinds>> causes;
  std::array<size_t, kKinds> ambiguous{};
  for (size_t q = 0; q < run.outcomes.size(); ++q) {
    if (!Missed(run, q)) continue;
    ++causes[Cause(run, q)][suite.queries[q].kind];
    ambiguous[suite.queries[q].kind] += run.ambiguous[q];
  }
  std::printf("misses by cause (OCR first, OCR middle, 1 misread, 2 misread, dropped, inserted, punctuation, number, "
              "middle+no., OCR absent, absent, 1 random, twins: opposite, negation, character, word):\n");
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
              "engine right first %% / worst synthetic kind right first %% / the same but 2 misread %% / twins "
              "that show something %%\n");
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
        } else if (HasTarget(kind) && k.queries) {
          worst = std::min(worst, k.Share(k.right));
          if (kind != kTwoMisread) worstButTwo = std::min(worstButTwo, k.Share(k.right));
        }
      }
      const TwinFigures twins = CountTwins(*run, -1, rule);
      std::printf(" | %4.1f/%4.1f/%4.1f/%4.1f/%4.1f/%3.1f", absent.Share(absent.shows), read.Share(read.right),
                  misread.Share(misread.right), worst, worstButTwo, twins.Share(twins.anyShown, twins.queries));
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
  // How many edits no engine makes a shown entry may differ by.
  std::printf("\n== edits no engine makes that a shown entry may hold, swept (now %zu), the rest as chosen\n%6s",
              NearMatchRule{}.otherWords, "other");
  printBanks();
  for (const size_t other : {0, 1, 2}) {
    std::printf("%6zu", other);
    printFigures({.otherWords = other});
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
  line("twins: the entry shown, % (<= 2)", [](const Run& r) {
    const TwinFigures f = CountTwins(r, -1);
    return f.Share(f.entryShown, f.queries);
  }, [](const Run&, double v) { return v <= 2; });
  line("  shows any entry, %", [](const Run& r) {
    const TwinFigures f = CountTwins(r, -1);
    return f.Share(f.anyShown, f.queries);
  }, [](const Run&, double v) { return v <= 2; });
  line("twins framed with options: an option marked, % (<= 0.5)", [](const Run& r) {
    const TwinFigures f = CountTwins(r, -1);
    return f.Share(f.marked, f.framed);
  }, [](const Run&, double v) { return v <= 0.5; });
  line("1 misread right first, % (>= 95)", [&](const Run& r) {
    const Tally k = Count(r).all[kOneMisread];
    return k.Share(k.right);
  }, [](const Run&, double v) { return v >= 95; });
  line("absent lines showing nothing, % (>= 95)", [&](const Run& r) {
    const Tally k = sum(Count(r), all, {kOcrAbsent, kAbsent});
    return 100 - k.Share(k.shows);
  }, [](const Run&, double v) { return v >= 95; });
  line("ranking, 95th percentile ms (<= 15 / 60)", [](const Run& r) { return Median(r.rankMs, 0.95); },
       [](const Run& r, double v) { return v <= (r.size <= kQueriedEntries ? 15 : 60); });
  line("ranking, median ms (<= 15 / 60)", [](const Run& r) { return Median(r.rankMs); },
       [](const Run& r, double v) { return v <= (r.size <= kQueriedEntries ? 15 : 60); });
  line("memory with the index, x text (<= 4)", [](const Run& r) {
    return static_cast<double>(r.snapshot->MemoryBytes() + NearIndexOf(*r.snapshot).MemoryBytes()) /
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
  const std::vector<std::string> poems = ReadUtf8Entries(DataDir() + "/poetry-absent.txt", &unconvertible);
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
