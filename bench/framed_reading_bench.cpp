// Reading what OCR returns, on the longest it may return: a service named in
// 接口 may reply a megabyte in one line, and a bank may hold entries of tens
// of kilobytes. The reading of a framed question and the option mark must
// take time in proportion to their input, never its square:
//  - a framed line of 120 KB (a run of "x ", of "A.", and of option rows)
//    is read in well under 10 ms;
//  - a near search with the options read over entries of 60 KB that answer
//    with a letter takes at most twice the same search without options.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "near/near_match.h"
#include "ocr/framed_question.h"
#include "ocr/option_mark.h"

namespace yz {
namespace {

// A line of `bytes` made of the piece again and again. Literals are GBK
// here, as in the tool.
std::string Repeated(std::string_view piece, size_t bytes) {
  std::string line;
  while (!piece.empty() && line.size() < bytes) line += piece;
  return line;
}

void BM_ReadFramedLine(benchmark::State& state) {
  const std::string pieces[] = {"x ", "A.", std::string("A.水星 B.木星 C.火星 D.地球 ")};
  const std::string line = Repeated(pieces[state.range(0)], static_cast<size_t>(state.range(1)) * 1024);
  const std::vector<std::string> lines = {std::string("太阳系中体积最大的行星是哪一颗？"), line};
  for (auto _ : state) benchmark::DoNotOptimize(ReadFramedQuestion(lines));
  state.SetLabel(state.range(0) == 0 ? "x x x" : state.range(0) == 1 ? "A.A.A." : "option rows");
}
BENCHMARK(BM_ReadFramedLine)->ArgsProduct({{0, 1, 2}, {16, 120}})->Unit(benchmark::kMillisecond);

// Forty entries of 60 KB: a question, its options, a long passage, and an
// answer by letter, which the option mark reads through the entry's own
// options.
std::shared_ptr<const BankSnapshot> LongEntries() {
  static const auto bank = [] {
    std::string plain;
    const std::string passage = std::string("床前明月光，疑是地上霜。举头望明月，低头思故乡。");
    for (int i = 0; i < 40; ++i) {
      std::string entry = std::string("太阳系中体积最大的行星是哪一颗，第") + std::to_string(i) + std::string("问？\r\n") +
                          std::string("A.水星 B.木星 C.火星 D.地球\r\n");
      entry += Repeated(passage, 60 * 1024 - entry.size());
      plain += entry + std::string("\r\n答案：B#");
    }
    auto snapshot = BankSnapshot::FromPlainText(plain);
    NearIndexOf(*snapshot);
    return snapshot;
  }();
  return bank;
}

void BM_NearSearchOverLongEntries(benchmark::State& state) {
  const auto bank = LongEntries();
  const FramedQuestion framed = ReadFramedQuestion(std::vector<std::string>{
      std::string("太阳系中体积最大的行星是哪一颖，第7问？"), std::string("A.水星 B.木星 C.火星 D.地球")});
  const bool withOptions = state.range(0) != 0;
  for (auto _ : state) {
    if (withOptions) {
      benchmark::DoNotOptimize(MarkedSearch(*bank, framed.searchText, framed.options));
    } else {
      benchmark::DoNotOptimize(SearchWithNearMatches(*bank, framed.searchText));
    }
  }
  state.SetLabel(withOptions ? "with the options read" : "without options");
  // The entry's own option B is what the first one answers: marked.
  state.counters["marked"] = MarkedSearch(*bank, framed.searchText, framed.options)->starts_with("选B");
}
BENCHMARK(BM_NearSearchOverLongEntries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace yz

BENCHMARK_MAIN();
