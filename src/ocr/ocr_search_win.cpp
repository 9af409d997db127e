#include "ocr/ocr_search_win.h"

#include <cstdio>
#include <functional>
#include <utility>

#include "capture/capture_settings.h"
#include "capture/screen_capture_win.h"
#include "capture/screenshot_file.h"
#include "ocr/framed_question.h"
#include "ocr/ocr_reply.h"
#include "toolkit/base64_win.h"
#include "toolkit/bmp.h"
#include "toolkit/codepage.h"
#include "toolkit/files.h"
#include "toolkit/stopwatch.h"
#include "toolkit/ui_thread_win.h"
#include "web/http_object_win.h"
#include "web/http_winhttp_win.h"

namespace yz {
namespace {

// What the WinHTTP request said of a failure: its numbered text, and the
// system's error code when there is one.
std::string WinHttpDetail(const WinHttpOutputs& out) {
  return out.systemError ? out.statusText + " " + std::to_string(out.systemError) : out.statusText;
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
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  // A rectangle the service cannot take costs no capture.
  if (TooLargeToCapture(width, height)) return fail(OcrFailure::kPictureTooLarge, size);
  picture = CaptureScreenToBmp(EdgeNumber(settings.left), EdgeNumber(settings.top), width, height);
  if (picture.empty()) return fail(OcrFailure::kCaptureFailed, size);
  // The picture sent is the one captured here: another capture may since have
  // written the file.
  const std::string base64 = BytesToBase64(picture);
  if (const OcrFailure problem = PictureProblem(width, height, static_cast<std::int64_t>(base64.size()));
      problem != OcrFailure::kNone) {
    return fail(problem, size);
  }

  const Stopwatch tokenWatch;
  WinHttpOutputs tokenOut;
  HttpFetchWinHttp(OcrTokenUrl(apiBase, settings.apiKey, settings.secretKey), {.method = HttpMethod::kPost}, &tokenOut);
  outcome.tokenMs = tokenWatch.Ms();
  if (tokenOut.failure == WinHttpFailure::kNoResponse) return fail(OcrFailure::kNoAnswer, WinHttpDetail(tokenOut));
  if (tokenOut.failure != WinHttpFailure::kNone && tokenOut.failure != WinHttpFailure::kReadFailed) {
    return fail(OcrFailure::kNetworkFailed, WinHttpDetail(tokenOut));
  }
  // The raw bytes: the reply is UTF-8 JSON, whatever a page's charset step makes of it.
  const TokenReply token = ReadTokenReply(tokenOut.responseBytes);
  if (!token.json) return fail(OcrFailure::kBadReply, WinHttpDetail(tokenOut));
  if (token.token.empty()) {
    if (token.error.empty()) return fail(OcrFailure::kNoToken, WinHttpDetail(tokenOut));
    return fail(OcrFailure::kKeysRefused, GbkFromUtf8(token.error + " " + token.errorDescription));
  }

  const Stopwatch recognitionWatch;
  HttpObjectOutputs recognitionOut;
  const std::string reply = HttpFetchObject(OcrRecognitionUrl(apiBase, token.token),
                                            {.method = HttpMethod::kPost, .bodyBytes = OcrRecognitionBody(base64)}, &recognitionOut);
  outcome.recognitionMs = recognitionWatch.Ms();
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
  if (recognition.errorCode) {
    outcome.errorCode = recognition.errorCode;
    return fail(OcrFailure::kServiceError, GbkFromUtf8(recognition.errorMessage));
  }
  // A reading is a 200 with words_result: anything else, a proxy's page or
  // an empty object, is no reply of the service's.
  if (recognitionOut.statusCode != 200 || !recognition.hasWords) {
    return fail(OcrFailure::kBadReply, "HTTP " + std::to_string(recognitionOut.statusCode));
  }
  FramedQuestion framed = ReadFramedQuestion(recognition.lines);
  outcome.searchText = std::move(framed.searchText);
  outcome.options = std::move(framed.options);
  return outcome;
}

// Runs the host's function on the UI thread: at once when this is it (a Home
// run, whose event a second Home press then finds running), else posted.
void OnUi(std::function<void()> call) {
  if (ui::OnUiThread()) {
    call();
  } else {
    ui::PostToUi(std::move(call));
  }
}

}  // namespace

void RunOcrSearch(const OcrHost& host) {
  const CaptureSettings settings = ReadCaptureSettings(PathIn(host.runDirectory, kCaptureSettingsFile));
  if (settings.apiKey.empty() || settings.secretKey.empty()) {
    // Windows are made on the UI thread.
    OnUi([&host] { host.askForSettings(); });
    return;
  }
  // Numbered only now: a press that just asks for the keys is no run, and
  // leaves a run still waiting for the service to show its outcome.
  const std::uint64_t run = host.runs.fetch_add(1) + 1;
  OnUi([&host, run] { host.showRunning(run); });
  // The settings may name another https:// host for the service (a mirror).
  const std::string apiBase = OcrServiceAddress(settings).value_or(host.apiBase);
  const Stopwatch watch;
  std::string picture;
  OcrOutcome outcome = Recognise(apiBase, settings, picture);
  outcome.totalMs = watch.Ms();
  outcome.seconds = static_cast<std::int64_t>(outcome.totalMs / 1000);
  ui::PostToUi([&host, run, outcome = std::move(outcome)] { host.showOutcome(run, outcome); });
  // The file is the tool's record of the last picture; the player's answer
  // need not wait for the disk.
  WriteScreenshotFile(PathIn(host.runDirectory, kScreenshotFile), picture);
}

}  // namespace yz
