// The OCR round trip's addresses, the limits the service sets on a picture,
// and what a run ends with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ocr/framed_question.h"

namespace yz {

// The service's public API host; both requests go there.
inline constexpr std::string_view kOcrApiBase = "https://aip.baidubce.com";

// The token request (client-credentials grant), keys escaped.
std::string OcrTokenUrl(std::string_view apiBase, std::string_view apiKey, std::string_view secretKey);
// The general text recognition, token escaped.
std::string OcrRecognitionUrl(std::string_view apiBase, std::string_view token);
// The recognition request's form body: "image=" and the escaped Base64 picture.
std::string OcrRecognitionBody(std::string_view base64Picture);

enum class OcrFailure {
  kNone,
  kCaptureFailed,     // the rectangle could not be captured (empty, off limits)
  kPictureTooLarge,   // longest side over 4096 pixels, or Base64 over 4 MB
  kPictureTooSmall,   // shortest side under 15 pixels
  kNetworkFailed,     // no connection to the service
  kNoAnswer,          // connected, but no reply came
  kTimedOut,          // the recognition did not answer in time
  kKeysRefused,       // the token request was refused (a refusal naming an error)
  kNoToken,           // a token reply without a token and without a reason
  kBadReply,          // a reply that is no JSON object, or broke off
  kServiceError,      // the recognition answered with error_code and error_msg
  kLocalEngineFailed, // the local engine could not be made (detail says why)
};

// Which engine read the picture, for 用时's tool tip.
enum class OcrReader {
  kCloud,                     // the service alone (云端)
  kLocal,                     // the local engine alone (本地, or 自动 that found the question)
  kCloudAfterLocalMissed,     // 自动: the local text found nothing in the bank
  kCloudAfterLocalFailed,     // 自动: the local engine could not be made
};

// Why the service would refuse a picture of that size and Base64 length:
// kNone when it takes it.
OcrFailure PictureProblem(std::int64_t width, std::int64_t height, std::int64_t base64Bytes);
// Why a width x height rectangle is not captured at all, whichever engine
// would read it: kPictureTooLarge for a side over 4096 pixels,
// kPictureTooSmall for one under kMinCaptureSide (15), where no question
// fits and the service reads nothing; for the service alone (cloudOnly),
// also kPictureTooLarge for a Base64 text over 4 MB even at the screen's
// fewest bits a pixel (16). kNone for a rectangle to capture, and for an
// empty one, whose capture says what is wrong with it.
OcrFailure RectangleProblem(std::int64_t width, std::int64_t height, bool cloudOnly);
// A picture's size as the tool tips give it: "600×120" (GBK).
std::string PictureSizeText(std::int64_t width, std::int64_t height);

// Seconds the recognition request may take for a body of that many bytes:
// 15 for the service's work, and as long again as the body takes on a slow
// uplink (64 KB a second), at most 120 in all, so a large picture is not
// 识别超时 while it is still being sent.
int RecognitionTimeoutSeconds(std::size_t bodyBytes);

struct OcrOutcome {
  OcrFailure failure = OcrFailure::kNone;
  std::string searchText{};  // GBK: the question's first two lines (framed_question.h)
  std::vector<QuestionOption> options{};  // the options framed with it, if any
  std::string readText{};    // GBK: all the lines read, each ended by CR LF, as a frame holds them
  std::optional<std::int64_t> errorCode{};
  std::string detail{};      // what the service or the network said, GBK
  OcrReader reader = OcrReader::kCloud;
  std::string localFailure{};  // why the local engine could not be made, for kCloudAfterLocalFailed
  // Milliseconds of the two requests, of the local engine's reading (with
  // any wait for it to be made), for the benchmark, and of the whole run,
  // which 用时 shows.
  double tokenMs = 0, recognitionMs = 0, localMs = 0, totalMs = 0;
};

// Puts what the lines read into the outcome: the question searched, the
// options framed with it, and the whole reading.
void TakeReading(OcrOutcome& outcome, const std::vector<std::string>& lines);

}  // namespace yz
