// Time from a text change in 编辑框_手动搜索 to the results shown in 编辑框2,
// on a generated bank of 100,000 entries, through the real window and its
// worker threads. Prints the figures for each kind of query.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bank/bank_file.h"
#include "bankgen/bank_generator.h"
#include "base/codepage.h"
#include "base/files.h"
#include "base/stopwatch.h"
#include "near/near_match.h"
#include "support/main_window_fixture_win.h"
#include "ui/ui_thread_win.h"

int wmain() {
  constexpr size_t kEntries = 100000;
  constexpr int kRounds = 60;
  yz::ui::Initialize();
  yz::test::MainWindowFixture app;
  yz::AppState& state = app.state;
  yz::MainWindow& window = app.window;
  state.bankPath = yz::RunDirectory() + "\\latency-tk.txt";
  yz::WriteWholeFile(state.bankPath, yz::EncodeBankFile(yz::GenerateBankText(kEntries), "bench"));
  if (!app.Load(kEntries, 120000)) {
    std::printf("the bank did not load\n");
    yz::ui::EndProcess(1);
  }

  const auto bank = state.bank.Snapshot();
  yz::NearIndexOf(*bank);  // the window builds it after the load: wait for that
  const std::string middle(bank->Entry(kEntries / 2));
  // Its first twelve characters with the fourth misread: nothing holds them,
  // so the near matches are ranked.
  std::string misread = middle.substr(0, 24);
  misread.replace(6, 2, misread.substr(6, 2) == "\xB0\xA1" ? "\xB0\xA2" : "\xB0\xA1");
  struct Query {
    const char* kind;
    std::string text;
    std::vector<double> ms;
  } queries[] = {
      {"pinyin, 3 letters", std::string(bank->Key(kEntries / 2).substr(0, 3)), {}},
      {"Chinese, 2 characters", middle.substr(0, 4), {}},
      {"no match (whole bank)", "vqvq", {}},
      {"misread, near matches", misread, {}},
  };
  auto& box = window["编辑框_手动搜索"];
  auto& results = window["编辑框2"];
  std::vector<std::string> expected;
  for (auto& q : queries) {
    yz::SearchWithNearMatches(*bank, q.text);  // the first search converts what it converts
    expected.push_back(yz::SearchWithNearMatches(*bank, q.text)->text);
  }
  if (!expected.back().starts_with(yz::kNearMatchHeading)) {
    std::printf("the misread question shows no near matches\n");
    yz::ui::EndProcess(1);
  }
  for (int round = 0; round < kRounds; ++round) {
    for (size_t i = 0; i < std::size(queries); ++i) {
      const yz::Stopwatch watch;
      box.SetText(queries[i].text);
      while (results.Text() != expected[i]) yz::ProcessPendingEvents();
      queries[i].ms.push_back(watch.Ms());
    }
  }
  std::printf("text change to results shown, %zu entries, %d rounds (target <= 20 ms)\n", kEntries, kRounds);
  for (auto& q : queries) {
    std::sort(q.ms.begin(), q.ms.end());
    std::printf("  %-24s median %6.2f ms   p90 %6.2f ms   max %6.2f ms\n", q.kind, q.ms[q.ms.size() / 2],
                q.ms[q.ms.size() * 9 / 10], q.ms.back());
  }
  std::fflush(stdout);
  const std::u16string bankFile = yz::ToUtf16(state.bankPath, yz::CodePage::kGbk);
  DeleteFileW(reinterpret_cast<const wchar_t*>(bankFile.c_str()));
  yz::ui::EndProcess(0);
}
