// The settings file "jtpz.txt": its exact bytes, reading it back in any
// order and form, and the edge texts as numbers.
#include "settings/capture_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "base/files.h"

namespace yz {
namespace {

TEST(EdgeNumberTest, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    std::int32_t number;
  } cases[] = {
      {"100", 100},
      {"-5", -5},
      {"+7", 7},
      {"12px", 12},
      {"abc", 0},
      {"", 0},
      {"１２０", 120},       // full-width digits
      {"－３", -3},          // full-width minus
      {"　 \t\r\n42", 42},   // ideographic space and ASCII white space
      {"4 2", 4},
      {"- 5", 0},
      {"--5", 0},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},    // saturates instead of wrapping
      {"-2147483648", -2147483648},
      {"-2147483649", -2147483648},
      {"99999999999999999999999999", 2147483647},
      {"-99999999999999999999999999", -2147483648},
  };
  for (const Case& c : cases) EXPECT_EQ(EdgeNumber(c.text), c.number) << "text: " << c.text;
}

TEST(CaptureSettingsTest, TheExampleFileIs55Bytes) {
  const CaptureSettings settings{.left = "100", .top = "200", .width = "600", .height = "120"};
  const std::string file = FormatCaptureSettings(settings);
  EXPECT_EQ(file, "左边100*\r\n顶边200*\r\n右边600*\r\n底边120*\r\nAPK：*\r\nSK：*\r\n");
  EXPECT_EQ(file.size(), 55u);
  EXPECT_EQ(ParseCaptureSettings(file), settings);
}

TEST(CaptureSettingsTest, OtherHostsAreOptionalRecords) {
  const CaptureSettings settings{.apiKey = "a", .secretKey = "s", .apiBase = "http://127.0.0.1:8080",
                                 .announcementUrl = "http://127.0.0.1:9/t.html"};
  const std::string file = FormatCaptureSettings(settings);
  EXPECT_EQ(file, "左边*\r\n顶边*\r\n右边*\r\n底边*\r\nAPK：a*\r\nSK：s*\r\n接口：http://127.0.0.1:8080*\r\n"
                  "公告：http://127.0.0.1:9/t.html*\r\n");
  EXPECT_EQ(ParseCaptureSettings(file), settings);
}

// The keys go only to an https:// service; the page may be http:// too.
// Whatever the file names, 截图配置 says it.
TEST(CaptureSettingsTest, AddressRecordsAreUsedOnlyWhenSafe) {
  struct Case {
    std::string apiBase;
    std::string announcement;
    std::optional<std::string> service;
    std::optional<std::string> page;
    std::string notice;
  } cases[] = {
      {"", "", std::nullopt, std::nullopt, ""},
      {" https://ocr.example.com ", "", "https://ocr.example.com", std::nullopt, "识别接口：https://ocr.example.com"},
      {"http://127.0.0.1:9", "", std::nullopt, std::nullopt, "识别接口不是 https:// 地址，未使用：http://127.0.0.1:9"},
      {"ftp://h", "", std::nullopt, std::nullopt, "识别接口不是 https:// 地址，未使用：ftp://h"},
      {"", "http://h/p", std::nullopt, "http://h/p", "公告页：http://h/p"},
      {"", "file:///C:/a", std::nullopt, std::nullopt, "公告页不是 http:// 或 https:// 地址，未使用：file:///C:/a"},
      {"https://a", "https://b/c", "https://a", "https://b/c", "识别接口：https://a\r\n公告页：https://b/c"},
  };
  for (const Case& c : cases) {
    const CaptureSettings settings{.apiBase = c.apiBase, .announcementUrl = c.announcement};
    EXPECT_EQ(OcrServiceAddress(settings), c.service) << c.apiBase;
    EXPECT_EQ(AnnouncementAddress(settings), c.page) << c.announcement;
    EXPECT_EQ(AddressRecordsNotice(settings), c.notice) << c.apiBase << " " << c.announcement;
  }
}

// The engine record: absent means 自动 and stays absent; each value reads
// back as written; a value the tool does not know is 自动, written back so.
TEST(CaptureSettingsTest, TheRecognitionRecord) {
  const std::string rest = "左边1*\r\n顶边2*\r\n右边3*\r\n底边4*\r\nAPK：*\r\nSK：*\r\n";
  struct Case {
    const char* name;
    std::string file;
    std::optional<Recognition> read;
    Recognition chosen;
    std::string written;  // what a save of what was read writes after rest
  } cases[] = {
      {"absent", rest, std::nullopt, Recognition::kAuto, ""},
      {"自动", rest + "识别：自动*\r\n", Recognition::kAuto, Recognition::kAuto, "识别：自动*\r\n"},
      {"本地", rest + "识别：本地*\r\n", Recognition::kLocal, Recognition::kLocal, "识别：本地*\r\n"},
      {"云端", rest + "识别：云端*\r\n", Recognition::kCloud, Recognition::kCloud, "识别：云端*\r\n"},
      {"first, LF only", "识别：云端*\n" + rest, Recognition::kCloud, Recognition::kCloud, "识别：云端*\r\n"},
      {"an unknown value", rest + "识别：离线*\r\n", Recognition::kAuto, Recognition::kAuto, "识别：自动*\r\n"},
      {"an empty value", rest + "识别：*\r\n", Recognition::kAuto, Recognition::kAuto, "识别：自动*\r\n"},
      {"no star", rest + "识别：本地", Recognition::kAuto, Recognition::kAuto, "识别：自动*\r\n"},
      {"a value with a space", rest + "识别：本地 *\r\n", Recognition::kAuto, Recognition::kAuto, "识别：自动*\r\n"},
      // The marker's bytes inside another character pair are no marker.
      {"straddling characters", rest + "\xB0\xCA\xB6\xB1\xF0\xA3\xBA本地*", std::nullopt, Recognition::kAuto, ""},
  };
  for (const Case& c : cases) {
    const CaptureSettings settings = ParseCaptureSettings(c.file);
    EXPECT_EQ(settings.recognition, c.read) << c.name;
    EXPECT_EQ(RecognitionOf(settings), c.chosen) << c.name;
    EXPECT_EQ(FormatCaptureSettings(settings), rest + c.written) << c.name;
  }
  // The example file gains no record when read and written back.
  const std::string example = "左边100*\r\n顶边200*\r\n右边600*\r\n底边120*\r\nAPK：*\r\nSK：*\r\n";
  EXPECT_EQ(FormatCaptureSettings(ParseCaptureSettings(example)), example);
}

// 自动识别 and the hot key: off and Home unless the file says otherwise, and
// written only when the file had them or the player chose them, so a file
// that never did keeps its bytes. 识别： ends 自动识别：, and is no engine
// record there.
TEST(CaptureSettingsTest, TheAutoReadAndHotKeyRecords) {
  const std::string rest = "左边1*\r\n顶边2*\r\n右边3*\r\n底边4*\r\nAPK：*\r\nSK：*\r\n";
  struct Case {
    const char* name;
    std::string file;
    bool autoRead;
    HotKey hotKey;
    std::optional<Recognition> recognition;
    std::string written;  // what a save of what was read writes after rest
  } cases[] = {
      {"absent", rest, false, kHomeHotKey, std::nullopt, ""},
      {"on", rest + "自动识别：开*\r\n", true, kHomeHotKey, std::nullopt, "自动识别：开*\r\n"},
      {"off", rest + "自动识别：关*\r\n", false, kHomeHotKey, std::nullopt, "自动识别：关*\r\n"},
      {"an unknown value", rest + "自动识别：是*\r\n", false, kHomeHotKey, std::nullopt, "自动识别：关*\r\n"},
      {"before the engine's record", "自动识别：开*\r\n识别：本地*\r\n" + rest, true, kHomeHotKey,
       Recognition::kLocal, "识别：本地*\r\n自动识别：开*\r\n"},
      {"after it", rest + "识别：云端*\r\n自动识别：开*\r\n", true, kHomeHotKey, Recognition::kCloud,
       "识别：云端*\r\n自动识别：开*\r\n"},
      {"F8", rest + "热键：F8*\r\n", false, {.virtualKey = 0x77}, std::nullopt, "热键：F8*\r\n"},
      {"Ctrl+Shift+F2", rest + "热键：ctrl+shift+f2*\r\n", false, {.modifiers = kHotKeyCtrl | kHotKeyShift, .virtualKey = 0x71},
       std::nullopt, "热键：ctrl+shift+f2*\r\n"},
      {"a key it does not know", rest + "热键：Hyper+Q*\r\n", false, kHomeHotKey, std::nullopt, "热键：Hyper+Q*\r\n"},
  };
  for (const Case& c : cases) {
    const CaptureSettings settings = ParseCaptureSettings(c.file);
    EXPECT_EQ(AutoReadOf(settings), c.autoRead) << c.name;
    EXPECT_EQ(HotKeyOf(settings), c.hotKey) << c.name;
    EXPECT_EQ(settings.recognition, c.recognition) << c.name;
    EXPECT_EQ(FormatCaptureSettings(settings), rest + c.written) << c.name;
  }
}

TEST(CaptureSettingsTest, KeysLoseLeadingAndTrailingSpacesOnly) {
  const CaptureSettings typed{.apiKey = "  key one ", .secretKey = "secret\t"};
  const CaptureSettings read = ParseCaptureSettings(FormatCaptureSettings(typed));
  EXPECT_EQ(read.apiKey, "key one");
  EXPECT_EQ(read.secretKey, "secret\t");
}

TEST(CaptureSettingsTest, EveryBoxEmptyStillWritesEveryMarker) {
  EXPECT_EQ(FormatCaptureSettings({}), "左边*\r\n顶边*\r\n右边*\r\n底边*\r\nAPK：*\r\nSK：*\r\n");
}

TEST(CaptureSettingsTest, ReadsWhatAFileHolds) {
  struct Case {
    const char* name;
    std::string file;
    CaptureSettings settings;
  } cases[] = {
      {"records in another order, LF only",
       "SK：s2*\nAPK：a1*\n底边150*\n右边300*\n顶边200*\n左边100*\n",
       {.apiKey = "a1", .secretKey = "s2", .left = "100", .top = "200", .width = "300", .height = "150"}},
      {"a value with a star is cut there", "SK：ab*cd*\r\n", {.secretKey = "ab"}},
      {"a marker without a star reads empty", "APK：abc", {}},
      {"the first occurrence wins", "左边1*左边2*", {.left = "1"}},
      {"text is kept as typed", "左边abc*右边１２０*", {.left = "abc", .width = "１２０"}},
      {"a zero byte hides what follows", std::string("左边1*\r\n顶边2*\0右边3*", 21), {.left = "1", .top = "2"}},
      // A marker is found only where a character starts: here the bytes of
      // 右边 (D3 D2 B1 DF) straddle the characters B0D3 and D2B1.
      {"markers start on characters", "\xB0\xD3\xD2\xB1\xDF" "1*", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCaptureSettings(c.file), c.settings) << c.name;
}

// What Home says is missing: the rectangle, the keys 云端 lacks, or both;
// nothing when a run can go (本地 and 自动 need no keys).
TEST(CaptureSettingsTest, WhatAnOcrRunLacks) {
  const CaptureSettings rectangle{.left = "1", .top = "2", .width = "30", .height = "40"};
  const auto with = [&](CaptureSettings s, std::string apiKey, std::string secretKey, std::optional<Recognition> r) {
    s.apiKey = std::move(apiKey);
    s.secretKey = std::move(secretKey);
    s.recognition = r;
    return s;
  };
  struct Case {
    const char* name;
    CaptureSettings settings;
    std::string keys, missing;
  } cases[] = {
      {"本地 with a rectangle", with(rectangle, "", "", Recognition::kLocal), "API Key 和 Secret Key", ""},
      {"自动 with a rectangle", with(rectangle, "", "", std::nullopt), "API Key 和 Secret Key", ""},
      {"云端 with both keys", with(rectangle, "ak", "sk", Recognition::kCloud), "", ""},
      {"云端 without keys", with(rectangle, "", "", Recognition::kCloud), "API Key 和 Secret Key",
       "云端识别需要 API Key 和 Secret Key，请在截图配置中填写，或把识别改为本地"},
      {"云端 without the secret key", with(rectangle, "ak", "", Recognition::kCloud), "Secret Key",
       "云端识别还缺 Secret Key，请在截图配置中填写，或把识别改为本地"},
      {"云端 without the API key", with(rectangle, "", "sk", Recognition::kCloud), "API Key",
       "云端识别还缺 API Key，请在截图配置中填写，或把识别改为本地"},
      {"no rectangle", with({}, "ak", "sk", Recognition::kCloud), "", "请先配置截图范围"},
      {"half a rectangle", with({.left = "1", .top = "2"}, "", "", std::nullopt), "API Key 和 Secret Key",
       "请先配置截图范围"},
      {"云端 with neither", with({}, "", "", Recognition::kCloud), "API Key 和 Secret Key",
       "请先配置截图范围\r\n云端识别需要 API Key 和 Secret Key，请在截图配置中填写，或把识别改为本地"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MissingCloudKeys(c.settings), c.keys) << c.name;
    EXPECT_EQ(MissingForOcrRun(c.settings), c.missing) << c.name;
  }
}

class CaptureSettingsFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("yz-settings-" + std::to_string(testing::UnitTest::GetInstance()->random_seed()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = PathIn(dir_.string(), kCaptureSettingsFile);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(CaptureSettingsFileTest, AMissingFileGivesSixEmptyFields) {
  EXPECT_EQ(ReadCaptureSettings(path_), CaptureSettings{});
}

TEST_F(CaptureSettingsFileTest, WritesAndReadsBack) {
  const CaptureSettings settings{.apiKey = "ak", .secretKey = "sk", .left = "1", .top = "2", .width = "3", .height = "4"};
  ASSERT_TRUE(WriteCaptureSettings(path_, settings));
  EXPECT_EQ(ReadWholeFile(path_), FormatCaptureSettings(settings));
  EXPECT_EQ(ReadCaptureSettings(path_), settings);
}

// A save that fails keeps what was saved in effect for this process, as the
// file would give it back, until a save to the path succeeds; the file
// keeps what it held all along.
TEST_F(CaptureSettingsFileTest, AFailedSaveStaysInEffectUntilASaveSucceeds) {
  const CaptureSettings old{.apiKey = "old", .left = "1"};
  ASSERT_TRUE(WriteCaptureSettings(path_, old));
  EXPECT_FALSE(UnsavedCaptureSettings(path_));
  // A folder of the file's name cannot be written.
  const std::string blocked = PathIn(dir_.string(), "blocked");
  std::filesystem::create_directory(dir_ / "blocked");
  const CaptureSettings typed{.apiKey = " ak ", .secretKey = "sk", .left = "5", .top = "6", .width = "70",
                              .height = "80", .recognition = Recognition::kCloud};
  const WriteOutcome failed = SaveCaptureSettings(blocked, typed);
  EXPECT_EQ(failed.failure, WriteFailure::kFolderInTheWay);
  CaptureSettings asRead = typed;
  asRead.apiKey = "ak";
  EXPECT_EQ(UnsavedCaptureSettings(blocked), asRead);
  EXPECT_EQ(CaptureSettingsInEffect(blocked), asRead);
  // Another path is not touched by it.
  EXPECT_EQ(CaptureSettingsInEffect(path_), old);

  std::filesystem::remove(dir_ / "blocked");
  const CaptureSettings later{.left = "9"};
  EXPECT_TRUE(SaveCaptureSettings(blocked, later).written());
  EXPECT_FALSE(UnsavedCaptureSettings(blocked));
  EXPECT_EQ(CaptureSettingsInEffect(blocked), later);
}

#ifdef _WIN32
// A save that cannot write leaves the old file whole: here the temporary
// file the new contents go to first cannot be made.
TEST_F(CaptureSettingsFileTest, AFailedWriteKeepsTheOldFile) {
  const CaptureSettings old{.apiKey = "old", .left = "1"};
  ASSERT_TRUE(WriteCaptureSettings(path_, old));
  std::filesystem::create_directory(dir_ / "jtpz.txt.part");
  EXPECT_FALSE(WriteCaptureSettings(path_, {.apiKey = "new"}));
  EXPECT_EQ(ReadCaptureSettings(path_), old);
}
#endif

}  // namespace
}  // namespace yz
