// 自动识别 in the real window, the local engine reading: question panels
// drawn in the capture rectangle one after another, as a quiz event shows
// them, from the near-match benchmark's real-text bank (build/bench-data,
// `make bench` prepares it; the sample bank when it is missing) in its
// faces, sizes and panel colours. Each question stays 2 to 5 s, some with a
// blank panel before them; it appears at once, fades in over 300 ms or types
// out at 40 ms a character, on a static panel or a shimmering one (the
// panel pulses, a light band sweeps across it, particles drift). Prints, by
// appearance: the questions whose entry was shown first, those for which a
// wrong entry was shown (a half-drawn question's match, or the last
// question's answer still shown 1 s after the new one was whole), readings
// per question, and the time from whole to shown; then the CPU time that
// 自动识别 costs while one question stays 30 s, and the process's memory
// over the run.
// YZ_AUTO_QUESTIONS sets the questions of each appearance and panel (24);
// YZ_SHOW_MISSES=1 lists the questions missed, and YZ_SHOW_MISSES=DIR also
// keeps the picture last read for each, as DIR\N.bmp (a Windows path).
#define PSAPI_VERSION 2
#include <windows.h>
// After windows.h.
#include <tlhelp32.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bank/bank_file.h"
#include "base/codepage.h"
#include "base/files.h"
#include "base/stopwatch.h"
#include "base/text.h"
#include "base/unique_win.h"
#include "capture/screenshot_file.h"
#include "memory_win.h"
#include "near/comparable_form.h"
#include "settings/capture_settings.h"
#include "support/main_window_fixture_win.h"
#include "ui/gdi_win.h"
#include "ui/ui_thread_win.h"

namespace {

// Below the window, which Xvfb, without a window manager, shows over others.
constexpr RECT kPanel{40, 640, 640, 760};
constexpr int kWidth = kPanel.right - kPanel.left, kHeight = kPanel.bottom - kPanel.top;
constexpr double kFadeMs = 300, kTypeMsPerCharacter = 40;

size_t Below(std::mt19937& random, size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); }

enum class Appearance { kAtOnce, kFade, kTypeOut };
constexpr const char* kAppearanceNames[] = {"at once", "fade-in 300 ms", "type-out 40 ms/char"};

struct Style {
  const wchar_t* face;
  int pixels;
  COLORREF text, panel;
};

// The near-match benchmark's faces, sizes and colours, as Wine has them.
Style DrawStyle(std::mt19937& random) {
  static const wchar_t* const kFaces[] = {L"微软雅黑", L"Noto Sans CJK SC", L"Noto Serif CJK SC"};
  static const COLORREF kColours[][2] = {
      {RGB(0, 0, 0), RGB(255, 255, 255)},       {RGB(0x3b, 0x2f, 0x1e), RGB(0xf3, 0xe9, 0xd2)},
      {RGB(255, 255, 255), RGB(0x1d, 0x2b, 0x3a)}, {RGB(0xf0, 0xe6, 0xc8), RGB(0x2b, 0x2b, 0x2b)},
      {RGB(255, 255, 255), RGB(0x9b, 0x22, 0x26)}, {RGB(0xff, 0xe8, 0xa3), RGB(0x5a, 0x3a, 0x10)},
      {RGB(0x0b, 0x25, 0x45), RGB(0x8e, 0xca, 0xe6)}, {RGB(0xff, 0xd1, 0x66), RGB(0x07, 0x3b, 0x4c)}};
  const auto& colours = kColours[Below(random, std::size(kColours))];
  return {kFaces[Below(random, std::size(kFaces))], 22 + static_cast<int>(Below(random, 7)), colours[0], colours[1]};
}

COLORREF Mix(COLORREF from, COLORREF to, double t) {
  const auto channel = [&](int a, int b) { return static_cast<BYTE>(std::lround(a + (b - a) * t)); };
  return RGB(channel(GetRValue(from), GetRValue(to)), channel(GetGValue(from), GetGValue(to)),
             channel(GetBValue(from), GetBValue(to)));
}

// The panel window: it shows what was last drawn into its picture.
class PanelWindow {
 public:
  PanelWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"YanzhouBenchPanel";
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"YanzhouBenchPanel", WS_POPUP | WS_VISIBLE, kPanel.left,
                            kPanel.top, kWidth, kHeight, nullptr, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    HDC screen = GetDC(nullptr);
    dc_.reset(CreateCompatibleDC(screen));
    bitmap_.reset(CreateCompatibleBitmap(screen, kWidth, kHeight));
    ReleaseDC(nullptr, screen);
    SelectObject(dc_.get(), bitmap_.get());
  }
  ~PanelWindow() { DestroyWindow(hwnd_); }
  PanelWindow(const PanelWindow&) = delete;
  PanelWindow& operator=(const PanelWindow&) = delete;

  // The panel at ms into a question's showing: its background, and as much of
  // the text as has appeared (none for a blank panel).
  void Draw(const std::wstring& text, const Style& style, Appearance appearance, bool shimmer, double ms) {
    const double pulse = shimmer ? 0.10 * std::sin(ms / 160.0) : 0;
    const COLORREF panel = pulse >= 0 ? Mix(style.panel, RGB(255, 255, 255), pulse) : Mix(style.panel, 0, -pulse);
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc_.get(), &all, yz::UniqueBrush(CreateSolidBrush(panel)).get());
    if (shimmer) {
      // A soft light band sweeping across, and particles drifting.
      const int band = static_cast<int>(std::fmod(ms / 4.0, kWidth + 80.0)) - 80;
      RECT strip{band, 0, band + 40, kHeight};
      FillRect(dc_.get(), &strip, yz::UniqueBrush(CreateSolidBrush(Mix(panel, RGB(255, 255, 255), 0.06))).get());
      const yz::UniqueBrush spark(CreateSolidBrush(Mix(panel, RGB(255, 255, 255), 0.5)));
      for (int i = 0; i < 8; ++i) {
        const int x = static_cast<int>(std::fmod(37.0 * i + ms / 9.0, kWidth));
        const int y = static_cast<int>(std::fmod(13.0 * i + ms / 23.0, kHeight));
        RECT dot{x, y, x + 3, y + 3};
        FillRect(dc_.get(), &dot, spark.get());
      }
    }
    std::wstring shown = text;
    COLORREF ink = style.text;
    if (appearance == Appearance::kFade) ink = Mix(panel, style.text, std::min(1.0, ms / kFadeMs));
    if (appearance == Appearance::kTypeOut) {
      shown = text.substr(0, std::min(text.size(), static_cast<size_t>(ms / kTypeMsPerCharacter)));
    }
    if (!shown.empty()) {
      const yz::UniqueFont font(CreateFontW(-style.pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                            DEFAULT_PITCH, style.face));
      const HGDIOBJ old = SelectObject(dc_.get(), font.get());
      SetBkMode(dc_.get(), TRANSPARENT);
      SetTextColor(dc_.get(), ink);
      TextOutW(dc_.get(), 16, (kHeight - style.pixels * 3 / 2) / 2, shown.c_str(), static_cast<int>(shown.size()));
      SelectObject(dc_.get(), old);
    }
    InvalidateRect(hwnd_, nullptr, FALSE);
    UpdateWindow(hwnd_);
  }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<PanelWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_PAINT && self) {
      const yz::PaintDc dc(hwnd);
      BitBlt(dc.get(), 0, 0, kWidth, kHeight, self->dc_.get(), 0, 0, SRCCOPY);
      return 0;
    }
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  HWND hwnd_ = nullptr;
  yz::UniqueDc dc_;
  yz::UniqueBitmap bitmap_;
};

struct Question {
  std::string line;  // GBK: what the panel shows
  Appearance appearance;
  bool shimmer;
  Style style;
  double showMs;
  bool blankBefore;
};

struct Figures {
  int questions = 0, right = 0, wrong = 0, readings = 0;
  std::vector<double> ms;  // whole to shown, for those shown right
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// The first entry the result box shows, past a 选X line and 近似匹配：.
std::string FirstShown(const std::string& results) {
  std::string_view rest = results;
  for (std::string_view skip : {std::string_view("\xD1\xA1"), std::string_view("\xBD\xFC\xCB\xC6\xC6\xA5\xC5\xE4")}) {
    if (rest.starts_with(skip)) rest = rest.substr(std::min(rest.size(), rest.find("\r\n") + 2));
  }
  return std::string(rest.substr(0, 200));
}

// Whether text holds the line's words, punctuation and spaces aside: a
// passage stored twice with other punctuation holds the same words.
bool HoldsWords(std::string_view text, std::string_view line) {
  const auto words = yz::ComparableUnits(text), sought = yz::ComparableUnits(line);
  return std::search(words.begin(), words.end(), sought.begin(), sought.end()) != words.end();
}

// Whether the entry shown first holds the line's words: within what
// FirstShown keeps of it, or, for a long entry (a title with a long note),
// an entry of the bank that starts as it does and holds them further on.
bool ShowsLine(const std::string& first, const std::string& line, const std::vector<std::string>& entries) {
  if (HoldsWords(first, line)) return true;
  const std::string lead = first.substr(0, first.find_first_of("\r\n"));
  if (lead.empty()) return false;
  for (const std::string& entry : entries) {
    if (yz::Trim(entry, " \t\r\n").starts_with(lead) && HoldsWords(entry, line)) return true;
  }
  return false;
}

std::wstring Wide(std::string_view gbk) {
  const std::u16string text = yz::ToUtf16(gbk, yz::CodePage::kGbk);
  return {text.begin(), text.end()};
}

// Lines of the bank's entries that a question panel would show: 8 to 16
// characters of an entry's first lines.
std::vector<std::string> PanelLines(const std::vector<std::string>& entries, std::mt19937& random, size_t n) {
  std::vector<std::string> lines;
  for (size_t tries = 0; lines.size() < n && tries < n * 50; ++tries) {
    const std::string& entry = entries[Below(random, entries.size())];
    std::vector<std::string> candidates;
    yz::ForEachPiece(entry, "\n", [&](std::string_view line) {
      line = yz::Trim(line, " \t\r", true);
      const size_t characters = line.size() / 2;
      bool wide = line.size() % 2 == 0;
      for (size_t i = 0; wide && i < line.size(); i += 2) wide = yz::IsLeadByte(line[i]);
      if (wide && characters >= 8 && characters <= 16 && line.find("\xB4\xF0\xB0\xB8") == std::string_view::npos) {
        candidates.emplace_back(line);
      }
    });
    if (!candidates.empty()) lines.push_back(candidates[Below(random, std::min<size_t>(candidates.size(), 3))]);
  }
  return lines;
}

// A span of time that the system counts in 100 ns, in ms.
double Ms(FILETIME t) { return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e4; }

double CpuMs() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  return Ms(kernel) + Ms(user);
}

// The CPU time of this process's threads but the calling one (the UI
// thread, which draws the panel): the workers', 自动识别's among them.
double WorkersCpuMs() {
  double ms = 0;
  HANDLE threads = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (threads == INVALID_HANDLE_VALUE) return 0;
  const yz::UniqueHandle snapshot(threads);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID != GetCurrentProcessId() || entry.th32ThreadID == GetCurrentThreadId()) continue;
    const yz::UniqueHandle thread(OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID));
    FILETIME created, exited, kernel, user;
    if (thread && GetThreadTimes(thread.get(), &created, &exited, &kernel, &user)) {
      ms += Ms(kernel) + Ms(user);
    }
  }
  return ms;
}

}  // namespace

int wmain() {
  yz::ui::Initialize();
  const char* perKind = std::getenv("YZ_AUTO_QUESTIONS");
  const int questionsEach = perKind && std::atoi(perKind) > 0 ? std::atoi(perKind) : 24;
  const std::string runDirectory = yz::RunDirectory();

  // The bank: the real-text bank's first 100,000 entries, or the sample.
  std::vector<std::string> entries;
  const std::string poetry = yz::ReadWholeFile(runDirectory + "\\..\\..\\bench-data\\poetry-bank.txt");
  const char* source = "real-text bank (build/bench-data/poetry-bank.txt)";
  yz::ForEachPiece(poetry, "#", [&](std::string_view entry) {
    if (entries.size() < 100000 && !yz::Trim(entry, " \t\r\n").empty()) entries.push_back(yz::GbkFromUtf8(entry));
  });
  if (entries.size() < 1000) {
    entries.clear();
    source = "sample bank (no build/bench-data: make bench prepares it)";
    yz::ForEachPiece(yz::Utf8ToGbk(yz::ReadWholeFile(runDirectory + "\\..\\..\\..\\data\\sample\\bank.txt")), "#",
                     [&](std::string_view entry) { entries.emplace_back(entry); });
  }
  std::string plain;
  for (const std::string& entry : entries) plain.append(entry).append("#");
  const std::string bankPath = runDirectory + "\\auto-read-tk.txt";
  yz::WriteWholeFile(bankPath, yz::EncodeBankFile(plain, "bench"));

  yz::WriteCaptureSettings(yz::PathIn(runDirectory, yz::kCaptureSettingsFile),
                           {.left = std::to_string(kPanel.left), .top = std::to_string(kPanel.top),
                            .width = std::to_string(kWidth), .height = std::to_string(kHeight),
                            .recognition = yz::Recognition::kLocal, .autoRead = true});
  PanelWindow panel;
  std::mt19937 random(20261214);
  const Style blankStyle = DrawStyle(random);
  panel.Draw(L"", blankStyle, Appearance::kAtOnce, false, 0);

  yz::test::MainWindowFixture app;
  app.state.runDirectory = runDirectory;
  app.state.bankPath = bankPath;
  if (!app.Load(entries.size(), 180000)) {
    std::printf("the bank did not load\n");
    yz::ui::EndProcess(1);
  }
  app.state.localOcr.Wait();
  auto& results = app.window["编辑框2"];
  // The box says the bank has loaded (题库 bench，共 100000 题) before the
  // first question shows: that line is no entry shown for it.
  for (const yz::Stopwatch loaded; results.Text().empty() && loaded.Ms() < 5000;) yz::PauseProcessingEvents(20);

  std::vector<Question> questions;
  const std::vector<std::string> lines = PanelLines(entries, random, static_cast<size_t>(questionsEach) * 6);
  for (size_t i = 0; i < lines.size(); ++i) {
    questions.push_back({.line = lines[i],
                         .appearance = static_cast<Appearance>(i % 3),
                         .shimmer = (i / 3) % 2 == 1,
                         .style = DrawStyle(random),
                         .showMs = 2000 + static_cast<double>(Below(random, 3001)),
                         .blankBefore = Below(random, 10) < 3});
  }
  std::printf("auto-read with the local engine, %s, %zu entries; %zu questions in a %dx%d panel\n", source,
              entries.size(), questions.size(), kWidth, kHeight);

  Figures figures[3][2];
  const double memoryBefore = yz::bench::CommittedPrivateMb();
  const yz::Stopwatch run;
  std::string previousLine;
  const char* showMisses = std::getenv("YZ_SHOW_MISSES");
  int misses = 0;
  std::vector<double> memoryAlong;  // after each sixth of the questions
  for (const Question& q : questions) {
    if ((&q - questions.data()) % std::max<size_t>(1, questions.size() / 6) == 0) {
      memoryAlong.push_back(yz::bench::CommittedPrivateMb());
    }
    if (q.blankBefore) {
      const yz::Stopwatch blank;
      while (blank.Ms() < 1000) {
        panel.Draw(L"", q.style, Appearance::kAtOnce, q.shimmer, blank.Ms());
        yz::PauseProcessingEvents(33);
      }
    }
    Figures& f = figures[static_cast<int>(q.appearance)][q.shimmer];
    ++f.questions;
    const std::wstring text = Wide(q.line);
    const double wholeAt = q.appearance == Appearance::kFade      ? kFadeMs
                           : q.appearance == Appearance::kTypeOut ? kTypeMsPerCharacter * static_cast<double>(text.size())
                                                                  : 0;
    const std::uint64_t runsBefore = app.state.ocrRuns.load();
    const std::string before = results.Text();
    bool shownRight = false, shownWrong = false;
    std::string wrongShown;  // the wrong entry, as it was shown
    std::string last = before;
    const yz::Stopwatch shown;
    while (shown.Ms() < q.showMs) {
      panel.Draw(text, q.style, q.appearance, q.shimmer, shown.Ms());
      yz::PauseProcessingEvents(15);
      const std::string now = results.Text();
      const double at = shown.Ms();
      if (now != last) {
        last = now;
        const std::string first = FirstShown(now);
        if (ShowsLine(first, q.line, entries)) {
          if (!shownRight) f.ms.push_back(std::max(0.0, at - wholeAt));
          shownRight = true;
        } else if (!first.empty() && (previousLine.empty() || !ShowsLine(first, previousLine, entries))) {
          shownWrong = true;  // another entry than this question's or the last one's
          wrongShown = first;
        }
      }
      // The last question's answer still shown a second after this one is whole.
      if (!shownRight && at >= wholeAt + 1000 && at < wholeAt + 1000 + 20 && now == before && !previousLine.empty() &&
          ShowsLine(FirstShown(now), previousLine, entries)) {
        shownWrong = true;
        wrongShown = FirstShown(now);
      }
    }
    f.right += shownRight;
    f.wrong += shownWrong;
    f.readings += static_cast<int>(app.state.ocrRuns.load() - runsBefore);
    if (showMisses && (!shownRight || shownWrong)) {
      ++misses;
      std::printf("    %d %s %s %s [%s], shown [%s], read [%s]\n", misses, shownWrong ? "wrong" : "missed",
                  kAppearanceNames[static_cast<int>(q.appearance)], q.shimmer ? "shimmer" : "static",
                  yz::GbkToUtf8(q.line).c_str(),
                  yz::GbkToUtf8((shownWrong ? wrongShown : FirstShown(results.Text())).substr(0, 60)).c_str(),
                  yz::GbkToUtf8(app.window["编辑框_截图搜索"].Text()).c_str());
      // The picture last read, to look at: YZ_SHOW_MISSES names a folder.
      if (std::string(showMisses) != "1") {
        yz::WriteWholeFile(yz::PathIn(showMisses, std::to_string(misses) + ".bmp"),
                           yz::ReadWholeFile(yz::PathIn(runDirectory, yz::kScreenshotFile)));
      }
    }
    previousLine = shownRight ? q.line : std::string();
  }
  const double runMinutes = run.Ms() / 60000.0;
  const double memoryAfter = yz::bench::CommittedPrivateMb();

  std::printf("  %-22s %-10s %9s %9s %9s %9s %9s %9s\n", "appearance", "panel", "right", "wrong", "readings", "median",
              "p95", "questions");
  for (int a = 0; a < 3; ++a) {
    for (int s = 0; s < 2; ++s) {
      const Figures& f = figures[a][s];
      if (f.questions == 0) continue;
      std::printf("  %-22s %-10s %8.1f%% %8.1f%% %9.2f %6.0f ms %6.0f ms %9d\n", kAppearanceNames[a],
                  s ? "shimmer" : "static", 100.0 * f.right / f.questions, 100.0 * f.wrong / f.questions,
                  static_cast<double>(f.readings) / f.questions, Percentile(f.ms, 0.5), Percentile(f.ms, 0.95),
                  f.questions);
    }
  }
  std::printf("  targets: right >= 95%% of the questions the bank holds; wrong <= 0.5%%; readings <= 1.3;\n"
              "           whole to shown: at once median <= 400 ms, p95 <= 700 ms; fade and type-out median <= 500 ms\n");

  // One question staying: the process's CPU time over 30 s, on each panel,
  // with 自动识别 on and then off. The difference is what watching costs; the
  // rest is this process's own (the panel drawn and its messages handled, the
  // window's), which the tool alone does not spend.
  auto& autoRead = app.window["选择框_自动识别"];
  for (const bool shimmer : {false, true}) {
    const Question& q = questions.front();
    const std::wstring text = Wide(q.line);
    double cpu[2] = {}, workers = 0;
    for (const bool on : {true, false}) {
      if ((autoRead.Send(BM_GETCHECK) == BST_CHECKED) != on) autoRead.Send(BM_CLICK);
      const yz::Stopwatch settle;
      while (settle.Ms() < 2000) {
        panel.Draw(text, q.style, Appearance::kAtOnce, shimmer, settle.Ms());
        yz::PauseProcessingEvents(33);
      }
      const double cpuBefore = CpuMs(), workersBefore = WorkersCpuMs();
      const yz::Stopwatch stay;
      while (stay.Ms() < 30000) {
        if (shimmer) panel.Draw(text, q.style, Appearance::kAtOnce, true, stay.Ms());
        yz::PauseProcessingEvents(shimmer ? 33 : 200);
      }
      cpu[on] = 100.0 * (CpuMs() - cpuBefore) / stay.Ms();
      if (on) workers = 100.0 * (WorkersCpuMs() - workersBefore) / stay.Ms();
    }
    std::printf("  CPU while a question stays 30 s, %-8s %5.2f%% of one core in the workers (auto-read's; target <= 1%%); "
                "the process %.2f%% with auto-read on, %.2f%% off\n",
                shimmer ? "shimmer:" : "static:", workers, cpu[1], cpu[0]);
  }
  std::printf("  memory over %.1f minutes of questions: %+.1f MB committed private (%.1f to %.1f); along the run:",
              runMinutes, memoryAfter - memoryBefore, memoryBefore, memoryAfter);
  for (const double mb : memoryAlong) std::printf(" %.1f", mb);
  std::printf(" %.1f\n", memoryAfter);
  std::fflush(stdout);
  yz::ui::EndProcess(0);
}
