// The tool's own cost of an OCR search: from the Home press to the results
// shown in 编辑框2, with a stand-in for the service on 127.0.0.1 that answers
// at once, a 600 x 120 rectangle and a bank of 100,000 entries. Prints the
// whole time and the part outside the two requests, median and max.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bank/bank_file.h"
#include "bankgen/bank_generator.h"
#include "capture/capture_settings.h"
#include "toolkit/stopwatch.h"
#include "support/main_window_fixture_win.h"
#include "support/test_server_win.h"
#include "toolkit/codepage.h"
#include "toolkit/files.h"
#include "toolkit/text.h"
#include "toolkit/ui_thread_win.h"

namespace {

void Print(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("  %-40s median %7.2f ms   max %7.2f ms\n", what, ms[ms.size() / 2], ms.back());
}

}  // namespace

int wmain() {
  constexpr size_t kEntries = 100000;
  constexpr int kRounds = 30;
  yz::test::TestServer server;
  if (!server.Started()) {
    std::printf("the stand-in service did not start\n");
    return 1;
  }
  yz::test::MainWindowFixture app;
  yz::AppState& state = app.state;
  yz::MainWindow& window = app.window;
  state.runDirectory = yz::RunDirectory();
  state.bankPath = yz::GeneratedBankFile(kEntries);
  state.ocrApiBase = server.BaseUrl();
  yz::WriteCaptureSettings(yz::PathIn(state.runDirectory, yz::kCaptureSettingsFile),
                           {.apiKey = "ak", .secretKey = "sk", .left = "100", .top = "100", .width = "600",
                            .height = "120", .recognition = yz::Recognition::kCloud});
  yz::ui::Initialize();
  if (!app.Load(kEntries, 120000)) {
    std::printf("the bank did not load\n");
    return 1;
  }

  // The service "recognises" the start of an entry in the middle of the bank.
  const auto bank = state.bank.Snapshot();
  const std::string question(yz::CutOnCharacter(bank->Entry(kEntries / 2), 24));
  yz::SearchBank(*bank, question);  // the first search converts what it converts
  const std::string expected = yz::SearchBank(*bank, question)->text;
  server.SetRoute({.path = "/oauth/2.0/token", .body = R"({"access_token":"24.t","expires_in":2592000})"});
  server.SetRoute({.path = "/rest/2.0/ocr/v1/general_basic",
                   .body = "{\"words_result\":[{\"words\":\"" + yz::GbkToUtf8(question) + "\"}]}"});

  std::vector<double> total, outside, requests;
  auto& results = window["编辑框2"];
  for (int round = 0; round < kRounds; ++round) {
    // With both boxes empty the result box names the bank.
    window["编辑框_截图搜索"].SetText("");
    while (results.Text() == expected) yz::ui::ProcessPendingEvents();
    const yz::Stopwatch watch;
    window["标签1"].onFeedback();  // what the Home key raises
    while (results.Text() != expected) yz::ui::ProcessPendingEvents();
    const double ms = watch.Ms();
    const yz::OcrOutcome& outcome = window.lastOcrOutcome();
    if (outcome.failure != yz::OcrFailure::kNone) {
      std::printf("the search failed: %s\n", yz::GbkToUtf8(outcome.detail).c_str());
      return 1;
    }
    total.push_back(ms);
    requests.push_back(outcome.tokenMs + outcome.recognitionMs);
    outside.push_back(total.back() - requests.back());
  }
  std::printf("OCR search, Home press to results shown, 600x120, %zu entries, %d rounds\n", kEntries, kRounds);
  Print("whole", total);
  Print("the two requests (local stand-in)", requests);
  Print("outside the two requests (target <= 50)", outside);
  std::fflush(stdout);
  yz::ui::EndProcess(0);
}
