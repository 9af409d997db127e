// The readers of the OCR service's replies on arbitrary bytes: no crash, no
// exception, and a reply that is no JSON object yields nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_check.h"
#include "ocr/ocr_reply.h"

using yz::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const yz::TokenReply token = yz::ReadTokenReply(body);
  Check(token.json || token.token.empty());
  const yz::RecognitionReply recognition = yz::ReadRecognitionReply(body);
  Check(recognition.json || (recognition.lines.empty() && !recognition.errorCode));
  yz::SearchTextOf(recognition);
  return 0;
}
