// The local engine in the real window: from the Home press to the results
// shown in 编辑框2, no keys in "jtpz.txt", a question drawn on the screen in a
// 600 x 120 rectangle. The first press right after start (a new window each
// time, its engine being made on a worker), then later presses on the sample
// bank and on a bank of 100,000 entries; median and max. Also when the engine
// was ready after start, how long the UI thread went without handling events
// meanwhile, and the memory the engine took.
#define PSAPI_VERSION 2  // GetProcessMemoryInfo from kernel32, not psapi.dll
#include <windows.h>
// windows.h first
#include <psapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank_file.h"
#include "bankgen/bank_generator.h"
#include "base/codepage.h"
#include "base/files.h"
#include "base/stopwatch.h"
#include "base/text.h"
#include "memory_win.h"
#include "settings/capture_settings.h"
#include "support/main_window_fixture_win.h"
#include "support/text_picture_win.h"
#include "ui/ui_thread_win.h"

namespace {

// Below the window, which Xvfb, without a window manager, shows over others.
constexpr RECT kQuestion{40, 640, 640, 760};
constexpr int kStarts = 8;
constexpr int kRounds = 30;

struct Figures {
  std::vector<double> ms;
  int right = 0;  // the entry's question at the top of the results
};

void Print(const char* what, Figures f) {
  std::sort(f.ms.begin(), f.ms.end());
  std::printf("  %-52s median %7.1f ms   max %7.1f ms   entry first %d/%zu\n", what, f.ms[f.ms.size() / 2],
              f.ms.back(), f.right, f.ms.size());
}

using yz::bench::CommittedPrivateMb;

std::wstring Wide(std::string_view gbk) {
  const std::u16string text = yz::ToUtf16(gbk, yz::CodePage::kGbk);
  return {text.begin(), text.end()};
}

// Presses Home (on the UI thread, as the hot key does) and handles events
// until the results change; the time, and whether they start with the entry.
double PressHome(yz::MainWindow& window, std::string_view entryStart, int& right) {
  auto& results = window["编辑框2"];
  window["编辑框_截图搜索"].SetText("");
  yz::PauseProcessingEvents(30);
  const std::string before = results.Text();
  const yz::Stopwatch watch;
  window["标签1"].onFeedback();
  while (results.Text() == before && watch.Ms() < 10000) yz::ProcessPendingEvents();
  const double ms = watch.Ms();
  if (results.Text().starts_with(entryStart) || results.Text().find("\r\n" + std::string(entryStart)) < 64) {
    ++right;
  } else if (std::getenv("YZ_SHOW_MISSES")) {
    std::printf("    read [%s], shown [%s]\n", yz::GbkToUtf8(window["编辑框_截图搜索"].Text()).c_str(),
                yz::GbkToUtf8(results.Text().substr(0, 80)).c_str());
  }
  return ms;
}

void Settings(const std::string& runDirectory) {
  yz::WriteCaptureSettings(yz::PathIn(runDirectory, yz::kCaptureSettingsFile),
                           {.left = std::to_string(kQuestion.left), .top = std::to_string(kQuestion.top),
                            .width = std::to_string(kQuestion.right - kQuestion.left),
                            .height = std::to_string(kQuestion.bottom - kQuestion.top)});
}

}  // namespace

int wmain() {
  yz::ui::Initialize();
  const std::string runDirectory = yz::RunDirectory();
  Settings(runDirectory);
  const std::string sampleBank = runDirectory + "\\..\\src\\库\\tk.txt";  // beside the tool
  const std::string sampleQuestion = yz::FromUtf16(u"黄河流经的省级行政区有几个？", yz::CodePage::kGbk);
  yz::test::QuestionWindow question(kQuestion, {Wide(sampleQuestion)});
  if (!question.Drawn()) {
    std::printf("no Chinese font in the Wine prefix (tools/wine-prefix.sh)\n");
    return 1;
  }

  std::printf("Local OCR in the window: Home to results shown, 600x120, no keys (自动 = 本地)\n");
  Figures first;
  std::vector<double> readyMs, stallMs;
  double engineMb = 0;
  for (int start = 0; start < kStarts; ++start) {
    auto app = std::make_unique<yz::test::MainWindowFixture>();
    app->state.runDirectory = runDirectory;
    app->state.bankPath = sampleBank;
    const double before = CommittedPrivateMb();
    const yz::Stopwatch sinceStart;
    app->window.Load();
    // The UI thread handles events while the engine is made on a worker: the
    // longest it went without doing so until the engine was ready.
    double longest = 0, last = sinceStart.Ms();
    while (app->state.bank.Snapshot()->size() == 0 || app->state.localOcr.ReadyAfterMs() == 0) {
      yz::ProcessPendingEvents();
      const double now = sinceStart.Ms();
      longest = std::max(longest, now - last);
      last = now;
      // The first press comes as soon as the bank is there, engine or not.
      if (app->state.bank.Snapshot()->size() != 0) break;
      Sleep(1);
    }
    first.ms.push_back(PressHome(app->window, sampleQuestion.substr(0, 20), first.right));
    app->state.localOcr.Wait();
    readyMs.push_back(app->state.localOcr.ReadyAfterMs());
    stallMs.push_back(longest);
    if (start == 0) engineMb = CommittedPrivateMb() - before;
  }
  Print("first press right after start", first);
  std::sort(readyMs.begin(), readyMs.end());
  std::sort(stallMs.begin(), stallMs.end());
  std::printf("  %-52s median %7.1f ms   max %7.1f ms   (target <= 300, off the UI thread)\n",
              "engine ready after start", readyMs[readyMs.size() / 2], readyMs.back());
  std::printf("  %-52s median %7.1f ms   max %7.1f ms\n", "UI thread's longest pause until the bank showed",
              stallMs[stallMs.size() / 2], stallMs.back());
  std::printf("  %-52s %+.1f MB committed private (window, bank and engine)\n", "memory after the first start",
              engineMb);

  {
    yz::test::MainWindowFixture app;
    app.state.runDirectory = runDirectory;
    app.state.bankPath = sampleBank;
    app.Load(60);
    app.state.localOcr.Wait();
    Figures later;
    for (int round = 0; round < kRounds; ++round) later.ms.push_back(PressHome(app.window, sampleQuestion.substr(0, 20), later.right));
    Print("later presses, sample bank (60 entries)", later);
  }

  constexpr size_t kEntries = 100000;
  yz::test::MainWindowFixture app;
  app.state.runDirectory = runDirectory;
  app.state.bankPath = yz::GeneratedBankFile(kEntries);
  if (!app.Load(kEntries, 120000)) {
    std::printf("the bank did not load\n");
    return 1;
  }
  const std::string entry(yz::CutOnCharacter(app.state.bank.Snapshot()->Entry(kEntries / 2), 28));
  yz::test::QuestionWindow generated(kQuestion, {Wide(entry)});
  app.state.localOcr.Wait();
  Figures later;
  for (int round = 0; round < kRounds; ++round) later.ms.push_back(PressHome(app.window, entry.substr(0, 12), later.right));
  Print("later presses, generated bank (100,000 entries)", later);
  std::printf("  (target <= 150 ms median)\n");
  std::fflush(stdout);
  yz::ui::EndProcess(0);
}
