/*
 * Reads the OCR service's JSON replies, one for an access token and one for a recognition. Both
 * parse without exceptions and set json only when the body is an object. Each field is filled only
 * from a member of the expected type, so anything else leaves the field at its default. Recognised
 * lines are converted from UTF-8 to GBK.
 */
#include "ocr/ocr_reply.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/codepage.h"

namespace yz {
namespace {

using nlohmann::json;

// A JSON object, or nothing for any other text (garbage, truncated, invalid UTF-8).
std::optional<json> ParseObject(std::string_view body) {
  // With exceptions off, bad input yields a discarded value, which is no object, so it ends as
  // nothing.
  json value = json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) return std::nullopt;
  return value;
}

std::string StringMember(const json& object, const char* name) {
  const auto it = object.find(name);
  // A missing member, or one that is not a string, gives an empty string.
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The service's error code: a whole number, or one written as a string. Any
// other value still says the service refused; it reads as -1.
std::int64_t ErrorCode(const json& code) {
  if (code.is_number_integer()) return code.get<std::int64_t>();
  if (code.is_string()) {
    const std::string& text = code.get_ref<const std::string&>();
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    // Digits only: from_chars would take a sign.
    if (!text.empty() && text[0] >= '0' && text[0] <= '9') {
      const auto [stop, error] = std::from_chars(text.data(), end, value);
      if (error == std::errc() && stop == end) return value;
    }
  }
  return -1;
}

}  // namespace

TokenReply ReadTokenReply(std::string_view body) {
  TokenReply reply;
  const std::optional<json> object = ParseObject(body);
  if (!object) return reply;
  reply.json = true;
  reply.token = StringMember(*object, "access_token");
  // Only an unsigned number counts: a negative or fractional lifetime leaves the default. A larger
  // one is clamped to the int64 maximum.
  if (const auto life = object->find("expires_in"); life != object->end() && life->is_number_unsigned()) {
    reply.expiresIn = static_cast<std::int64_t>(
        std::min<std::uint64_t>(life->get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()));
  }
  reply.error = StringMember(*object, "error");
  reply.errorDescription = StringMember(*object, "error_description");
  return reply;
}

RecognitionReply ReadRecognitionReply(std::string_view body) {
  RecognitionReply reply;
  const std::optional<json> object = ParseObject(body);
  if (!object) return reply;
  reply.json = true;
  // The mere presence of error_code sets the code, whatever its value holds.
  if (const auto code = object->find("error_code"); code != object->end()) {
    reply.errorCode = ErrorCode(*code);
    reply.errorMessage = StringMember(*object, "error_msg");
  }
  if (const auto words = object->find("words_result"); words != object->end() && words->is_array()) {
    // Any array sets hasWords, even an empty one or one whose entries are all skipped.
    reply.hasWords = true;
    for (const json& line : *words) {
      // Entries that are not objects, or that lack a string "words", are skipped, so lines may
      // number fewer than the array's entries.
      if (!line.is_object()) continue;
      const auto text = line.find("words");
      if (text == line.end() || !text->is_string()) continue;
      reply.lines.push_back(FromUtf16Lossy(ToUtf16(text->get<std::string>(), CodePage::kUtf8), CodePage::kGbk));
    }
  }
  return reply;
}

}  // namespace yz
