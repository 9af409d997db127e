#include "ocr/ocr_search_win.h"

#include <chrono>
#include <cstdio>

#include "app/main_window_win.h"
#include "bank/update.h"
#include "ocr/capture_settings.h"
#include "ocr/capture_win.h"
#include "ocr/encodings.h"
#include "ocr/encodings_win.h"
#include "ocr/ocr_reply.h"
#include "ocr/screenshot_file.h"
#include "toolkit/bmp.h"
#include "toolkit/runtime.h"
#include "toolkit/ui_win.h"
#include "web/http_object_win.h"
#include "web/http_winhttp_win.h"

namespace yz {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string HresultText(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

// The picture, the token and the recognition. Fills everything but seconds;
// picture receives the capture.
OcrOutcome Recognise(const std::string& apiBase, const CaptureSettings& settings, std::string& picture) {
  OcrOutcome outcome;
  const auto fail = [&](OcrFailure failure, std::string detail = {}) {
    outcome.failure = failure;
    outcome.detail = std::move(detail);
    return outcome;
  };
  // The picture first: the screen as it was when the player asked.
  const std::int32_t width = EdgeNumber(settings.width), height = EdgeNumber(settings.height);
  picture = CaptureScreenToBmp(EdgeNumber(settings.left), EdgeNumber(settings.top), width, height);
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (picture.empty()) return fail(OcrFailure::kCaptureFailed, size);
  // The picture sent is the one captured here: another capture may since have
  // written the file.
  const std::string base64 = BytesToBase64(picture);
  if (const OcrFailure problem = PictureProblem(width, height, static_cast<std::int64_t>(base64.size()));
      problem != OcrFailure::kNone) {
    return fail(problem, size);
  }

  auto started = Clock::now();
  WinHttpOutputs tokenOut;
  HttpFetchWinHttp(OcrTokenUrl(apiBase, settings.apiKey, settings.secretKey), {.method = 1}, &tokenOut);
  outcome.tokenMs = MsSince(started);
  if (tokenOut.failure == WinHttpFailure::kNoResponse) return fail(OcrFailure::kNoAnswer, tokenOut.statusText);
  if (tokenOut.failure != WinHttpFailure::kNone && tokenOut.failure != WinHttpFailure::kReadFailed) {
    return fail(OcrFailure::kNetworkFailed, tokenOut.statusText);
  }
  // The raw bytes: the reply is UTF-8 JSON, whatever a page's charset step makes of it.
  const TokenReply token = ReadTokenReply(tokenOut.responseBytes);
  if (!token.json) return fail(OcrFailure::kBadReply, tokenOut.statusText);
  if (token.token.empty()) {
    if (token.error.empty()) return fail(OcrFailure::kNoToken, tokenOut.statusText);
    return fail(OcrFailure::kKeysRefused, GbkFromUtf8(token.error + " " + token.errorDescription));
  }

  started = Clock::now();
  HttpObjectOutputs recognitionOut;
  const std::string reply = HttpFetchObject(OcrRecognitionUrl(apiBase, token.token),
                                            {.method = 1, .bodyBytes = OcrRecognitionBody(base64)}, &recognitionOut);
  outcome.recognitionMs = MsSince(started);
  switch (recognitionOut.outcome) {
    case HttpObjectOutcome::kReplied:
      break;
    case HttpObjectOutcome::kTimedOut:
      return fail(OcrFailure::kTimedOut);
    case HttpObjectOutcome::kIncomplete:
      return fail(OcrFailure::kBadReply, "HTTP " + std::to_string(recognitionOut.statusCode));
    case HttpObjectOutcome::kNoObject:
    case HttpObjectOutcome::kNetworkFailed:
      return fail(OcrFailure::kNetworkFailed, HresultText(recognitionOut.error));
  }
  const RecognitionReply recognition = ReadRecognitionReply(reply);
  if (!recognition.json) return fail(OcrFailure::kBadReply, "HTTP " + std::to_string(recognitionOut.statusCode));
  if (recognition.errorCode) {
    outcome.errorCode = recognition.errorCode;
    return fail(OcrFailure::kServiceError, GbkFromUtf8(recognition.errorMessage));
  }
  outcome.searchText = SearchTextOf(recognition);
  return outcome;
}

}  // namespace

void RunOcrSearch(MainWindow& window) {
  AppState& state = window.state();
  const std::uint64_t run = state.ocrRuns.fetch_add(1) + 1;
  const CaptureSettings settings = ReadCaptureSettings(PathIn(state.runDirectory, kCaptureSettingsFile));
  if (settings.apiKey.empty() || settings.secretKey.empty()) {
    // Windows are made on the UI thread. A Home run is there already, and
    // asks inside its event, where a second Home press finds it running.
    if (ui::OnUiThread()) {
      window.AskForCaptureSettings();
    } else {
      ui::PostToUi([&window] { window.AskForCaptureSettings(); });
    }
    return;
  }
  // The settings may name another host for the service (a local stand-in).
  const std::string apiBase = DownloadableAddress(settings.apiBase).value_or(state.ocrApiBase);
  const auto started = Clock::now();
  std::string picture;
  OcrOutcome outcome = Recognise(apiBase, settings, picture);
  outcome.totalMs = MsSince(started);
  outcome.seconds = static_cast<std::int64_t>(outcome.totalMs / 1000);
  ui::PostToUi([&window, run, outcome = std::move(outcome)] { window.ShowOcrOutcome(run, outcome); });
  // The file is the tool's record of the last picture; the player's answer
  // need not wait for the disk.
  WriteScreenshotFile(PathIn(state.runDirectory, kScreenshotFile), picture);
}

std::string OcrOutcomeLabel(const OcrOutcome& outcome) {
  switch (outcome.failure) {
    case OcrFailure::kNone: return "用时:" + std::to_string(outcome.seconds) + "秒";
    case OcrFailure::kCaptureFailed: return "截图失败";
    case OcrFailure::kPictureTooLarge: return "截图过大";
    case OcrFailure::kPictureTooSmall: return "截图过小";
    case OcrFailure::kNetworkFailed: return "网络不通";
    case OcrFailure::kNoAnswer: return "服务无响应";
    case OcrFailure::kTimedOut: return "识别超时";
    case OcrFailure::kKeysRefused: return "密钥被拒";
    case OcrFailure::kNoToken: return "未取得令牌";
    case OcrFailure::kBadReply: return "回复无效";
    case OcrFailure::kServiceError: return "错误" + std::to_string(outcome.errorCode.value_or(0));
  }
  return {};
}

std::string OcrOutcomeDetail(const OcrOutcome& outcome) {
  const std::string& d = outcome.detail;
  switch (outcome.failure) {
    case OcrFailure::kNone: return {};
    case OcrFailure::kCaptureFailed: return "截图失败，请在截图配置中重新选取范围（" + d + "）";
    case OcrFailure::kPictureTooLarge: return "截图过大：边长不能超过4096像素（" + d + "）";
    case OcrFailure::kPictureTooSmall: return "截图过小：边长至少15像素（" + d + "）";
    case OcrFailure::kNetworkFailed: return "连不上识别服务，请检查网络（" + d + "）";
    case OcrFailure::kNoAnswer: return "识别服务没有回应（" + d + "）";
    case OcrFailure::kTimedOut: return "识别服务没有按时回应";
    case OcrFailure::kKeysRefused: return "识别服务不接受密钥，请检查API_KEY和SECRET_KEY（" + d + "）";
    case OcrFailure::kNoToken: return "识别服务没有给出令牌（" + d + "）";
    case OcrFailure::kBadReply: return "识别服务的回复无法读取（" + d + "）";
    case OcrFailure::kServiceError:
      return "识别服务返回错误" + std::to_string(outcome.errorCode.value_or(0)) + "：" + d;
  }
  return {};
}

}  // namespace yz
