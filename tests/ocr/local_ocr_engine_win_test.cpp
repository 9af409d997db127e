// The local OCR engine under Wine: Chinese question lines drawn with GDI in
// the tool's font are read back, from light and from dark backgrounds, by an
// engine made from the model this test program carries, also when the
// program runs from a folder with a Chinese name.
#include "ocr/local_ocr_engine_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/codepage.h"
#include "base/files.h"
#include "support/desktop_win.h"
#include "support/text_picture_win.h"

namespace yz {
namespace {

using test::DrawLines, test::kBlack, test::kWhite, test::kGameBackground, test::kGameText;

// A GBK text without its spaces, ASCII punctuation and full-width symbols
// (the double-byte characters of rows A1-A9: ，。？：“” and the like), which
// the comparison leaves aside.
std::string Letters(std::string_view gbk) {
  std::string out;
  for (size_t i = 0; i < gbk.size();) {
    const auto lead = static_cast<unsigned char>(gbk[i]);
    if (lead >= 0x81 && i + 1 < gbk.size()) {
      if (lead < 0xA1 || lead > 0xA9) out.append(gbk.substr(i, 2));
      i += 2;
    } else {
      if (std::isalnum(lead)) out += static_cast<char>(lead);
      ++i;
    }
  }
  return out;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += (all.empty() ? "" : "|") + line;
  return all;
}

// One engine for the tests: the model is loaded once.
LocalOcrEngine& Engine() {
  static std::unique_ptr<LocalOcrEngine> engine = LocalOcrEngine::Create(LocalOcrModel());
  return *engine;
}

class LocalOcrEngineTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LocalOcrEngine::Create(LocalOcrModel())); }
};

TEST_F(LocalOcrEngineTest, ReadsQuestionLinesOnLightAndDarkBackgrounds) {
  const std::vector<std::wstring> oneLine = {L"下列哪个城市是中国的首都？"};
  const std::vector<std::wstring> twoLines = {L"第3题：长江是中国最长的河流，", L"它流入哪个海？"};
  const std::vector<std::string> oneRead = {"下列哪个城市是中国的首都"};
  const std::vector<std::string> twoRead = {"第3题长江是中国最长的河流", "它流入哪个海"};
  const struct Case {
    const char* what;
    const std::vector<std::wstring>& drawn;
    COLORREF text, background;
    int bitCount;                              // of the screen
    const std::vector<std::string>& expected;  // GBK, compared by their Letters
  } cases[] = {
      {"one line, black on white", oneLine, kBlack, kWhite, 32, oneRead},
      {"one line, pale gold on dark blue", oneLine, kGameText, kGameBackground, 32, oneRead},
      {"two lines", twoLines, kBlack, kWhite, 32, twoRead},
      {"two lines, white on black", twoLines, kWhite, kBlack, 32, twoRead},
      {"a 24-bit screen", oneLine, kGameText, kGameBackground, 24, oneRead},
      {"a 16-bit screen", oneLine, kGameText, kGameBackground, 16, oneRead},
  };
  for (const Case& c : cases) {
    const std::string bmp = DrawLines(c.drawn, c.text, c.background, 600, 120, 28, c.bitCount);
    ASSERT_FALSE(bmp.empty()) << "no Chinese glyphs in 微软雅黑: tools/wine-prefix.sh sets the font up";
    const std::vector<std::string> lines = Engine().Recognise(bmp);
    if (lines.size() != c.expected.size()) {
      ADD_FAILURE() << c.what << ": " << GbkToUtf8(Joined(lines));
      continue;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(GbkToUtf8(Letters(lines[i])), GbkToUtf8(c.expected[i])) << c.what << ", line " << i;
    }
  }
}

TEST_F(LocalOcrEngineTest, KeepsSpacesOnlyBetweenLatinWords) {
  const std::vector<std::string> lines =
      Engine().Recognise(DrawLines({L"Internet Explorer 9 是什么软件"}, kBlack, kWhite));
  ASSERT_EQ(lines.size(), 1u) << GbkToUtf8(Joined(lines));
  EXPECT_EQ(GbkToUtf8(lines[0]), GbkToUtf8("Internet Explorer 9是什么软件"));
}

TEST_F(LocalOcrEngineTest, BytesThatAreNoPictureOrHoldNoTextGiveNoLines) {
  std::string huge = DrawLines({L"题"}, kBlack, kWhite, 16, 16);
  huge[18] = huge[19] = huge[20] = '\x7F';  // a width no file of this size holds
  std::string compressed = DrawLines({L"题"}, kBlack, kWhite, 16, 16);
  compressed[30] = 3;  // BI_BITFIELDS
  const struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"nothing", ""},
      {"text", "下列哪个城市是中国的首都"},
      {"a header alone", DrawLines({L"题"}, kBlack, kWhite, 16, 16).substr(0, 54)},
      {"a cut file", DrawLines({L"题"}, kBlack, kWhite).substr(0, 5000)},
      {"a huge width", huge},
      {"compressed", compressed},
      {"garbage", std::string(4096, '\xA7')},
      {"a white picture", DrawLines({}, kBlack, kWhite)},
      {"a black picture", DrawLines({}, kWhite, kBlack)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Engine().Recognise(c.bytes), std::vector<std::string>{}) << c.what;
  }
}

TEST_F(LocalOcrEngineTest, NoEngineFromAModelThatIsNoneOrAModeThatReadsNothing) {
  EXPECT_FALSE(LocalOcrEngine::Create(""));
  EXPECT_FALSE(LocalOcrEngine::Create(std::string(100000, '\x5A')));
  EXPECT_FALSE(LocalOcrEngine::Create(LocalOcrModel().substr(0, LocalOcrModel().size() / 2)));
  EXPECT_FALSE(LocalOcrEngine::Create(LocalOcrModel(), {.pageSegMode = 0}));  // needs the orientation model
  EXPECT_FALSE(LocalOcrEngine::Create(LocalOcrModel(), {.pageSegMode = 14}));
  EXPECT_FALSE(LocalOcrEngine::Create(LocalOcrModel(), {.upscale = 0.5f}));
  EXPECT_FALSE(LocalOcrEngine::Create(LocalOcrModel(), {.upscale = 5}));
}

TEST_F(LocalOcrEngineTest, CallsFromSeveralThreadsTakeTurns) {
  const std::string bmp = DrawLines({L"下列哪个城市是中国的首都？"}, kBlack, kWhite);
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (std::string& result : results) {
    threads.emplace_back([&] { result = Joined(Engine().Recognise(bmp)); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& result : results)
    EXPECT_EQ(GbkToUtf8(Letters(result)), GbkToUtf8("下列哪个城市是中国的首都"));
}

// The half of the next test that runs in the copy of this program: makes
// the engine from its own resource and writes what it reads into
// 识别结果.txt in the current folder. It runs only when started so.
constexpr char16_t kResultFile[] = u"识别结果.txt";

TEST(LocalOcrEngineInFolder, DISABLED_ReadsInTheCurrentFolder) {
  std::unique_ptr<LocalOcrEngine> engine = LocalOcrEngine::Create(LocalOcrModel());
  ASSERT_TRUE(engine);
  const std::vector<std::string> lines = engine->Recognise(DrawLines({L"长江是中国最长的河流"}, kBlack, kWhite));
  ASSERT_TRUE(WriteWholeFile(FromUtf16(kResultFile, CodePage::kGbk), Joined(lines)));
}

// Copies this program into a folder whose name the ANSI code page may not
// hold and runs it there: the engine must not need a path of its own.
TEST(LocalOcrEngineInFolder, WorksFromAFolderWithAChineseName) {
  const std::filesystem::path folder =
      std::filesystem::path(ToUtf16(test::NewTempFolder(L"本地识别"), CodePage::kGbk)) / L"砚舟知问 题库";
  std::filesystem::create_directories(folder);
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  const std::filesystem::path copy = folder / L"识别测试.exe";
  std::filesystem::copy_file(self, copy);

  std::wstring command = L"\"" + copy.wstring() +
                         L"\" --gtest_also_run_disabled_tests "
                         L"--gtest_filter=LocalOcrEngineInFolder.DISABLED_ReadsInTheCurrentFolder";
  // The copy is a test program of its own: it must not take over this one's
  // marker of an early end (tools/wine-run.sh).
  SetEnvironmentVariableW(L"TEST_PREMATURE_EXIT_FILE", nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &process));
  CloseHandle(process.hThread);
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  EXPECT_EQ(code, 0u);
  const std::string read = ReadWholeFile(FromUtf16((folder / kResultFile).u16string(), CodePage::kGbk));
  EXPECT_EQ(GbkToUtf8(Letters(read)), GbkToUtf8("长江是中国最长的河流")) << "ANSI code page " << GetACP();
}

}  // namespace
}  // namespace yz
