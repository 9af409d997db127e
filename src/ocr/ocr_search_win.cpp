#include "ocr/ocr_search_win.h"

#include <functional>
#include <utility>

#include "base/base64_win.h"
#include "base/bmp.h"
#include "base/codepage.h"
#include "base/files.h"
#include "base/stopwatch.h"
#include "capture/screen_capture_win.h"
#include "capture/screenshot_file.h"
#include "near/near_match.h"
#include "ocr/framed_question.h"
#include "ocr/local_ocr.h"
#include "ocr/local_ocr_engine_win.h"
#include "ocr/ocr_reply.h"
#include "ocr/option_mark.h"
#include "settings/capture_settings.h"
#include "ui/png_win.h"
#include "ui/ui_thread_win.h"
#include "web/cookies.h"
#include "web/http_session_win.h"

namespace yz {
namespace {

// The most of a reply the service's requests read: its replies are a few
// kilobytes, and anything longer is no reply of its.
constexpr std::size_t kReplyCap = 1 << 20;
// The token request's time-out, as any page the tool asks for.
constexpr int kTokenTimeoutSeconds = 30;

// What a failed exchange with the service comes to: no connection, no reply
// in time, or a reply that broke off or went on too long.
OcrFailure ExchangeFailure(const SessionReply& reply, OcrFailure timedOut) {
  if (reply.timedOut) return timedOut;
  switch (reply.failure) {
    case WinHttpFailure::kNone: return OcrFailure::kNone;
    case WinHttpFailure::kNoResponse: return OcrFailure::kNoAnswer;
    case WinHttpFailure::kReadFailed: return OcrFailure::kBadReply;
    default: return OcrFailure::kNetworkFailed;
  }
}

// A reply's status as the tool tip names it: "状态码502".
std::string ReplyStatusText(int statusCode) {
  return "状态码" + std::to_string(statusCode);
}

// The tool tip's detail of a failed exchange: the numbered text and the
// system's error code, or the status of a reply that broke off.
std::string ExchangeDetail(const SessionReply& reply) {
  std::string detail = SessionFailureText(reply);
  if (reply.statusCode) detail.append(" ").append(ReplyStatusText(reply.statusCode));
  return detail;
}

}  // namespace

std::string CapturePicture(const CaptureSettings& settings, OcrOutcome& outcome) {
  const std::int32_t width = EdgeNumber(settings.width), height = EdgeNumber(settings.height);
  // A rectangle too small or too large to hold a question costs no capture
  // and no reading, with either engine; one the service cannot take, none
  // when only the service will read it.
  const OcrFailure problem = RectangleProblem(width, height, RecognitionOf(settings) == Recognition::kCloud);
  if (problem != OcrFailure::kNone) {
    outcome.failure = problem;
    outcome.detail = PictureSizeText(width, height);
    return {};
  }
  std::string picture = CaptureScreenToBmp(EdgeNumber(settings.left), EdgeNumber(settings.top), width, height);
  if (picture.empty()) {
    outcome.failure = OcrFailure::kCaptureFailed;
    outcome.detail = PictureSizeText(width, height);
  }
  return picture;
}

namespace {

// A new token from the service, kept for the runs after; nothing, with the
// failure in outcome, when the service gives none.
std::optional<std::string> NewToken(OcrTokenStore& tokens, HttpSession& session, const std::string& apiBase,
                                    const CaptureSettings& settings, OcrOutcome& outcome) {
  const auto fail = [&](OcrFailure failure, std::string detail) -> std::optional<std::string> {
    outcome.failure = failure;
    outcome.detail = std::move(detail);
    return std::nullopt;
  };
  // The header lines the token request has always sent, those of the WinHTTP
  // functions' request: the service, or a proxy on the way, may go by them.
  // Its Accept-Encoding names character sets and no content coding, so a
  // server that keeps to HTTP sends the reply uncoded, as the tool reads it
  // (with no such line any coding would do).
  const std::string headers = WinHttpRequestHeaders("", "");
  const SessionReply out = session.Exchange(
      OcrTokenUrl(apiBase, settings.apiKey, settings.secretKey),
      {.method = HttpMethod::kPost, .headers = headers, .timeoutSeconds = kTokenTimeoutSeconds, .replyCap = kReplyCap});
  // A token request has no time-out of its own to name: one that ran out
  // is a service that did not answer.
  if (const OcrFailure failure = ExchangeFailure(out, OcrFailure::kNoAnswer); failure != OcrFailure::kNone) {
    return fail(failure, ExchangeDetail(out));
  }
  const std::string status = ReplyStatusText(out.statusCode);
  const TokenReply reply = ReadTokenReply(out.body);
  if (!reply.json) return fail(OcrFailure::kBadReply, status);
  if (reply.token.empty()) {
    if (reply.error.empty()) return fail(OcrFailure::kNoToken, status);
    return fail(OcrFailure::kKeysRefused, GbkFromUtf8(reply.error + " " + reply.errorDescription));
  }
  tokens.Keep(apiBase, settings.apiKey, settings.secretKey, reply.token, reply.expiresIn);
  return reply.token;
}

// The picture as the service is sent it: a PNG of the same pixels, which
// for a screenshot of text is a small part of the BMP's bytes and so of the
// upload; the BMP itself when the system makes no PNG.
std::string PictureToSend(const std::string& picture) {
  const std::optional<OcrPicture> rgb = PrepareOcrPicture(picture, false);
  std::string png = rgb ? PngFromBmp24(rgb->bmp) : std::string();
  return png.empty() ? picture : png;
}

// The token and the service's recognition of the picture. Fills everything
// but the reader and the time of the whole run.
OcrOutcome RecogniseInCloud(OcrTokenStore& tokens, HttpSession& session, const std::string& apiBase,
                             const CaptureSettings& settings, const std::string& picture) {
  OcrOutcome outcome;
  const auto fail = [&](OcrFailure failure, std::string detail = {}) {
    outcome.failure = failure;
    outcome.detail = std::move(detail);
    return outcome;
  };
  const std::int32_t width = EdgeNumber(settings.width), height = EdgeNumber(settings.height);
  const std::string size = PictureSizeText(width, height);
  // The picture sent is the one captured by this run: another capture may
  // since have written the file.
  const std::string base64 = BytesToBase64(PictureToSend(picture));
  if (const OcrFailure problem = PictureProblem(width, height, static_cast<std::int64_t>(base64.size()));
      problem != OcrFailure::kNone) {
    return fail(problem, size);
  }

  const std::string body = OcrRecognitionBody(base64);
  // The token kept from an earlier run saves a request; the service's own
  // word that it is invalid or expired (110, 111) gets one new token and one
  // more try, and nothing else is tried again.
  for (int attempt = 0;; ++attempt) {
    std::optional<std::string> token = tokens.Find(apiBase, settings.apiKey, settings.secretKey);
    if (!token) {
      const Stopwatch tokenWatch;
      const auto fetching = tokens.LockFetching();
      token = tokens.Find(apiBase, settings.apiKey, settings.secretKey);
      if (!token) token = NewToken(tokens, session, apiBase, settings, outcome);
      outcome.tokenMs += tokenWatch.Ms();
      if (!token) return outcome;
    }

    const Stopwatch recognitionWatch;
    const std::string url = OcrRecognitionUrl(apiBase, *token);
    // The header lines the recognition has always sent, those of the request
    // object, with its own address as the Referer.
    const std::string headers = RequestObjectHeaders("", url);
    const SessionReply reply = session.Exchange(url,
                                                {.method = HttpMethod::kPost,
                                                 .headers = headers,
                                                 .body = body,
                                                 .timeoutSeconds = RecognitionTimeoutSeconds(body.size()),
                                                 .replyCap = kReplyCap});
    outcome.recognitionMs += recognitionWatch.Ms();
    if (const OcrFailure failure = ExchangeFailure(reply, OcrFailure::kTimedOut); failure != OcrFailure::kNone) {
      return fail(failure, ExchangeDetail(reply));
    }
    const RecognitionReply recognition = ReadRecognitionReply(reply.body);
    if (recognition.errorCode == kTokenInvalid || recognition.errorCode == kTokenExpired) {
      tokens.Drop(*token);
      if (attempt == 0) continue;
    }
    if (recognition.errorCode) {
      outcome.errorCode = recognition.errorCode;
      return fail(OcrFailure::kServiceError, GbkFromUtf8(recognition.errorMessage));
    }
    // A reading is a 200 with words_result: anything else, a proxy's page or
    // an empty object, is no reply of the service's.
    if (reply.statusCode != 200 || !recognition.hasWords) {
      return fail(OcrFailure::kBadReply, ReplyStatusText(reply.statusCode));
    }
    TakeReading(outcome, recognition.lines);
    return outcome;
  }
}

// The local engine's reading of the picture, waiting for the engine when it
// is still being made; the lines go the way the service's do.
OcrOutcome RecogniseLocally(SharedLocalOcrEngine& shared, const std::string& picture) {
  OcrOutcome outcome{.reader = OcrReader::kLocal};
  const Stopwatch watch;
  LocalOcrEngine* engine = shared.Wait();
  if (!engine) {
    outcome.failure = OcrFailure::kLocalEngineFailed;
    outcome.detail = shared.Failure();
    return outcome;
  }
  TakeReading(outcome, engine->Recognise(picture));
  outcome.localMs = watch.Ms();
  return outcome;
}

// Whether the bank holds the text read, exactly or nearly, as the window's
// search would show it.
bool BankFinds(const QuestionBank& bank, const OcrOutcome& read) {
  if (read.searchText.empty()) return false;
  const std::optional<SearchResult> found =
      SearchWithNearMatches(*bank.Snapshot(), read.searchText, {.answersOption = AnswersOneOf(read.options)});
  return found && !found->entries.empty();
}

// Runs the host's function on the UI thread: at once when this is it, else
// posted.
void OnUi(std::function<void()> call) {
  if (ui::OnUiThread()) {
    call();
  } else {
    ui::PostToUi(std::move(call));
  }
}

}  // namespace

void FetchOcrToken(const OcrHost& host) {
  const CaptureSettings settings = CaptureSettingsInEffect(PathIn(host.runDirectory, kCaptureSettingsFile));
  // 本地 sends nothing anywhere, not even for a token.
  if (!HasCloudKeys(settings) || RecognitionOf(settings) == Recognition::kLocal) return;
  const std::string apiBase = OcrServiceAddress(settings).value_or(host.apiBase);
  {
    const auto fetching = host.tokens.LockFetching();
    if (!host.tokens.Find(apiBase, settings.apiKey, settings.secretKey)) {
      OcrOutcome ignored;
      NewToken(host.tokens, host.session, apiBase, settings, ignored);
    }
  }
  // The first PNG loads the system's encoder: done here, it costs the
  // first Home nothing.
  if (const std::optional<BmpGeometry> tiny = PlanBmp(1, 1, 24)) PngFromBmp24(NewBmpFile(*tiny));
}

OcrOutcome ReadCapture(const OcrHost& host, const CaptureSettings& settings, const std::string& picture,
                       bool cloudAllowed) {
  const Recognition recognition = RecognitionOf(settings);
  // The settings may name another https:// host for the service (a mirror).
  const std::string apiBase = OcrServiceAddress(settings).value_or(host.apiBase);
  if (recognition == Recognition::kCloud) return RecogniseInCloud(host.tokens, host.session, apiBase, settings, picture);
  OcrOutcome outcome = RecogniseLocally(host.localOcr, picture);
  // 自动 with keys: the service reads the same picture when the local
  // engine is missing or its text finds nothing in the bank.
  const bool engineFailed = outcome.failure == OcrFailure::kLocalEngineFailed;
  if (recognition == Recognition::kAuto && HasCloudKeys(settings) && cloudAllowed &&
      (engineFailed || (outcome.failure == OcrFailure::kNone && !BankFinds(host.bank, outcome)))) {
    const double localMs = outcome.localMs;
    const std::string localFailure = outcome.detail;
    outcome = RecogniseInCloud(host.tokens, host.session, apiBase, settings, picture);
    outcome.localMs = localMs;
    outcome.reader = engineFailed ? OcrReader::kCloudAfterLocalFailed : OcrReader::kCloudAfterLocalMissed;
    if (engineFailed) outcome.localFailure = localFailure;
  }
  return outcome;
}

void ShowReading(const OcrHost& host, OcrOutcome outcome) {
  const std::uint64_t run = host.runs.fetch_add(1) + 1;
  ui::PostToUi([&host, run, outcome = std::move(outcome)] { host.showOutcome(run, outcome); });
}

void RunOcrSearch(const OcrHost& host) {
  // The file's, or what a save that failed left in effect for this process.
  const CaptureSettings settings = CaptureSettingsInEffect(PathIn(host.runDirectory, kCaptureSettingsFile));
  const Recognition recognition = RecognitionOf(settings);
  // Only what no engine can do without: a rectangle, and for 云端 the keys.
  if (std::string missing = MissingForOcrRun(settings); !missing.empty()) {
    // Windows are made on the UI thread.
    OnUi([&host, missing = std::move(missing)] { host.askForSettings(missing); });
    return;
  }
  // Numbered only now: a press that just asks for the settings is no run,
  // and leaves a run still under way to show its outcome.
  const std::uint64_t run = host.runs.fetch_add(1) + 1;
  OnUi([&host, run] { host.showRunning(run); });
  const Stopwatch watch;
  OcrOutcome outcome;
  const std::string picture = CapturePicture(settings, outcome);
  if (!picture.empty()) {
    outcome = ReadCapture(host, settings, picture, /*cloudAllowed=*/true);
  } else if (recognition != Recognition::kCloud) {
    outcome.reader = OcrReader::kLocal;
  }
  outcome.totalMs = watch.Ms();
  ui::PostToUi([&host, run, outcome = std::move(outcome)] { host.showOutcome(run, outcome); });
  // The file is the tool's record of the last picture; the player's answer
  // need not wait for the disk.
  WriteScreenshotFile(PathIn(host.runDirectory, kScreenshotFile), picture);
}

}  // namespace yz
