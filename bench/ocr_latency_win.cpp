// The OCR search at the network's limit: from the Home press to the results
// shown in 编辑框2, with a 600 x 120 rectangle, a bank of 100,000 entries
// and an HTTPS stand-in for the service on 127.0.0.1 that costs what a real
// network costs: a wait before each new connection's TLS handshake (the TCP
// and TLS round trips) and a wait before each reply (the service's work).
//
// Prints, for the first Home after start (once the token fetched at start
// is in) and for ten presses after it: Home to results shown, requests and
// new connections per press, and the tool's own time outside the network;
// the same ten presses against a server that closes every connection after
// its reply, for comparison; and how soon the window answers a message sent
// from another process's thread while a run waits 2 s for the service.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "bank/bank_file.h"
#include "bankgen/bank_generator.h"
#include "base/codepage.h"
#include "base/files.h"
#include "base/stopwatch.h"
#include "base/text.h"
#include "settings/capture_settings.h"
#include "support/main_window_fixture_win.h"
#include "support/test_server_win.h"
#include "support/text_picture_win.h"
#include "ui/ui_thread_win.h"

namespace {

constexpr int kConnectionDelayMs = 80;
constexpr int kRequestDelayMs = 60;
constexpr char kTokenPath[] = "/oauth/2.0/token";
constexpr char kWordsPath[] = "/rest/2.0/ocr/v1/general_basic";

struct Press {
  double ms = 0;         // Home to results shown
  double ownMs = 0;      // of it, outside the requests
  double runOwnMs = 0;   // of that, in the run: capture, encoding, reading the reply
  size_t requests = 0;   // that reached the service
  size_t newConnections = 0;
  size_t bytesSent = 0;  // the requests' bodies
};

void PrintFigures(const char* what, const std::vector<Press>& presses) {
  std::vector<double> ms, own, runOwn, shownOwn;
  size_t fewestRequests = SIZE_MAX, mostRequests = 0, fewestNew = SIZE_MAX, mostNew = 0, mostBytes = 0;
  for (const Press& p : presses) {
    ms.push_back(p.ms);
    own.push_back(p.ownMs);
    runOwn.push_back(p.runOwnMs);
    shownOwn.push_back(p.ownMs - p.runOwnMs);
    fewestRequests = std::min(fewestRequests, p.requests);
    mostRequests = std::max(mostRequests, p.requests);
    fewestNew = std::min(fewestNew, p.newConnections);
    mostNew = std::max(mostNew, p.newConnections);
    mostBytes = std::max(mostBytes, p.bytesSent);
  }
  std::sort(ms.begin(), ms.end());
  std::sort(own.begin(), own.end());
  std::sort(runOwn.begin(), runOwn.end());
  std::sort(shownOwn.begin(), shownOwn.end());
  std::printf("  %s (%zu)\n", what, presses.size());
  std::printf("    Home to results shown        median %7.1f ms   max %7.1f ms\n", ms[ms.size() / 2], ms.back());
  std::printf("    the tool's own time          median %7.1f ms   max %7.1f ms\n", own[own.size() / 2], own.back());
  std::printf("      capture, encoding, reply     median %7.1f ms   max %7.1f ms\n", runOwn[runOwn.size() / 2],
              runOwn.back());
  std::printf("      hand-over, search, shown     median %7.1f ms   max %7.1f ms\n", shownOwn[shownOwn.size() / 2],
              shownOwn.back());
  std::printf("    requests per press           %zu to %zu\n", fewestRequests, mostRequests);
  std::printf("    new connections per press    %zu to %zu\n", fewestNew, mostNew);
  std::printf("    bytes sent per press         at most %zu\n", mostBytes);
}

class Bench {
 public:
  bool Start() {
    if (!server_.Started() || !yz::test::TestServer::TrustTestCertificate()) return Fail("the stand-in did not start");
    yz::AppState& state = app_.state;
    state.runDirectory = yz::RunDirectory();
    state.bankPath = yz::GeneratedBankFile(kEntries);
    state.ocrApiBase = server_.HttpsUrl();
    yz::WriteCaptureSettings(yz::PathIn(state.runDirectory, yz::kCaptureSettingsFile),
                             {.apiKey = "ak", .secretKey = "sk", .left = "100", .top = "100", .width = "600",
                              .height = "120", .recognition = yz::Recognition::kCloud});
    yz::ui::Initialize();
    if (!app_.Load(kEntries, 120000)) return Fail("the bank did not load");
    // The service "recognises" the start of an entry in the middle of the bank.
    const auto bank = state.bank.Snapshot();
    question_ = std::string(yz::CutOnCharacter(bank->Entry(kEntries / 2), 24));
    yz::SearchBank(*bank, question_);  // the first search converts what it converts
    expected_ = yz::SearchBank(*bank, question_)->text;
    // On the screen as the game shows it, in two lines: what is captured,
    // made a PNG and sent.
    const std::u16string wide = yz::ToUtf16(question_, yz::CodePage::kGbk);
    const size_t half = wide.size() / 2;
    game_.emplace(RECT{100, 100, 700, 220},
                  std::vector<std::wstring>{std::wstring(wide.begin(), wide.begin() + half),
                                            std::wstring(wide.begin() + half, wide.end())});
    if (!game_->Drawn()) return Fail("no Chinese glyphs: tools/wine-prefix.sh sets the font up");
    return Serve(true, kRequestDelayMs);
  }

  // The stand-in's replies, over connections it keeps open or closes.
  bool Serve(bool keepAlive, int recognitionDelayMs) {
    std::vector<std::string> headers = {"Content-Type: application/json;charset=utf-8"};
    if (keepAlive) headers.push_back("Connection: keep-alive");
    const bool ok =
        server_.SetConnectionDelay(kConnectionDelayMs) &&
        server_.SetRoute({.path = kTokenPath, .headers = headers,
                          .body = R"({"access_token":"24.t","expires_in":2592000})", .delayMs = kRequestDelayMs}) &&
        server_.SetRoute({.path = kWordsPath, .headers = headers,
                          .body = "{\"words_result\":[{\"words\":\"" + yz::GbkToUtf8(question_) + "\"}]}",
                          .delayMs = recognitionDelayMs});
    return ok || Fail("the stand-in took no route");
  }

  // What start-up does once the window is up: the token, fetched in the
  // background, and with it a connection left open. True once it is in.
  bool WarmUp() {
    app_.window.PrefetchOcrToken();
    const bool in = yz::test::WaitFor([&] { return app_.state.ocrTokens.Find(server_.HttpsUrl(), "ak", "sk").has_value(); }, 10000);
    Record();
    return in || Fail("no token at start");
  }

  // One Home press, timed until the results show; then shown is called,
  // before anything else happens on this thread.
  bool PressHome(Press& press, const std::function<void()>& shown = [] {}) {
    auto& results = app_.window["编辑框2"];
    // With both boxes empty the result box names the bank.
    app_.window["编辑框_截图搜索"].SetText("");
    if (!yz::test::WaitFor([&] { return results.Text() != expected_; }, 5000)) return Fail("the results stayed");
    const yz::Stopwatch watch;
    app_.window["标签1"].onFeedback();  // what the Home key raises
    while (results.Text() != expected_ && watch.Ms() < 20000) yz::ProcessPendingEvents();
    press.ms = watch.Ms();
    shown();
    const yz::OcrOutcome& outcome = app_.window.lastOcrOutcome();
    if (outcome.failure != yz::OcrFailure::kNone || results.Text() != expected_) {
      return Fail(("the search failed: " + yz::GbkToUtf8(outcome.detail)).c_str());
    }
    press.ownMs = press.ms - outcome.tokenMs - outcome.recognitionMs;
    press.runOwnMs = outcome.totalMs - outcome.tokenMs - outcome.recognitionMs;
    // Home may press on before its posted "Home works again" lands.
    yz::PauseProcessingEvents(20);
    const auto [requests, connections, bytes] = Record();
    press.requests = requests;
    press.newConnections = connections;
    press.bytesSent = bytes;
    return true;
  }

  bool Presses(int count, std::vector<Press>& presses) {
    for (int i = 0; i < count; ++i) {
      Press press;
      if (!PressHome(press)) return false;
      presses.push_back(press);
    }
    return true;
  }

  // How long the window takes to answer WM_NULL, sent every 50 ms from
  // another thread from the Home press until the results show, while the
  // run waits 2 s for the service: the slowest answer, in ms.
  bool WindowDuringASlowRun(double& slowestMs, int& probes) {
    if (!Serve(true, 2000)) return false;
    const HWND window = app_.window.window().hwnd();
    std::atomic<bool> stop = false, stopped = false;
    std::atomic<double> slowest = 0;
    std::atomic<int> sent = 0, unanswered = 0;
    std::thread prober([&] {
      while (!stop) {
        const yz::Stopwatch watch;
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result)) ++unanswered;
        slowest = std::max(slowest.load(), watch.Ms());
        ++sent;
        Sleep(50);
      }
      stopped = true;
    });
    Press press;
    const bool ok = PressHome(press, [&] {
      stop = true;
      // Its last message is answered here, not left waiting for the join.
      yz::test::WaitFor([&] { return stopped.load(); }, 5000);
    });
    prober.join();
    slowestMs = unanswered ? 1000 : slowest.load();
    probes = sent;
    return ok && Serve(true, kRequestDelayMs);
  }

  bool Fail(const char* what) {
    std::printf("%s\n", what);
    return false;
  }

 private:
  // The requests since the last call, the connections among them the
  // service had not seen before, and the bytes of their bodies.
  std::tuple<size_t, size_t, size_t> Record() {
    const auto requests = server_.Requests();
    size_t fresh = 0, bytes = 0;
    for (size_t i = recorded_; i < requests.size(); ++i) {
      fresh += connections_.insert(requests[i].connection).second;
      bytes += requests[i].body.size();
    }
    const size_t count = requests.size() - recorded_;
    recorded_ = requests.size();
    return {count, fresh, bytes};
  }

  static constexpr size_t kEntries = 100000;
  yz::test::TestServer server_;
  yz::test::MainWindowFixture app_;
  std::string question_, expected_;
  std::optional<yz::test::QuestionWindow> game_;
  size_t recorded_ = 0;
  std::set<int> connections_;
};

}  // namespace

int wmain() {
  Bench bench;
  if (!bench.Start()) return 1;
  std::printf("OCR search over HTTPS, Home to results shown, 600x120, 100000 entries\n");
  std::printf("stand-in service: +%d ms before each new connection's handshake, +%d ms before each reply\n",
              kConnectionDelayMs, kRequestDelayMs);
  std::vector<Press> first, kept, closed;
  if (!bench.WarmUp() || !bench.Presses(1, first) || !bench.Presses(10, kept)) return 1;
  PrintFigures("the first Home after start, the warm-up done", first);
  PrintFigures("ten Home presses after it", kept);
  std::printf("  targets: 1 request and 0 new connections a press; median <= %d ms whole, <= 30 ms own\n",
              kRequestDelayMs + 30);
  if (!bench.Serve(false, kRequestDelayMs) || !bench.Presses(10, closed)) return 1;
  PrintFigures("for comparison: a server that closes every connection after its reply", closed);
  double slowestMs = 0;
  int probes = 0;
  if (!bench.WindowDuringASlowRun(slowestMs, probes)) return 1;
  std::printf("  a run waiting 2 s for the service: the window answered %d WM_NULL probes, the slowest in %.1f ms"
              " (target <= 100)\n", probes, slowestMs);
  std::fflush(stdout);
  yz::ui::EndProcess(0);
}
