// The OCR search against a stand-in for the service on 127.0.0.1: what it
// sends, how it reads each kind of reply, what the player sees when
// something fails, overlapping runs, and the real exe end to end; the local
// engine reading a question drawn on the screen, alone and before the service.
#include "ocr/ocr_search_win.h"

#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window_win.h"
#include "base/base64.h"
#include "base/bmp.h"
#include "base/codepage.h"
#include "base/files.h"
#include "base/text.h"
#include "capture/screen_capture_win.h"
#include "capture/screenshot_file.h"
#include "ocr/local_ocr.h"
#include "settings/capture_settings.h"
#include "support/desktop_win.h"
#include "support/main_window_fixture_win.h"
#include "support/player_text.h"
#include "support/server_test_win.h"
#include "support/text_picture_win.h"
#include "ui/png_win.h"
#include "web/url_encoding.h"

namespace yz {
namespace {

using test::WaitFor;
using namespace std::string_literals;

constexpr char kTokenPath[] = "/oauth/2.0/token";
constexpr char kWordsPath[] = "/rest/2.0/ocr/v1/general_basic";
constexpr RECT kQuestion{300, 300, 900, 420};  // 600 x 120 on the screen
// Below the real program's window, which Xvfb, without a window manager,
// would show over a topmost window of another process.
constexpr RECT kBelowTheTool{40, 640, 640, 760};
const std::string kGoodToken = R"({"access_token": "24.tok", "session_key": "s", "expires_in": 2592000})";
const std::string kAnswerA = R"({"words_result": [{"words": "A"}], "words_result_num": 1, "log_id": 7})";

std::string FromBase64(const std::string& text) {
  DWORD size = 0;
  if (!CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, nullptr, &size,
                            nullptr, nullptr)) {
    return {};
  }
  std::string bytes(size, '\0');
  CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                       reinterpret_cast<BYTE*>(bytes.data()), &size, nullptr, nullptr);
  return bytes;
}

// Reads a control's text and its picture on the screen from a thread of its
// own, every 10 ms, while the UI thread may be busy: records whether the text
// was ever the one looked for and how soon the screen showed it.
class ControlWatcher {
 public:
  ControlWatcher(HWND control, std::wstring wanted) : control_(control), wanted_(std::move(wanted)) {
    RECT r;
    GetWindowRect(control, &r);
    const std::string before = CaptureScreenToBmp(r.left, r.top, r.right - r.left, r.bottom - r.top);
    thread_ = std::thread([this, r, before, start = GetTickCount64()] {
      while (!stop_) {
        // Read without a message to the control's thread, which may be waiting.
        wchar_t text[64] = {};
        InternalGetWindowText(control_, text, 64);
        if (wanted_ == text) {
          seen_ = true;
          if (shownAfterMs_ < 0 && CaptureScreenToBmp(r.left, r.top, r.right - r.left, r.bottom - r.top) != before) {
            shownAfterMs_ = static_cast<long>(GetTickCount64() - start);
          }
        }
        Sleep(10);
      }
    });
  }
  ~ControlWatcher() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool Seen() const { return seen_; }
  // Milliseconds from the watcher's start until the screen showed the text; -1 for never.
  long ShownAfterMs() const { return shownAfterMs_; }

 private:
  HWND control_;
  std::wstring wanted_;
  std::atomic<bool> stop_ = false, seen_ = false;
  std::atomic<long> shownAfterMs_ = -1;
  std::thread thread_;
};

class OcrSearchTest : public test::ServerTest {
 protected:
  static void SetUpTestSuite() {
    ServerTest::SetUpTestSuite();
    ui::Initialize();
  }

  void SetUp() override {
    ServerTest::SetUp();
    state_.runDirectory = folder_;
    state_.bankPath = RunDirectory() + "\\sample\\库\\tk.txt";
    state_.ocrApiBase = server().BaseUrl();
    ASSERT_TRUE(app_->Load(60));
    // Away from kQuestion: new windows cascade, and after a few tests the
    // main window came to lie over the question the runs capture.
    SetWindowPos(window_.window().hwnd(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Settings({.apiKey = "ak", .secretKey = "sk"});
    Reply(kTokenPath, kGoodToken);
    Reply(kWordsPath, kAnswerA);
  }
  void TearDown() override {
    app_.reset();
    std::filesystem::remove_all(std::filesystem::path(ToUtf16(folder_, CodePage::kGbk)));
  }

  // Keys as given, the rectangle of kQuestion unless given, and the service
  // (云端) unless another engine is chosen.
  void Settings(CaptureSettings settings) {
    if (!settings.recognition) settings.recognition = Recognition::kCloud;
    SettingsAsGiven(std::move(settings));
  }
  // The same, without a choice of engine unless given.
  void SettingsAsGiven(CaptureSettings settings) {
    if (settings.width.empty()) {
      settings.left = std::to_string(kQuestion.left);
      settings.top = std::to_string(kQuestion.top);
      settings.width = std::to_string(kQuestion.right - kQuestion.left);
      settings.height = std::to_string(kQuestion.bottom - kQuestion.top);
    }
    ASSERT_TRUE(WriteCaptureSettings(PathIn(folder_, kCaptureSettingsFile), settings));
  }
  // The service's reply, over a connection it keeps open as the real one does.
  static void Reply(const char* path, const std::string& body, int delayMs = 0, std::string status = "200 OK") {
    ASSERT_TRUE(server().SetRoute({.path = path,
                                   .status = std::move(status),
                                   .headers = {"Content-Type: application/json;charset=utf-8", "Connection: keep-alive"},
                                   .body = body,
                                   .delayMs = delayMs}));
  }
  // The real program's settings: the rectangle kBelowTheTool, the local
  // service, an announcement page nobody answers, and what the test adds.
  static CaptureSettings BelowTheTool(CaptureSettings settings) {
    settings.left = std::to_string(kBelowTheTool.left);
    settings.top = std::to_string(kBelowTheTool.top);
    settings.width = std::to_string(kBelowTheTool.right - kBelowTheTool.left);
    settings.height = std::to_string(kBelowTheTool.bottom - kBelowTheTool.top);
    settings.apiBase = server().BaseUrl();
    settings.announcementUrl = "http://127.0.0.1:" + std::to_string(test::TestServer::ClosedPort()) + "/a.html";
    return settings;
  }
  // Presses 截图搜索 and waits for the run's outcome to show.
  void Press() {
    const std::uint64_t run = state_.ocrRuns.load() + 1;
    window_["按钮_截图搜索"].Send(BM_CLICK);
    ASSERT_TRUE(WaitFor([&] { return window_.lastOcrRun() >= run; }, 20000));
    PauseProcessingEvents(20);
  }
  std::string Label() { return window_["透明标签_用时"].Text(); }
  std::string Tip() { return window_["透明标签_用时"].ToolTip(); }
  std::string Results() { return window_["编辑框2"].Text(); }
  // Presses Home and waits for its run's outcome to show.
  void PressHome() {
    const std::uint64_t run = state_.ocrRuns.load() + 1;
    window_["标签1"].onFeedback();
    ASSERT_TRUE(WaitFor([&] { return window_.lastOcrRun() >= run; }, 20000));
    PauseProcessingEvents(20);
  }
  std::string SearchBox() { return window_["编辑框_截图搜索"].Text(); }
  std::vector<test::RecordedRequest> RequestsTo(std::string_view path) {
    std::vector<test::RecordedRequest> found;
    for (const auto& request : server().Requests()) {
      if (request.target.starts_with(path)) found.push_back(request);
    }
    return found;
  }

  std::string folder_ = test::NewTempFolder(L"识别测试");
  std::optional<test::MainWindowFixture> app_{std::in_place};
  AppState& state_ = app_->state;
  MainWindow& window_ = app_->window;
};

TEST_F(OcrSearchTest, SendsTheCapturedPictureAndShowsTheLines) {
  test::ColourWindow question(kQuestion, RGB(255, 0, 0), RGB(0, 0, 255));
  Settings({.apiKey = "a&b+c", .secretKey = "s k"});
  Reply(kWordsPath, GbkToUtf8(R"({"words_result":[{"words":"长江是中国第一长河，"},{"words":"它发源于哪座山脉？"}]})"));
  Press();
  EXPECT_TRUE(Label().starts_with("用时:")) << Label();
  EXPECT_TRUE(Label().ends_with("秒")) << Label();
  EXPECT_EQ(SearchBox(), "长江是中国第一长河，它发源于哪座山脉？");
  EXPECT_TRUE(WaitFor([&] { return window_["编辑框2"].Text().starts_with("长江是中国第一长河"); }));

  const auto tokens = RequestsTo(kTokenPath);
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].method, "POST");
  // The keys arrive escaped: "&" and "+" no longer break the query.
  EXPECT_EQ(tokens[0].target, "/oauth/2.0/token?grant_type=client_credentials&client_id=a%26b%2Bc&client_secret=s%20k");
  const auto words = RequestsTo(kWordsPath);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].method, "POST");
  EXPECT_EQ(words[0].target, std::string(kWordsPath) + "?access_token=24.tok");
  // The header lines each request has always sent, byte for byte and once
  // each, and none of the other's.
  const struct HeaderCase {
    const char* request;
    const test::RecordedRequest& sent;
    std::vector<std::string> lines;
    std::vector<std::string> absent;
  } headerCases[] = {
      {"token",
       tokens[0],
       {"User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)",
        "Accept: text/html, application/xhtml+xml, */*", "Accept-Encoding: gbk, GB2312", "Accept-Language: zh-cn",
        "Content-Type: application/x-www-form-urlencoded", "Cache-Control: no-cache"},
       {"Referer"}},
      {"recognition",
       words[0],
       {"Accept: */*", "Referer: " + server().BaseUrl() + kWordsPath + "?access_token=24.tok", "Accept-Language: zh-cn",
        "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)",
        "Content-Type: application/x-www-form-urlencoded"},
       {"Accept-Encoding", "Cache-Control"}},
  };
  for (const HeaderCase& c : headerCases) {
    for (const std::string& line : c.lines) {
      EXPECT_NE(c.sent.head.find("\r\n" + line + "\r\n"), std::string::npos) << c.request << ": " << line << "\n"
                                                                             << c.sent.head;
      EXPECT_EQ(c.sent.HeaderCount(line.substr(0, line.find(':'))), 1) << c.request << ": " << line;
    }
    for (const std::string& name : c.absent) EXPECT_FALSE(c.sent.HasHeader(name)) << c.request << ": " << name;
  }
  ASSERT_TRUE(words[0].body.starts_with("image="));
  const std::string sent = FromBase64(UrlDecode(words[0].body.substr(6)));
  EXPECT_EQ(FormUrlEscape(EncodeBase64(sent)), words[0].body.substr(6));
  // A PNG (a small part of the BMP's bytes) of exactly the captured
  // pixels, neither cut nor padded.
  ASSERT_TRUE(sent.starts_with("\x89PNG")) << sent.substr(0, 8);
  const std::string picture = Bmp24FromPng(sent);
  const auto g = ReadBmpGeometry(picture);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->width, 600);
  EXPECT_EQ(g->height, 120);
  EXPECT_EQ(picture.substr(54, 3), "\xFF\x00\x00"s);                  // bottom row: blue
  EXPECT_EQ(picture.substr(picture.size() - 3), "\x00\x00\xFF"s);     // top row: red
  // "sss.bmp" holds the captured picture: the same pixels.
  EXPECT_TRUE(WaitFor([&] {
    const auto kept = PrepareOcrPicture(ReadWholeFile(PathIn(folder_, "sss.bmp")), false);
    return kept && kept->bmp == picture;
  }));
  EXPECT_LT(sent.size(), 600u * 120 / 10);
}

TEST_F(OcrSearchTest, TokenReplies) {
  struct Case {
    const char* name;
    std::string reply;
    std::string label;        // "" for a recognition
    std::string tokenSent;    // "" when no recognition request may go out
  } cases[] = {
      {"spaced", kGoodToken, "", "24.tok"},
      {"compact", R"({"access_token":"24.c","session_key":"s"})", "", "24.c"},
      {"members as the service orders them today",
       R"({"refresh_token":"25.r","expires_in":2592000,"session_key":"9m","access_token":"24.re","scope":"public"})", "",
       "24.re"},
      {"escaped characters", R"({"access_token":"24.a\/b+c\u0021-_~"})", "", "24.a%2Fb%2Bc%21-_~"},
      {"no access_token", R"({"refresh_token":"25.r","expires_in":2592000})", "未取得令牌", ""},
      {"a refusal", R"({"error":"invalid_client","error_description":"unknown client id"})", "密钥被拒", ""},
      {"garbage", "<html>502 Bad Gateway</html>", "回复无效", ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(server().Reset());
    // Keys of its own for each case: no token kept from the case before.
    Settings({.apiKey = std::string("ak-") + c.name, .secretKey = "sk"});
    Reply(kTokenPath, c.reply);
    Reply(kWordsPath, kAnswerA);
    window_["编辑框_截图搜索"].SetText("旧");
    Press();
    const auto words = RequestsTo(kWordsPath);
    if (c.label.empty()) {
      EXPECT_TRUE(Label().starts_with("用时:")) << c.name << ": " << Label();
      EXPECT_EQ(SearchBox(), "A") << c.name;
      ASSERT_EQ(words.size(), 1u) << c.name;
      EXPECT_EQ(words[0].target, std::string(kWordsPath) + "?access_token=" + c.tokenSent) << c.name;
    } else {
      EXPECT_EQ(Label(), c.label) << c.name;
      EXPECT_EQ(SearchBox(), "") << c.name;  // emptied: nothing of the question before stays
      EXPECT_TRUE(words.empty()) << c.name;  // without a token nothing is sent
      EXPECT_FALSE(window_["透明标签_用时"].ToolTip().empty()) << c.name;
      // In Chinese, but for the service's own words of a refusal.
      if (c.label != "密钥被拒") {
        EXPECT_FALSE(test::HoldsLatinLetter(Tip())) << c.name << ": " << Tip();
      }
    }
  }
  // A token request that gets no reply at all.
  ASSERT_TRUE(server().SetRoute({.path = kTokenPath, .closeWithoutReply = true}));
  Press();
  EXPECT_EQ(Label(), "服务无响应");
  EXPECT_TRUE(RequestsTo(kWordsPath).empty());
  // The refusal's reason is in the tool tip.
  Reply(kTokenPath, R"({"error":"invalid_client","error_description":"unknown client id"})");
  Press();
  EXPECT_NE(window_["透明标签_用时"].ToolTip().find("unknown client id"), std::string::npos);
}

TEST_F(OcrSearchTest, RecognitionReplies) {
  struct Case {
    const char* name;
    std::string reply;
    std::string text;   // what the search box then holds: emptied by a failure
    std::string label;  // "" for a recognition
    std::string status = "200 OK";
  } cases[] = {
      {"three lines", R"({"words_result":[{"words":"A"},{"words":"B"},{"words":"C"}],"words_result_num":3})", "AB", ""},
      {"one line", kAnswerA, "A", ""},
      // Nothing read: the box is emptied, and the label says so rather than a time.
      {"no line", R"({"log_id": 1, "words_result_num": 0, "words_result": []})", "", "未识别到文字"},
      {"compact", R"({"words_result":[{"words":"x"},{"words":"y"}]})", "xy", ""},
      {"another member after words",
       R"({"words_result": [{"words": "A", "location": {"top": 1}}, {"words": "B"}]})", "AB", ""},
      {"escapes", R"({"words_result":[{"words":"\"\u4e2d\""}]})", "\"中\"", ""},
      {"raw UTF-8", "{\"words_result\":[{\"words\":\"\xE9\x95\xBF\xE6\xB1\x9F\"}]}", "长江", ""},
      {"a percent sign", R"({"words_result":[{"words":"50%"},{"words":"%E4"}]})", "50%%E4", ""},
      {"an empty line", R"({"words_result":[{"words":""},{"words":"B"}]})", "B", ""},
      {"an error", R"({"error_code":17,"error_msg":"Open api daily request limit reached"})", "", "今日次数已用完"},
      {"an error without a name", R"({"error_code":216630,"error_msg":"recognize error"})", "", "错误216630"},
      {"truncated", R"({"words_result":[{"words":"A"},{"wo)", "", "回复无效"},
      {"an error code in a string", R"({"error_code":"18","error_msg":"Open api qps request limit reached"})", "",
       "请求过快"},
      {"an error with lines", R"({"error_code":282000,"words_result":[{"words":"A"}]})", "", "服务内部错误"},
      {"neither lines nor an error", R"({"log_id":1})", "", "回复无效"},
      {"lines in another status", kAnswerA, "", "回复无效", "502 Bad Gateway"},
      {"past 1 MB", R"({"words_result":[{"words":")" + std::string(1 << 20, 'x') + R"("}]})", "", "回复无效"},
  };
  for (const Case& c : cases) {
    Reply(kWordsPath, c.reply, 0, c.status);
    window_["编辑框_截图搜索"].SetText("旧");
    Press();
    EXPECT_EQ(SearchBox(), c.text) << c.name;
    if (c.label.empty()) {
      EXPECT_TRUE(Label().starts_with("用时:")) << c.name << ": " << Label();
    } else {
      EXPECT_EQ(Label(), c.label) << c.name;
      EXPECT_FALSE(window_["透明标签_用时"].ToolTip().empty()) << c.name;
      // The tool's own words are Chinese; a service error keeps the service's.
      if (c.label == "回复无效") {
        EXPECT_FALSE(test::HoldsLatinLetter(Tip())) << c.name << ": " << Tip();
      }
    }
  }
  // The service's own words are in the tool tip.
  Reply(kWordsPath, R"({"error_code":17,"error_msg":"Open api daily request limit reached"})");
  Press();
  EXPECT_EQ(window_["透明标签_用时"].ToolTip(),
            "识别服务返回错误17：今天的免费识别次数已用完，明天再试（Open api daily request limit reached）");
}

// The token is asked for once and kept: a run after the first makes one
// request. The service's "token invalid" or "expired" gets one new token and
// one more try; a second such answer is shown.
TEST_F(OcrSearchTest, TheTokenIsKeptAndRenewedOnceWhenTheServiceRefusesIt) {
  for (int run = 1; run <= 3; ++run) {
    Press();
    EXPECT_TRUE(Label().starts_with("用时:")) << run << ": " << Label();
    EXPECT_EQ(RequestsTo(kTokenPath).size(), 1u) << run;
    EXPECT_EQ(RequestsTo(kWordsPath).size(), static_cast<size_t>(run)) << run;
  }
  for (const char* code : {"110", "111"}) {
    // A token kept, as after any run that went well.
    ASSERT_TRUE(server().Reset());
    Reply(kTokenPath, kGoodToken);
    Reply(kWordsPath, kAnswerA);
    Press();
    ASSERT_TRUE(server().Reset());
    Reply(kTokenPath, R"({"access_token":"24.new","expires_in":2592000})");
    Reply(kWordsPath, std::string(R"({"error_code":)") + code + R"(,"error_msg":"Access token invalid or no longer valid"})");
    Press();
    EXPECT_EQ(Label(), "令牌失效") << code;
    EXPECT_EQ(RequestsTo(kTokenPath).size(), 1u) << code;  // one new token
    const auto words = RequestsTo(kWordsPath);
    ASSERT_EQ(words.size(), 2u) << code;  // one more try, with it
    EXPECT_EQ(words[1].target, std::string(kWordsPath) + "?access_token=24.new") << code;
  }
  // A token refused twice is not kept: the next run asks for a new one.
  ASSERT_TRUE(server().Reset());
  Reply(kTokenPath, kGoodToken);
  Reply(kWordsPath, kAnswerA);
  Press();
  EXPECT_TRUE(Label().starts_with("用时:")) << Label();
  EXPECT_EQ(RequestsTo(kTokenPath).size(), 1u);
  // Any other failure is not tried again.
  Reply(kWordsPath, R"({"error_code":18,"error_msg":"Open api qps request limit reached"})");
  Press();
  EXPECT_EQ(Label(), "请求过快");
  EXPECT_EQ(RequestsTo(kTokenPath).size(), 1u);
  EXPECT_EQ(RequestsTo(kWordsPath).size(), 2u);
}

// Home pressed while the token asked for at start is still on its way waits
// for it: one token request, not two.
TEST_F(OcrSearchTest, APressDuringTheStartUpTokenRequestWaitsForIt) {
  Reply(kTokenPath, kGoodToken, 1500);
  window_.PrefetchOcrToken();
  ASSERT_TRUE(WaitFor([&] { return RequestsTo(kTokenPath).size() == 1; }));
  PressHome();
  EXPECT_TRUE(Label().starts_with("用时:")) << Label();
  EXPECT_EQ(RequestsTo(kTokenPath).size(), 1u);
  EXPECT_EQ(RequestsTo(kWordsPath).size(), 1u);
}

// 保存配置 with keys asks for the token at once, so the first run makes one
// request; with 本地 nothing is sent, not even for a token.
TEST_F(OcrSearchTest, SavingKeysFetchesTheTokenAhead) {
  CaptureConfigWindow& config = window_.captureConfig();
  config.Load();
  config["按钮_保存配置"].Send(BM_CLICK);
  EXPECT_TRUE(WaitFor([&] { return RequestsTo(kTokenPath).size() == 1; }));
  EXPECT_TRUE(RequestsTo(kWordsPath).empty());
  Press();
  EXPECT_TRUE(Label().starts_with("用时:")) << Label();
  EXPECT_EQ(RequestsTo(kTokenPath).size(), 1u);

  ASSERT_TRUE(server().Reset());
  config["单选框_本地"].Send(BM_CLICK);
  config["编辑框_APIKEY"].SetText("ak2");
  config["按钮_保存配置"].Send(BM_CLICK);
  PauseProcessingEvents(1000);
  EXPECT_TRUE(server().Requests().empty());
  config.window().Destroy();
}

// A save that fails (a folder stands where the new contents go first)
// leaves what it meant to save in effect for this process: the run reads
// that rectangle with those keys, though the file holds neither. A save that
// succeeds hands the runs back to the file.
TEST_F(OcrSearchTest, AfterASaveThatFailsTheRunsUseWhatWasMeant) {
  ASSERT_TRUE(WriteCaptureSettings(PathIn(folder_, kCaptureSettingsFile), {}));
  const std::filesystem::path part(ToUtf16(PathIn(folder_, "jtpz.txt.part"), CodePage::kGbk));
  std::filesystem::create_directory(part);
  CaptureConfigWindow& config = window_.captureConfig();
  config.Load();
  config.SetEdges({kQuestion.left, kQuestion.top, kQuestion.right - kQuestion.left, kQuestion.bottom - kQuestion.top});
  config["编辑框_APIKEY"].SetText("ak");
  config["编辑框_SECRETKEY"].SetText("sk");
  config["单选框_云端"].Send(BM_CLICK);
  {
    test::MessageBoxCloser closer;
    config["按钮_保存配置"].Send(BM_CLICK);
    EXPECT_TRUE(closer.Text().starts_with(L"截图配置未能保存到")) << closer.Text();
  }
  config.window().Destroy();
  Press();
  EXPECT_TRUE(Label().starts_with("用时:")) << Label();
  EXPECT_EQ(RequestsTo(kWordsPath).size(), 1u);

  std::filesystem::remove(part);
  config.Load();
  config["按钮_保存配置"].Send(BM_CLICK);
  EXPECT_EQ(config["透明标签_保存结果"].Text(), "已保存");
  EXPECT_FALSE(UnsavedCaptureSettings(PathIn(folder_, kCaptureSettingsFile)));
  EXPECT_EQ(ReadCaptureSettings(PathIn(folder_, kCaptureSettingsFile)).apiKey, "ak");
  config.window().Destroy();
}

TEST_F(OcrSearchTest, WhatFailsIsShown) {
  struct Case {
    const char* name;
    CaptureSettings settings;
    bool closedPort;
    std::string label;
  } cases[] = {
      {"the service cannot be reached", {.apiKey = "ak", .secretKey = "sk"}, true, "网络不通"},
      {"an empty rectangle", {.apiKey = "ak", .secretKey = "sk", .left = "0", .top = "0", .width = "0", .height = "9"},
       false, "截图失败"},
      {"a picture too wide", {.apiKey = "ak", .secretKey = "sk", .left = "0", .top = "0", .width = "5000", .height = "20"},
       false, "截图过大"},
      {"a picture over 4 MB", {.apiKey = "ak", .secretKey = "sk", .left = "0", .top = "0", .width = "2000", .height = "1200"},
       false, "截图过大"},
      {"a picture too small", {.apiKey = "ak", .secretKey = "sk", .left = "0", .top = "0", .width = "10", .height = "10"},
       false, "截图过小"},
      // The local engine is given no rectangle the service would not take
      // for its size: none of them holds a question.
      {"too small, 本地", {.left = "0", .top = "0", .width = "10", .height = "10", .recognition = Recognition::kLocal},
       false, "截图过小"},
      {"too wide, 自动 with keys",
       {.apiKey = "ak", .secretKey = "sk", .left = "0", .top = "0", .width = "5000", .height = "20",
        .recognition = Recognition::kAuto},
       false, "截图过大"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(server().Reset());
    Settings(c.settings);
    state_.ocrApiBase = c.closedPort ? "http://127.0.0.1:" + std::to_string(test::TestServer::ClosedPort())
                                     : server().BaseUrl();
    window_["编辑框_截图搜索"].SetText("旧");
    Press();
    EXPECT_EQ(Label(), c.label) << c.name;
    EXPECT_EQ(SearchBox(), "") << c.name;
    if (!c.closedPort) {
      EXPECT_TRUE(server().Requests().empty()) << c.name;
    }
    EXPECT_FALSE(test::HoldsLatinLetter(Tip())) << c.name << ": " << Tip();
    // A picture of a size no engine takes is refused before it is captured.
    if (c.label == "截图过大" || c.label == "截图过小") {
      EXPECT_EQ(ReadWholeFile(PathIn(folder_, kScreenshotFile)), "") << c.name;
    }
  }
}

// A service named in "jtpz.txt" gets the keys only over https: a plain
// http one is passed over for the service's own host.
TEST_F(OcrSearchTest, TheKeysGoOnlyToAnHttpsServiceTheFileNames) {
  state_.ocrApiBase = "http://127.0.0.1:" + std::to_string(test::TestServer::ClosedPort());
  Settings({.apiKey = "ak", .secretKey = "sk", .apiBase = server().BaseUrl()});
  Press();
  EXPECT_EQ(Label(), "网络不通");
  EXPECT_TRUE(server().Requests().empty());

  Settings({.apiKey = "ak", .secretKey = "sk", .apiBase = server().HttpsUrl()});
  Press();
  EXPECT_TRUE(Label().starts_with("用时:")) << Label();
  EXPECT_EQ(RequestsTo(kTokenPath).size(), 1u);
  EXPECT_EQ(RequestsTo(kWordsPath).size(), 1u);
}

// The configuration opens only for what no engine can do without: the
// rectangle, and for 云端 the keys; the message says which is missing.
TEST_F(OcrSearchTest, MissingSettingsOpenTheConfiguration) {
  const struct Case {
    const char* what;
    CaptureSettings settings;  // written as they are
    const wchar_t* message;
  } cases[] = {
      {"云端 without keys", {.left = "300", .top = "300", .width = "600", .height = "120",
                            .recognition = Recognition::kCloud},
       L"云端识别需要 API Key 和 Secret Key，请在截图配置中填写，或把识别改为本地"},
      {"云端 with one key", {.apiKey = "ak", .left = "300", .top = "300", .width = "600", .height = "120",
                            .recognition = Recognition::kCloud},
       L"云端识别还缺 Secret Key，请在截图配置中填写，或把识别改为本地"},
      {"本地 without a rectangle", {.recognition = Recognition::kLocal}, L"请先配置截图范围"},
      {"自动 with keys, half a rectangle", {.apiKey = "ak", .secretKey = "sk", .left = "300", .top = "300"},
       L"请先配置截图范围"},
      {"no record, no keys, no rectangle", {}, L"请先配置截图范围"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteCaptureSettings(PathIn(folder_, kCaptureSettingsFile), c.settings));
    test::MessageBoxCloser closer;
    window_["按钮_截图搜索"].Send(BM_CLICK);
    EXPECT_EQ(closer.Text(), c.message) << c.what;
    EXPECT_TRUE(window_.captureConfig().window().Visible()) << c.what;
    EXPECT_EQ(Label(), "用时：") << c.what;
    EXPECT_EQ(state_.ocrRuns.load(), 0u) << c.what;
    EXPECT_TRUE(server().Requests().empty()) << c.what;
    window_.captureConfig().window().Destroy();
  }
}

// From the press until the outcome replaces it, the label says the run is
// under way, on the screen too, for the button and for Home.
TEST_F(OcrSearchTest, TheLabelSaysRecognisingUntilTheOutcome) {
  // A failure first: its tool tip goes with it.
  Reply(kTokenPath, "garbage");
  Press();
  ASSERT_EQ(Label(), "回复无效");
  ASSERT_FALSE(window_["透明标签_用时"].ToolTip().empty());

  Reply(kTokenPath, kGoodToken);
  Reply(kWordsPath, kAnswerA, 1500);
  window_["按钮_截图搜索"].Send(BM_CLICK);
  EXPECT_TRUE(WaitFor([&] { return Label() == "识别中…"; }, 1000)) << Label();
  EXPECT_EQ(window_["透明标签_用时"].ToolTip(), "");
  EXPECT_TRUE(WaitFor([&] { return Label().starts_with("用时:"); }, 20000)) << Label();

  // The service takes 3 s to read: the label shows while it waits, not only
  // once the reply is in.
  constexpr int kTokenDelayMs = 3000;
  Reply(kWordsPath, kAnswerA, kTokenDelayMs);
  ControlWatcher watcher(window_["透明标签_用时"].hwnd(), L"识别中…");
  PressHome();
  EXPECT_TRUE(Label().starts_with("用时:")) << Label();
  watcher.Stop();
  EXPECT_TRUE(watcher.Seen());
  EXPECT_GE(watcher.ShownAfterMs(), 0);
  EXPECT_LT(watcher.ShownAfterMs(), kTokenDelayMs - 1000);
}

// A press that only asks for the keys starts no run: the run already under
// way still shows its outcome, and the label does not stay at 识别中….
TEST_F(OcrSearchTest, APressWithoutKeysLeavesTheRunningRunItsOutcome) {
  Reply(kWordsPath, kAnswerA, 1500);
  window_["按钮_截图搜索"].Send(BM_CLICK);
  ASSERT_TRUE(WaitFor([&] { return RequestsTo(kWordsPath).size() == 1; }));
  Settings({});
  {
    test::MessageBoxCloser closer;
    window_["标签1"].onFeedback();
    EXPECT_EQ(closer.Text(), L"云端识别需要 API Key 和 Secret Key，请在截图配置中填写，或把识别改为本地");
  }
  window_.captureConfig().window().Destroy();
  EXPECT_TRUE(WaitFor([&] { return SearchBox() == "A"; }, 20000));
  EXPECT_TRUE(Label().starts_with("用时:")) << Label();
}

// Home held down or pressed again while the message shows, or the button
// clicked thrice: one message, not a stack of them.
TEST_F(OcrSearchTest, MissingKeysAskOnce) {
  Settings({});
  for (int i = 0; i < 3; ++i) {
    PostMessageW(window_.window().hwnd(), WM_HOTKEY, static_cast<WPARAM>(window_.hotKey()), 0);
    window_["按钮_截图搜索"].Send(BM_CLICK);
  }
  {
    test::MessageBoxCloser closer;
    window_["标签1"].onFeedback();
    EXPECT_EQ(closer.Text(), L"云端识别需要 API Key 和 Secret Key，请在截图配置中填写，或把识别改为本地");
  }
  PauseProcessingEvents(300);
  // Whatever was still waiting asks at most once more.
  int more = 0;
  for (int i = 0; i < 3; ++i) {
    test::MessageBoxCloser closer;
    PauseProcessingEvents(300);
    more += !closer.Text().empty();
  }
  EXPECT_LE(more, 1);
  EXPECT_TRUE(server().Requests().empty());
}

// A capture that took in the options under the question: the question alone
// is searched, and the result box starts with the option to click.
TEST_F(OcrSearchTest, MarksTheOptionToClick) {
  const auto results = [&] { return window_["编辑框2"].Text(); };
  Reply(kWordsPath, GbkToUtf8(R"({"words_result":[{"words":"一年有多少个节气？"},{"words":"A.12个 B.24个 C.36个 D.48个"}]})"));
  Press();
  EXPECT_EQ(SearchBox(), "一年有多少个节气？");
  EXPECT_TRUE(WaitFor([&] { return results().starts_with("选B：24个\r\n一年有多少个节气？"); })) << results();

  // The same question with its options in another order: the box's text
  // stays, the mark follows the options.
  Reply(kWordsPath, GbkToUtf8(R"({"words_result":[{"words":"一年有多少个节气？"},{"words":"(A)36个 (B)12个"},{"words":"(C)24个 (D)48个"}]})"));
  Press();
  EXPECT_TRUE(WaitFor([&] { return results().starts_with("选C：24个\r\n一年有多少个节气？"); })) << results();

  // Text typed into the box is no longer the recognised question: no mark.
  window_["编辑框_截图搜索"].SetText("一年有多少个节");
  EXPECT_TRUE(WaitFor([&] { return results().starts_with("一年有多少个节气？"); })) << results();
  // Nor for options the entry does not answer.
  Reply(kWordsPath, GbkToUtf8(R"({"words_result":[{"words":"一年有多少个节气？"},{"words":"A.12个 B.36个"}]})"));
  Press();
  EXPECT_TRUE(WaitFor([&] { return results().starts_with("一年有多少个节气？"); })) << results();
}

// A reading the bank lacks goes into "未收录.txt" beside the exe, lines
// joined, options and all; once, however often it is read again. A reading
// the bank answers, exactly or nearly, does not.
TEST_F(OcrSearchTest, AReadingTheBankLacksIsKeptForItsMaintainer) {
  const std::string missing = PathIn(folder_, "未收录.txt");
  const auto lines = [&] {
    std::vector<std::string> texts;
    ForEachPiece(ReadWholeFile(missing), "\r\n", [&](std::string_view line) {
      texts.emplace_back(line.substr(std::min(line.size(), line.find('\t') + 1)));
    });
    return texts;
  };
  Reply(kWordsPath, GbkToUtf8(R"({"words_result":[{"words":"月球绕地球一周要多少天？"},{"words":"A.27天 B.30天"}]})"));
  Press();
  ASSERT_TRUE(WaitFor([&] { return !lines().empty(); })) << Results();
  EXPECT_EQ(lines(), std::vector<std::string>{"月球绕地球一周要多少天？ A.27天 B.30天"});
  Press();
  Reply(kWordsPath, GbkToUtf8(R"({"words_result":[{"words":"人体最大的器宫是什么？"}]})"));
  Press();
  EXPECT_TRUE(WaitFor([&] { return Results().find("人体最大的器官") != std::string::npos; })) << Results();
  Reply(kWordsPath, GbkToUtf8(R"({"words_result":[{"words":"火星有几颗卫星？"}]})"));
  PressHome();
  ASSERT_TRUE(WaitFor([&] { return lines().size() == 2; })) << Results();
  EXPECT_EQ(lines()[1], "火星有几颗卫星？");
  // Typed into the box, a question is no reading.
  window_["编辑框_截图搜索"].SetText("木星有几颗卫星？");
  PauseProcessingEvents(500);
  EXPECT_EQ(lines().size(), 2u);
}

// The hot key "jtpz.txt" names starts a reading and names itself on the
// button, from 保存配置 on; one another program holds is said to be taken.
TEST_F(OcrSearchTest, TheHotKeyTheSettingsName) {
  const auto save = [&](std::string hotKey) {
    Settings({.apiKey = "ak", .secretKey = "sk", .hotKey = std::move(hotKey)});
    window_.captureConfig().onSaved();
  };
  EXPECT_EQ(window_["按钮_截图搜索"].Text(), "截图搜索（home）");
  save("F8");
  EXPECT_EQ(window_["按钮_截图搜索"].Text(), "截图搜索（F8）");
  ASSERT_NE(window_.hotKey(), 0);
  EXPECT_EQ(window_.hotKeyChosen(), (HotKey{.modifiers = 0, .virtualKey = VK_F8}));
  const std::uint64_t run = state_.ocrRuns.load() + 1;
  PostMessageW(window_.window().hwnd(), WM_HOTKEY, static_cast<WPARAM>(window_.hotKey()), 0);
  ASSERT_TRUE(WaitFor([&] { return window_.lastOcrRun() >= run; }, 20000));

  // Another program's key: said, with where to choose another.
  test::ColourWindow other({10, 10, 60, 60}, RGB(0, 0, 0), RGB(0, 0, 0));
  ASSERT_TRUE(RegisterHotKey(other.hwnd(), 1, MOD_CONTROL | MOD_ALT, 'Q'));
  save("Ctrl+Alt+Q");
  EXPECT_EQ(window_.hotKey(), 0);
  EXPECT_EQ(window_["按钮_截图搜索"].Text(), "截图搜索（Ctrl+Alt+Q）");
  EXPECT_EQ(Label(), "热键 Ctrl+Alt+Q 被占用");
  EXPECT_NE(Tip().find("截图配置"), std::string::npos) << Tip();
  UnregisterHotKey(other.hwnd(), 1);

  save("");
  EXPECT_NE(window_.hotKey(), 0);
  EXPECT_EQ(window_["按钮_截图搜索"].Text(), "截图搜索（home）");
  EXPECT_EQ(Label(), "用时：");
}

// Two button presses and a Home press while the service is slow: only the
// newest run's outcome shows, whichever ends last.
TEST_F(OcrSearchTest, OnlyTheNewestRunShows) {
  Reply(kWordsPath, GbkToUtf8(R"({"words_result":[{"words":"甲"}]})"), 1500);
  window_["按钮_截图搜索"].Send(BM_CLICK);
  ASSERT_TRUE(WaitFor([&] { return RequestsTo(kWordsPath).size() == 1; }));
  Reply(kWordsPath, GbkToUtf8(R"({"words_result":[{"words":"乙"}]})"), 1500);
  window_["按钮_截图搜索"].Send(BM_CLICK);
  ASSERT_TRUE(WaitFor([&] { return RequestsTo(kWordsPath).size() == 2; }));
  Reply(kWordsPath, GbkToUtf8(R"({"words_result":[{"words":"丙"}]})"));
  window_["标签1"].onFeedback();
  ASSERT_TRUE(WaitFor([&] { return SearchBox() == "丙"; }));
  PauseProcessingEvents(2500);  // the older runs end meanwhile
  EXPECT_EQ(SearchBox(), "丙");
  EXPECT_EQ(window_.lastOcrRun(), state_.ocrRuns.load());
}

// While a Home run waits for a slow service the window answers: it takes
// messages from other threads and typing, and the label still says the run
// is under way. Home pressed again meanwhile starts no second run.
TEST_F(OcrSearchTest, TheWindowStaysAliveWhileHomeWaits) {
  ASSERT_NE(window_.hotKey(), 0);
  Press();  // the token, kept
  Reply(kWordsPath, kAnswerA, 2000);
  window_["标签1"].onFeedback();
  ASSERT_TRUE(WaitFor([&] { return RequestsTo(kWordsPath).size() == 2; }));
  std::atomic<bool> answered = false, asked = false;
  std::thread other([&, window = window_.window().hwnd()] {
    DWORD_PTR result = 0;
    answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 100, &result) != 0;
    asked = true;
  });
  WaitFor([&] { return asked.load(); });
  other.join();
  EXPECT_TRUE(answered);
  window_["编辑框_手动搜索"].SetText("黄河");
  EXPECT_TRUE(WaitFor([&] { return Results().find("黄河") != std::string::npos; }, 1000)) << Results();
  for (int i = 0; i < 3; ++i) {
    PostMessageW(window_.window().hwnd(), WM_HOTKEY, static_cast<WPARAM>(window_.hotKey()), 0);
  }
  PauseProcessingEvents(300);
  EXPECT_EQ(Label(), "识别中…");
  EXPECT_TRUE(WaitFor([&] { return Label().starts_with("用时:"); }, 20000)) << Label();
  PauseProcessingEvents(300);
  EXPECT_EQ(RequestsTo(kWordsPath).size(), 2u);
  // Once the run has ended, Home works again (and its run ends before the
  // window goes).
  Reply(kWordsPath, kAnswerA);
  const std::uint64_t run = state_.ocrRuns.load() + 1;
  PostMessageW(window_.window().hwnd(), WM_HOTKEY, static_cast<WPARAM>(window_.hotKey()), 0);
  EXPECT_TRUE(WaitFor([&] { return window_.lastOcrRun() == run; }, 20000));
  EXPECT_EQ(RequestsTo(kWordsPath).size(), 3u);
}

// The real program, copied with the sample bank into a folder whose name
// has Chinese characters (the model loads from memory there all the same),
// with these settings: its main window, once it shows.
class RealProgram {
 public:
  RealProgram(const std::string& parentGbk, const CaptureSettings& settings) {
    namespace fs = std::filesystem;
    const fs::path run(ToUtf16(RunDirectory(), CodePage::kGbk));
    folder_ = fs::path(ToUtf16(parentGbk, CodePage::kGbk)) / L"程序";
    fs::create_directories(folder_);
    fs::copy_file(run / L".." / L"src" / L"yanzhou.exe", folder_ / L"yanzhou.exe");
    fs::copy(run / L"sample" / L"库", folder_ / L"库");
    const std::string folderGbk = FromUtf16(folder_.u16string(), CodePage::kGbk);
    ok_ = WriteCaptureSettings(PathIn(folderGbk, kCaptureSettingsFile), settings);
    program_.emplace(folder_ / L"yanzhou.exe");
    tool_ = program_->Window();
  }
  bool Started() const { return ok_ && tool_; }
  // The result box's text once it starts with the text; what it holds when
  // it did not in time.
  std::wstring WaitForResults(std::wstring_view start) {
    // The result box is the third edit box of the window.
    HWND results = program_->Child(L"EDIT", 2);
    std::wstring shown;
    WaitFor([&] {
      wchar_t text[512] = {};
      SendMessageW(results, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
      shown = text;
      return shown.find(start) != std::wstring::npos;
    }, 15000);
    return shown;
  }
  bool Close() { return program_->Close(); }
  // The texts of the window's controls, for a failure's message.
  std::wstring ControlTexts() const {
    std::wstring all;
    for (HWND child = GetWindow(tool_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      wchar_t text[256] = {};
      SendMessageW(child, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
      all += std::wstring(L"[") + text + L"]";
    }
    return all;
  }

 private:
  std::filesystem::path folder_;
  bool ok_ = false;
  std::optional<test::Program> program_;
  HWND tool_ = nullptr;
};

std::string Shown(const std::wstring& text) {
  return FromUtf16Lossy(std::u16string(text.begin(), text.end()), CodePage::kGbk);
}

// The real program in a folder of its own: Home pressed over a stand-in for
// the game, the stand-in service answering with a question of the sample
// bank, and the entry shown in the result box.
TEST_F(OcrSearchTest, TheRealExeEndToEnd) {
  Reply(kWordsPath, GbkToUtf8(R"({"words_result":[{"words":"黄河流经的省级"},{"words":"行政区有几个？"}]})"));
  // This test's own window gives up Home to the program's.
  window_.window().Destroy();

  test::ColourWindow game(kQuestion, RGB(30, 30, 60), RGB(30, 30, 60));
  RealProgram program(folder_, {.apiKey = "ak", .secretKey = "sk", .left = "300", .top = "300", .width = "600",
                                .height = "120", .apiBase = server().HttpsUrl(),
                                .announcementUrl = server().BaseUrl() + "/no-announcement",
                                .recognition = Recognition::kCloud});
  ASSERT_TRUE(program.Started());
  PauseProcessingEvents(1000);  // the bank loads
  // The program asks for the token as it starts, before any Home.
  ASSERT_TRUE(WaitFor([&] { return RequestsTo(kTokenPath).size() == 1; }, 15000));
  test::PressKeyIn(L"YanzhouColourWindow", L"Home");
  const std::wstring shown = program.WaitForResults(L"黄河流经的省级行政区有几个？");
  EXPECT_TRUE(shown.starts_with(L"黄河流经的省级行政区有几个？")) << Shown(shown);
  EXPECT_EQ(RequestsTo(kTokenPath).size(), 1u);
  // Home's one request went out over the connection the token opened.
  ASSERT_EQ(RequestsTo(kWordsPath).size(), 1u);
  EXPECT_EQ(RequestsTo(kWordsPath)[0].connection, RequestsTo(kTokenPath)[0].connection);
  EXPECT_TRUE(program.Close());
}

// A question of the sample bank, as the game shows it.
const std::vector<std::wstring> kBankQuestion = {L"黄河流经的省级行政区有几个？"};
constexpr std::wstring_view kBankEntry = L"黄河流经的省级行政区有几个";

// The real program with no keys: Home over a question drawn on the screen,
// the first press right after start (the engine may still be being made),
// the entry shown, and nothing sent to the service it would otherwise ask.
TEST_F(OcrSearchTest, TheRealExeReadsLocallyWithoutKeys) {
  window_.window().Destroy();
  test::QuestionWindow game(kBelowTheTool, kBankQuestion);
  RealProgram program(folder_, BelowTheTool({}));
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(game.Drawn()) << "no Chinese glyphs in 微软雅黑: tools/wine-prefix.sh sets the font up";
  PauseProcessingEvents(500);  // the window registers Home once it is up
  test::PressKeyIn(L"YanzhouQuestionWindow", L"Home");
  const std::wstring shown = program.WaitForResults(kBankEntry);
  EXPECT_NE(shown.find(kBankEntry), std::wstring::npos) << Shown(program.ControlTexts());
  EXPECT_TRUE(server().Requests().empty());
  EXPECT_TRUE(program.Close());
}

// The real program with 自动识别 on and the local engine: a question drawn
// on the screen, then the next on the same panel, each answered with no key
// pressed, and nothing sent to the service.
TEST_F(OcrSearchTest, TheRealExeAnswersByItself) {
  window_.window().Destroy();
  test::QuestionWindow game(kBelowTheTool, kBankQuestion);
  RealProgram program(folder_, BelowTheTool({.recognition = Recognition::kLocal, .autoRead = true}));
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(game.Drawn()) << "no Chinese glyphs in 微软雅黑: tools/wine-prefix.sh sets the font up";
  const std::wstring shown = program.WaitForResults(kBankEntry);
  EXPECT_NE(shown.find(kBankEntry), std::wstring::npos) << Shown(program.ControlTexts());
  game.Redraw({L"人体最大的器官是什么？"});
  const std::wstring next = program.WaitForResults(L"皮肤");
  EXPECT_NE(next.find(L"人体最大的器官"), std::wstring::npos) << Shown(program.ControlTexts());
  EXPECT_TRUE(server().Requests().empty());
  EXPECT_TRUE(program.Close());
}

// Without keys, with 本地, and with 自动 when the local text finds the
// question: the local engine reads it, the entry shows, the tool tip says
// 本地识别 and nothing reaches the service.
TEST_F(OcrSearchTest, TheLocalEngineReadsTheQuestion) {
  test::QuestionWindow question(kQuestion, kBankQuestion);
  ASSERT_TRUE(question.Drawn()) << "no Chinese glyphs in 微软雅黑: tools/wine-prefix.sh sets the font up";
  const struct Case {
    const char* what;
    CaptureSettings settings;
  } cases[] = {
      {"no keys, no record", {}},
      {"no keys, 自动", {.recognition = Recognition::kAuto}},
      {"keys, 本地", {.apiKey = "ak", .secretKey = "sk", .recognition = Recognition::kLocal}},
      {"keys, 自动", {.apiKey = "ak", .secretKey = "sk", .recognition = Recognition::kAuto}},
  };
  for (const Case& c : cases) {
    SettingsAsGiven(c.settings);
    window_["编辑框_截图搜索"].SetText("旧");
    PressHome();
    EXPECT_TRUE(Label().starts_with("用时:")) << c.what << ": " << Label();
    EXPECT_EQ(Tip(), "本地识别") << c.what;
    EXPECT_NE(SearchBox(), "旧") << c.what;
    const std::string entry = FromUtf16(std::u16string(kBankEntry.begin(), kBankEntry.end()), CodePage::kGbk);
    EXPECT_TRUE(WaitFor([&] { return Results().find(entry) != std::string::npos; })) << c.what << ": " << Results();
    EXPECT_TRUE(server().Requests().empty()) << c.what;
  }
}

// 自动识别: each question is read by itself once it shows, once however long
// it stays; the next one on the same panel too; a blank panel between them
// changes nothing shown. The check box keeps its state in "jtpz.txt", and
// Home works as ever meanwhile.
TEST_F(OcrSearchTest, AutoReadReadsEachNewQuestionOnce) {
  SettingsAsGiven({.recognition = Recognition::kLocal});
  test::QuestionWindow question(kQuestion, {});
  ui::Control& box = window_["选择框_自动识别"];
  EXPECT_FALSE(box.Checked());
  box.Send(BM_CLICK);
  ASSERT_TRUE(box.Checked());
  EXPECT_TRUE(AutoReadOf(ReadCaptureSettings(PathIn(folder_, kCaptureSettingsFile))));
  // The blank panel: nothing read, nothing shown.
  PauseProcessingEvents(1000);
  EXPECT_EQ(state_.ocrRuns.load(), 0u);
  EXPECT_EQ(window_["透明标签_自动识别"].Text(), "");

  const std::string entry = FromUtf16(std::u16string(kBankEntry.begin(), kBankEntry.end()), CodePage::kGbk);
  question.Redraw(kBankQuestion);
  ASSERT_TRUE(WaitFor([&] { return Results().find(entry) != std::string::npos; }, 5000)) << Results();
  EXPECT_TRUE(Label().starts_with("用时:")) << Label();
  PauseProcessingEvents(1500);
  EXPECT_EQ(state_.ocrRuns.load(), 1u) << "the question that stays is read again";

  question.Redraw({L"人体最大的器官是什么？"});
  ASSERT_TRUE(WaitFor([&] { return Results().find("皮肤") != std::string::npos; }, 5000)) << Results();
  const std::uint64_t runs = state_.ocrRuns.load();
  question.Redraw({});
  PauseProcessingEvents(1500);
  EXPECT_NE(Results().find("皮肤"), std::string::npos) << "a blank panel took the answer away: " << Results();
  EXPECT_EQ(state_.ocrRuns.load(), runs);

  // Home reads at once, as ever.
  question.Redraw(kBankQuestion);
  PressHome();
  EXPECT_TRUE(WaitFor([&] { return Results().find(entry) != std::string::npos; }, 5000)) << Results();

  box.Send(BM_CLICK);
  EXPECT_FALSE(AutoReadOf(ReadCaptureSettings(PathIn(folder_, kCaptureSettingsFile))));
  PauseProcessingEvents(300);
  const std::uint64_t off = state_.ocrRuns.load();
  question.Redraw({L"人体最大的器官是什么？"});
  PauseProcessingEvents(1500);
  EXPECT_EQ(state_.ocrRuns.load(), off);
}

// The tool's own window over the rectangle: 自动识别 says it pauses, unless
// the system keeps the window out of the captures, and goes on once the
// window is moved.
TEST_F(OcrSearchTest, AutoReadPausesUnderItsOwnWindow) {
  SettingsAsGiven({.recognition = Recognition::kLocal});
  test::QuestionWindow question(kQuestion, kBankQuestion);
  HWND tool = window_.window().hwnd();
  SetWindowPos(tool, HWND_TOPMOST, kQuestion.left + 20, kQuestion.top - 20, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  window_["选择框_自动识别"].Send(BM_CLICK);
  DWORD affinity = WDA_NONE;
  const bool excluded = GetWindowDisplayAffinity(tool, &affinity) && affinity == WDA_EXCLUDEFROMCAPTURE;
  const std::string entry = FromUtf16(std::u16string(kBankEntry.begin(), kBankEntry.end()), CodePage::kGbk);
  if (!excluded) {
    EXPECT_TRUE(WaitFor([&] { return window_["透明标签_自动识别"].Text() == "暂停：窗口挡住了截图区域"; }, 3000))
        << window_["透明标签_自动识别"].Text();
    EXPECT_EQ(state_.ocrRuns.load(), 0u);
    SetWindowPos(tool, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  }
  EXPECT_TRUE(WaitFor([&] { return Results().find(entry) != std::string::npos; }, 5000)) << Results();
  EXPECT_EQ(window_["透明标签_自动识别"].Text(), "");
  window_["选择框_自动识别"].Send(BM_CLICK);
}

// 自动 with keys, and a line the bank does not hold: the service reads the
// same picture, once, and its text is searched; without keys the local
// text stays.
TEST_F(OcrSearchTest, AutoAsksTheServiceWhenTheLocalTextFindsNothing) {
  test::QuestionWindow line(kQuestion, {L"今天晚饭想吃点什么好呢"});
  ASSERT_TRUE(line.Drawn());
  SettingsAsGiven({.apiKey = "ak", .secretKey = "sk"});
  Reply(kWordsPath, GbkToUtf8(R"({"words_result":[{"words":"一年有多少个节气？"}]})"));
  PressHome();
  EXPECT_EQ(SearchBox(), "一年有多少个节气？");
  EXPECT_TRUE(Label().starts_with("用时:")) << Label();
  EXPECT_EQ(Tip(), "本地识别的文字在题库中没有找到，改由云端识别");
  EXPECT_EQ(RequestsTo(kTokenPath).size(), 1u);
  const auto words = RequestsTo(kWordsPath);
  ASSERT_EQ(words.size(), 1u);
  const auto g = ReadBmpGeometry(Bmp24FromPng(FromBase64(UrlDecode(words[0].body.substr(6)))));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->width, 600);
  EXPECT_EQ(g->height, 120);

  ASSERT_TRUE(server().Reset());
  SettingsAsGiven({});
  PressHome();
  EXPECT_EQ(Tip(), "本地识别");
  EXPECT_NE(SearchBox().find("晚饭"), std::string::npos) << SearchBox();
  EXPECT_TRUE(server().Requests().empty());
}

// 自动 with keys and the network down: the local text of a question the
// bank lacks finds nothing and the service cannot be reached. Nothing of
// the question before, its mark or its answer, stays as if it answered
// this one, at every press.
TEST_F(OcrSearchTest, AFailureLeavesNothingOfTheQuestionBefore) {
  Reply(kWordsPath, GbkToUtf8(R"({"words_result":[{"words":"一年有多少个节气？"},{"words":"A.12个 B.24个"}]})"));
  Press();
  ASSERT_TRUE(WaitFor([&] { return Results().starts_with("选B：24个\r\n"); })) << Results();
  test::QuestionWindow line(kQuestion, {L"今天晚饭想吃点什么好呢"});
  ASSERT_TRUE(line.Drawn());
  SettingsAsGiven({.apiKey = "ak", .secretKey = "sk"});
  state_.ocrApiBase = "http://127.0.0.1:" + std::to_string(test::TestServer::ClosedPort());
  for (int press = 0; press < 3; ++press) {
    PressHome();
    EXPECT_EQ(Label(), "网络不通") << press;
    EXPECT_EQ(SearchBox(), "") << press;
    EXPECT_TRUE(WaitFor([&] { return Results().find("24个") == std::string::npos; })) << press << ": " << Results();
  }
}

// The newest run wins with the local engine too: a button run still reading
// when Home starts another shows nothing over it.
TEST_F(OcrSearchTest, OnlyTheNewestLocalRunShows) {
  test::QuestionWindow question(kQuestion, kBankQuestion);
  ASSERT_TRUE(question.Drawn());
  SettingsAsGiven({.recognition = Recognition::kLocal});
  for (int i = 0; i < 3; ++i) window_["按钮_截图搜索"].Send(BM_CLICK);
  PressHome();
  PauseProcessingEvents(1000);  // the button's runs end meanwhile
  EXPECT_EQ(window_.lastOcrRun(), state_.ocrRuns.load());
  EXPECT_EQ(state_.ocrRuns.load(), 4u);
  EXPECT_EQ(Tip(), "本地识别");
}

// A local engine that could not be made: the run says so and shows nothing
// as found; 自动 with keys asks the service instead and says why.
class OcrSearchWithoutModelTest : public OcrSearchTest {
 protected:
  void SetUp() override {
    state_.localOcr.Start({});  // before the window starts it with the exe's model
    OcrSearchTest::SetUp();
  }
};

TEST_F(OcrSearchWithoutModelTest, TheEngineFailureIsShownAndAutoTurnsToTheService) {
  test::QuestionWindow question(kQuestion, kBankQuestion);
  for (const CaptureSettings& settings : {CaptureSettings{}, CaptureSettings{.apiKey = "ak", .secretKey = "sk",
                                                                            .recognition = Recognition::kLocal}}) {
    SettingsAsGiven(settings);
    window_["编辑框_截图搜索"].SetText("旧");
    PressHome();
    EXPECT_EQ(Label(), "本地识别不可用");
    EXPECT_EQ(Tip(), "本地识别引擎未能启动（程序中没有识别模型）");
    EXPECT_EQ(SearchBox(), "");
    EXPECT_TRUE(server().Requests().empty());
  }
  SettingsAsGiven({.apiKey = "ak", .secretKey = "sk"});
  PressHome();
  EXPECT_EQ(SearchBox(), "A");
  EXPECT_TRUE(Label().starts_with("用时:")) << Label();
  EXPECT_EQ(Tip(), "本地识别引擎未能启动（程序中没有识别模型），改由云端识别");
  EXPECT_EQ(RequestsTo(kWordsPath).size(), 1u);
}

}  // namespace
}  // namespace yz
