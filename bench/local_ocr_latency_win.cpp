// The local OCR engine's costs: making it from the model the exe carries
// (time and memory), and reading a 600 x 120 question line, the first time
// and after, median and max; how the page segmentation and the inversion of
// dark pictures change time and result.
#define PSAPI_VERSION 2  // GetProcessMemoryInfo from kernel32, not psapi.dll
#include <windows.h>
// windows.h first
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/stopwatch.h"
#include "memory_win.h"
#include "ocr/local_ocr_engine_win.h"
#include "support/text_picture_win.h"

namespace {

constexpr int kRounds = 20;

struct Memory {
  double committedMb, workingSetMb;
};

using yz::bench::CommittedPrivateMb;

Memory MemoryNow() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return {CommittedPrivateMb(), counters.WorkingSetSize / 1048576.0};
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += (all.empty() ? "" : " | ") + line;
  return all;
}

// Reads the picture kRounds times with a new engine of these options and
// prints the first time, the median and max of the others, and the text.
void Measure(const char* what, const std::string& bmp, yz::LocalOcrOptions options) {
  auto engine = yz::LocalOcrEngine::Create(yz::LocalOcrModel(), options);
  if (!engine) {
    std::printf("  %-44s no engine\n", what);
    return;
  }
  std::vector<double> later;
  double first = 0;
  std::string text;
  for (int round = 0; round < kRounds; ++round) {
    const yz::Stopwatch watch;
    const std::vector<std::string> lines = engine->Recognise(bmp);
    const double ms = watch.Ms();
    if (round == 0) {
      first = ms;
      text = Joined(lines);
    } else {
      later.push_back(ms);
    }
  }
  std::sort(later.begin(), later.end());
  std::printf("  %-44s first %6.1f ms   then median %6.1f ms, max %6.1f ms   %s\n", what, first,
              later[later.size() / 2], later.back(), yz::GbkToUtf8(text).c_str());
}

}  // namespace

int wmain() {
  using yz::test::DrawLines;
  const std::string_view model = yz::LocalOcrModel();
  std::printf("Local OCR engine (Tesseract 5.3.0, chi_sim from memory, %.1f MB model)\n", model.size() / 1048576.0);

  const Memory before = MemoryNow();
  yz::Stopwatch watch;
  auto engine = yz::LocalOcrEngine::Create(model);
  const double firstMs = watch.Ms();
  const Memory after = MemoryNow();
  if (!engine) {
    std::printf("the engine could not be made\n");
    return 1;
  }
  watch = {};
  auto second = yz::LocalOcrEngine::Create(model);
  const double secondMs = watch.Ms();
  std::printf("  making the engine: first %.1f ms, a second one %.1f ms\n", firstMs, secondMs);
  std::printf("  memory of one engine: committed private %+.1f MB, working set %+.1f MB\n",
              after.committedMb - before.committedMb, after.workingSetMb - before.workingSetMb);
  second.reset();

  const std::wstring question = L"下列哪个城市是中国的首都？";
  const std::string light = DrawLines({question}, yz::test::kBlack, yz::test::kWhite);
  const std::string dark = DrawLines({question}, yz::test::kGameText, yz::test::kGameBackground);
  const std::string twoLines =
      DrawLines({L"第3题：长江是中国最长的河流，", L"它流入哪个海？"}, yz::test::kBlack, yz::test::kWhite);
  const std::string small = DrawLines({question}, yz::test::kBlack, yz::test::kWhite, 600, 120, 16);
  if (light.empty()) {
    std::printf("no Chinese font in the Wine prefix (tools/wine-prefix.sh)\n");
    return 1;
  }
  std::printf(
      "Reading 600 x 120 pictures, %d rounds, a new engine each (expected: %s)\n", kRounds,
      yz::GbkToUtf8(yz::FromUtf16(std::u16string(question.begin(), question.end()), yz::CodePage::kGbk)).c_str());
  Measure("one line, dark on light, psm 6 (the default)", light, {});
  Measure("one line, dark on light, psm 7", light, {.pageSegMode = 7});
  Measure("one line, 16 px, psm 6", small, {});
  Measure("one line, light on dark, inverted (the default)", dark, {});
  Measure("one line, light on dark, not inverted", dark, {.invertDark = false});
  Measure("one line, light on dark, psm 7, not inverted", dark, {.pageSegMode = 7, .invertDark = false});
  Measure("two lines, psm 6", twoLines, {});
  Measure("two lines, psm 7", twoLines, {.pageSegMode = 7});
  std::fflush(stdout);
  return 0;
}
