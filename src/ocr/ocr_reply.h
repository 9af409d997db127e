// The OCR service's two replies, read as the JSON they are: the service
// promises neither the order of the members nor their spacing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yz {

struct TokenReply {
  bool json = false;       // whether the reply was a JSON object at all
  std::string token;       // the string member access_token, empty when missing
  std::int64_t expiresIn = 0;  // expires_in: the token's life in seconds; 0 when missing
  std::string error;       // the members error and error_description of a refusal
  std::string errorDescription;
};

// The reply of the token request (UTF-8 JSON).
TokenReply ReadTokenReply(std::string_view body);

struct RecognitionReply {
  bool json = false;
  // The words of words_result in order, JSON escapes undone, in GBK; a
  // character GBK lacks becomes "?".
  std::vector<std::string> lines;
  // Whether words_result was an array: without it no reply is a reading.
  bool hasWords = false;
  // The service's refusal: error_code, a number or a number in a string,
  // and error_msg.
  std::optional<std::int64_t> errorCode;
  std::string errorMessage;
};

// The reply of the recognition request (UTF-8 JSON). A reading is one with
// words_result and no error_code.
RecognitionReply ReadRecognitionReply(std::string_view body);

}  // namespace yz
