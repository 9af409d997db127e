/*
 * Builds the service's token and recognition addresses and form body, checks sizes against the
 * service's limits, sizes the recognition time-out, and turns read lines into an outcome's text.
 * RectangleProblem judges a rectangle before any capture, and PictureProblem judges the encoded
 * picture before it is sent. TakeReading fills only the text fields of an OcrOutcome and leaves
 * its failure and timings as they were.
 */
#include "ocr/ocr_search.h"

#include <algorithm>

#include "base/bmp.h"
#include "base/gbk.h"
#include "base/text.h"
#include "settings/capture_settings.h"
#include "web/url_encoding.h"

namespace yz {
namespace {

// What the general text recognition takes: sides of kMinCaptureSide to 4096
// pixels and a Base64 text of at most 4 MB.
constexpr std::int64_t kMaxSide = 4096;
// 4 << 20 is 4,194,304 bytes of Base64 text.
constexpr std::int64_t kMaxBase64Bytes = 4 << 20;

}  // namespace

std::string OcrTokenUrl(std::string_view apiBase, std::string_view apiKey, std::string_view secretKey) {
  return std::string(apiBase)
      .append("/oauth/2.0/token?grant_type=client_credentials&client_id=")
      .append(UrlEscapeComponent(apiKey))
      .append("&client_secret=")
      .append(UrlEscapeComponent(secretKey));
}

std::string OcrRecognitionUrl(std::string_view apiBase, std::string_view token) {
  return std::string(apiBase).append("/rest/2.0/ocr/v1/general_basic?access_token=").append(UrlEscapeComponent(token));
}

std::string OcrRecognitionBody(std::string_view base64Picture) {
  return "image=" + FormUrlEscape(base64Picture);
}

OcrFailure PictureProblem(std::int64_t width, std::int64_t height, std::int64_t base64Bytes) {
  // Too large is checked first, so a 5000×10 picture is kPictureTooLarge, not too small.
  if (std::max(width, height) > kMaxSide || base64Bytes > kMaxBase64Bytes) return OcrFailure::kPictureTooLarge;
  if (std::min(width, height) < kMinCaptureSide) return OcrFailure::kPictureTooSmall;
  return OcrFailure::kNone;
}

int RecognitionTimeoutSeconds(std::size_t bodyBytes) {
  constexpr std::size_t kSlowUplinkBytesPerSecond = 64 * 1024;
  // Rounds up to whole seconds: 100,000 bytes gives 1 plus 1, so 2, and a time-out of 17; 10 MB
  // gives 160, capped at 120 in all.
  const std::size_t sending = bodyBytes / kSlowUplinkBytesPerSecond + (bodyBytes % kSlowUplinkBytesPerSecond != 0);
  return static_cast<int>(std::min<std::size_t>(15 + sending, 120));
}

OcrFailure RectangleProblem(std::int64_t width, std::int64_t height, bool cloudOnly) {
  if (std::max(width, height) > kMaxSide) return OcrFailure::kPictureTooLarge;
  // The oversize check comes first, so a zero-wide rectangle with a 5000-pixel side is still too
  // large.
  if (width <= 0 || height <= 0) return OcrFailure::kNone;  // the capture says what is wrong
  if (std::min(width, height) < kMinCaptureSide) return OcrFailure::kPictureTooSmall;
  if (!cloudOnly) return OcrFailure::kNone;
  // A BMP larger than the tool would ever make is too large for the service too.
  const std::optional<BmpGeometry> bmp = PlanBmp(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 16);
  // Base64 takes 4 bytes for every 3, rounded up; a BMP that cannot be planned counts as too
  // large.
  return !bmp || static_cast<std::int64_t>((bmp->fileBytes + 2) / 3 * 4) > kMaxBase64Bytes ? OcrFailure::kPictureTooLarge
                                                                                         : OcrFailure::kNone;
}

std::string PictureSizeText(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + std::string(kMultiplicationSign) + std::to_string(height);
}

void TakeReading(OcrOutcome& outcome, const std::vector<std::string>& lines) {
  std::string read;
  for (const std::string& line : lines) read.append(line).append("\r\n");
  // Only readText is cut, on a character boundary; the search text and options come from the full
  // lines.
  outcome.readText = std::string(CutOnCharacter(read, kFramedTextLimit));
  FramedQuestion framed = ReadFramedQuestion(lines);
  outcome.searchText = std::move(framed.searchText);
  outcome.options = std::move(framed.options);
}

}  // namespace yz
