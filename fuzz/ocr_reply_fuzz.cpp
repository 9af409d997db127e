// The readers of the OCR service's replies on arbitrary bytes: no crash, no
// exception, and a reply that is no JSON object yields nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ocr/ocr_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const yz::TokenReply token = yz::ReadTokenReply(body);
  if (!token.json && !token.token.empty()) std::abort();
  const yz::RecognitionReply recognition = yz::ReadRecognitionReply(body);
  if (!recognition.json && (!recognition.lines.empty() || recognition.errorCode)) std::abort();
  yz::SearchTextOf(recognition);
  return 0;
}
