// Near matches on generated quiz banks of 100,000 and 400,000 entries (fixed
// seeds): how often a misread question finds its entry first and within the
// first three, how often a question not in the bank shows something, how long
// a ranking takes, and what the index costs in memory and time.
//
// Queries are taken from the first 100,000 entries, so both banks answer the
// same ones: the question line, or its first display line, or the question
// and options lines joined as the OCR search joins two lines; then corrupted
// as OCR corrupts them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <unordered_set>
#include <vector>

#include "bank/bank_file.h"
#include "bank/near_match.h"
#include "bank/question_bank.h"
#include "bank/search.h"
#include "bankgen/quiz_generator.h"
#include "toolkit/files.h"
#include "toolkit/text.h"

namespace yz {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kBankSeed = 20261201;
constexpr std::uint64_t kQuerySeed = 7;
constexpr size_t kQueriesPerKind = 1000;
constexpr size_t kLargest = 400000;
constexpr size_t kQueriedEntries = 100000;

enum Kind { kOneMisread, kTwoMisread, kDropped, kInserted, kPunctuation, kPrefix, kAbsent, kKinds };
constexpr const char* kKindNames[] = {"1 misread", "2 misread", "dropped", "inserted", "punctuation", "prefix 12.",
                                      "absent"};

struct Query {
  Kind kind;
  size_t entry;  // the right entry; none for absent questions
  std::string text;
};

struct TestSet {
  std::vector<QuizEntry> entries;  // kLargest entries, questions all different
  std::vector<Query> queries;
};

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

std::string Join(const std::vector<std::string>& characters) {
  std::string out;
  for (const std::string& c : characters) out += c;
  return out;
}

bool IsIdeograph(const std::string& c) { return c.size() == 2 && static_cast<unsigned char>(c[0]) >= 0xB0; }

// What the OCR search would put into the search box for the entry.
std::string Recognised(const QuizEntry& entry, QuizGenerator& random) {
  // The game wraps a question at 12 to 16 characters a line; OCR gives the
  // first two lines, joined with nothing between, or one when the capture
  // holds only one.
  const size_t width = 12 + random.Below(5);
  const std::vector<std::string> characters = Characters(entry.question);
  if (characters.size() > width && random.Below(4) == 0) {
    return Join(std::vector<std::string>(characters.begin(), characters.begin() + static_cast<long>(width)));
  }
  if (characters.size() > 2 * width) {
    return Join(std::vector<std::string>(characters.begin(), characters.begin() + static_cast<long>(2 * width)));
  }
  if (characters.size() <= width && !entry.options.empty()) return entry.question + entry.options;
  return entry.question;
}

// Punctuation as OCR gives it back: half width, or dropped, or doubled with
// stray spaces.
std::string ChangePunctuation(std::string_view text, QuizGenerator& random) {
  static const std::map<std::string, std::string> kHalf = {
      {"？", "?"}, {"，", ","}, {"：", ":"}, {"“", "\""}, {"”", "\""}, {"《", "<"}, {"》", ">"}, {"．", "."},
      {"　", " "}, {"、", ","}};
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
    case kPrefix: {
      const std::string n = std::to_string(1 + random.Below(60));
      const std::string prefixes[] = {n + ".", n + "、", HalfWidth(n) + " ", "\xA3\xB1" + std::string("\xA3\xAE")};
      return prefixes[random.Below(4)] + std::string(text);
    }
    default:
      break;
  }
  return Join(characters);
}

const TestSet& Tests() {
  static const std::unique_ptr<TestSet> tests = [] {
    auto set = std::make_unique<TestSet>();
    auto generator = QuizGenerator::FromWordList(kWordFrequencyList, kBankSeed);
    if (!generator) {
      std::fprintf(stderr, "near_match_bench: cannot read the word list %s (tools/install-deps.sh installs it)\n",
                   std::string(kWordFrequencyList).c_str());
      std::exit(1);
    }
    std::unordered_set<std::string> questions;
    while (set->entries.size() < kLargest) {
      QuizEntry entry = generator->Next();
      if (questions.insert(entry.question).second) set->entries.push_back(std::move(entry));
    }
    auto random = *QuizGenerator::FromWordList(kWordFrequencyList, kQuerySeed);
    for (int kind = 0; kind < kAbsent; ++kind) {
      for (size_t q = 0; q < kQueriesPerKind; ++q) {
        const size_t entry = random.Below(kQueriedEntries);
        const std::string recognised = Recognised(set->entries[entry], random);
        set->queries.push_back({Kind(kind), entry, Corrupt(Kind(kind), recognised, random)});
      }
    }
    // Questions made the same way that no entry of either bank holds.
    const std::string bank400k = QuizBankText(set->entries);
    for (size_t q = 0; q < kQueriesPerKind;) {
      const QuizEntry absent = random.Next();
      if (questions.contains(absent.question)) continue;
      std::string recognised = Recognised(absent, random);
      // One that the exact search finds never reaches the near matches.
      if (bank400k.find(recognised) != std::string::npos) continue;
      set->queries.push_back({kAbsent, SIZE_MAX, std::move(recognised)});
      ++q;
    }
    return set;
  }();
  return *tests;
}

struct Bank {
  std::string plain;
  std::shared_ptr<const BankSnapshot> snapshot;
  double indexBuildMs = 0;
};

const Bank& BankOf(size_t entries) {
  static std::map<size_t, Bank> banks;
  Bank& bank = banks[entries];
  if (!bank.snapshot) {
    const TestSet& tests = Tests();
    bank.plain = QuizBankText(std::vector<QuizEntry>(tests.entries.begin(), tests.entries.begin() + entries));
    bank.snapshot = BankSnapshot::FromPlainText(bank.plain);
    const auto start = Clock::now();
    bank.snapshot->NearIndex();
    bank.indexBuildMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  return bank;
}

double Percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(share * values.size()))];
}

struct Tally {
  size_t queries = 0, rankedFirst = 0, first = 0, top3 = 0, shows = 0;
  double Share(size_t n) const { return 100.0 * n / queries; }
};

// Per kind of query, under the rule.
std::vector<Tally> Count(const std::vector<std::vector<NearMatch>>& rankings, const NearMatchRule& rule) {
  const TestSet& tests = Tests();
  std::vector<Tally> tallies(kKinds);
  for (size_t q = 0; q < tests.queries.size(); ++q) {
    const Query& query = tests.queries[q];
    Tally& tally = tallies[query.kind];
    ++tally.queries;
    const std::vector<NearMatch>& ranked = rankings[q];
    tally.rankedFirst += !ranked.empty() && ranked[0].entry == query.entry;
    const std::vector<NearMatch> shown = ShownNearMatches(ranked, rule);
    tally.shows += !shown.empty();
    for (size_t k = 0; k < shown.size() && k < 3; ++k) {
      if (shown[k].entry != query.entry) continue;
      tally.first += k == 0;
      ++tally.top3;
    }
  }
  return tallies;
}

void PrintAccuracy(size_t entries) {
  const Bank& bank = BankOf(entries);
  const TestSet& tests = Tests();
  std::vector<std::vector<NearMatch>> rankings;
  std::vector<double> ms;
  double units = 0;
  for (const Query& query : tests.queries) {
    const auto start = Clock::now();
    rankings.push_back(*bank.snapshot->NearIndex().Rank(*bank.snapshot, query.text));
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    units += static_cast<double>(ComparableUnits(query.text).size());
  }
  const double textBytes = static_cast<double>(bank.plain.size());
  const double memory = static_cast<double>(bank.snapshot->MemoryBytes());
  std::printf("\n== near matches, %zu entries: text %.1f MB; memory %.2fx the text, %.2fx with the index, "
              "built in %.0f ms\n",
              entries, textBytes / 1e6, memory / textBytes,
              (memory + static_cast<double>(bank.snapshot->NearIndex().MemoryBytes())) / textBytes, bank.indexBuildMs);
  std::printf("%zu queries of %.1f characters on average; ranking a query: mean %.2f ms, 95th percentile %.2f ms, "
              "max %.2f ms\n",
              tests.queries.size(), units / static_cast<double>(tests.queries.size()),
              std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size()), Percentile(ms, 0.95),
              Percentile(ms, 1.0));
  std::printf("%-12s %12s %12s %12s %12s\n", "query", "ranked 1st", "shown 1st", "in top 3", "shows any");
  const std::vector<Tally> tallies = Count(rankings, {});
  for (int kind = 0; kind < kKinds; ++kind) {
    const Tally& t = tallies[kind];
    if (kind == kAbsent) {
      std::printf("%-12s %12s %12s %12s %11.1f%%\n", kKindNames[kind], "", "", "", t.Share(t.shows));
    } else {
      std::printf("%-12s %11.1f%% %11.1f%% %11.1f%% %11.1f%%\n", kKindNames[kind], t.Share(t.rankedFirst),
                  t.Share(t.first), t.Share(t.top3), t.Share(t.shows));
    }
  }
  // How the rule's values were chosen: with each least similarity (rows)
  // and lead in nats (columns), the share of absent questions that show
  // something, and of misread ones whose entry is shown first (two
  // misreadings / the worst of the other kinds).
  std::printf("choices, alike %.2f: absent shows %% / 2 misread first %% / worst other first %%\n", kNearMatchAlike);
  std::printf("least \\ lead");
  const double leads[] = {0.0, 3.0, 4.0, 4.5, 4.75, 5.0, 6.0};
  for (double lead : leads) std::printf(" %16.2f", lead);
  std::printf("\n");
  for (double least = 0.45; least < 0.701; least += 0.025) {
    std::printf("%12.2f", least);
    for (double lead : leads) {
      const std::vector<Tally> t = Count(rankings, {.least = least, .lead = lead});
      double worst = 100;
      for (int kind = 0; kind < kAbsent; ++kind) {
        if (kind != kTwoMisread) worst = std::min(worst, t[kind].Share(t[kind].first));
      }
      std::printf("   %4.1f/%4.1f/%4.1f", t[kAbsent].Share(t[kAbsent].shows),
                  t[kTwoMisread].Share(t[kTwoMisread].first), worst);
    }
    std::printf("\n");
  }
}

// The whole search the tool runs on each query: the exact search, which
// finds nothing, then the near matches.
void BM_SearchWithNearMatches(benchmark::State& state) {
  const Bank& bank = BankOf(static_cast<size_t>(state.range(0)));
  const TestSet& tests = Tests();
  size_t q = 0, shown = 0;
  for (auto _ : state) {
    const auto result = SearchWithNearMatches(*bank.snapshot, tests.queries[q].text);
    shown += !result->entries.empty();
    q = (q + 1) % tests.queries.size();
  }
  state.counters["shown_share"] = static_cast<double>(shown) / state.iterations();
}
BENCHMARK(BM_SearchWithNearMatches)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

// Building the index, which the main window does on the loading thread after
// each load (or else the first near search does).
void BM_NearIndexBuild(benchmark::State& state) {
  const Bank& bank = BankOf(static_cast<size_t>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    auto index = NearMatchIndex::Build(*bank.snapshot);
    bytes = index->MemoryBytes();
    state.PauseTiming();
    index.reset();
    state.ResumeTiming();
  }
  state.counters["index_x_text"] = static_cast<double>(bytes) / bank.plain.size();
}
BENCHMARK(BM_NearIndexBuild)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

// The load of the quiz bank from its file, which the index does not add to.
void BM_LoadQuizBank(benchmark::State& state) {
  const Bank& bank = BankOf(static_cast<size_t>(state.range(0)));
  const std::string path = RunDirectory() + "/quiz-" + std::to_string(state.range(0)) + ".txt";
  WriteWholeFile(path, EncodeBankFile(bank.plain, "bench"));
  QuestionBank loaded;
  for (auto _ : state) LoadQuestionBank(loaded, path);
}
BENCHMARK(BM_LoadQuizBank)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace yz

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The accuracy tables come with a full run; a run of chosen benchmarks
  // (--benchmark_filter) goes straight to them.
  if (const std::string filter = benchmark::GetBenchmarkFilter(); filter.empty() || filter == "." || filter == "all") {
    for (size_t entries : {size_t{100000}, size_t{400000}}) yz::PrintAccuracy(entries);
  }
  std::printf("\n");
  std::fflush(stdout);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
