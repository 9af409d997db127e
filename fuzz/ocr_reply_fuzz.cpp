// The readers of the OCR service's replies on arbitrary bytes: no crash, no
// exception, and a reply that is no JSON object yields nothing. The lines are
// read for a question and its options, and the options marked against the
// body taken as a bank entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "ocr/framed_question.h"
#include "ocr/ocr_reply.h"
#include "ocr/option_mark.h"

using yz::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const yz::TokenReply token = yz::ReadTokenReply(body);
  Check(token.json || token.token.empty());
  const yz::RecognitionReply recognition = yz::ReadRecognitionReply(body);
  Check(recognition.json || (recognition.lines.empty() && !recognition.errorCode));
  for (const std::vector<std::string>& lines : {recognition.lines, std::vector<std::string>{std::string(body)}}) {
    const yz::FramedQuestion framed = yz::ReadFramedQuestion(lines);
    Check(framed.options.size() != 1);
    for (const yz::QuestionOption& option : framed.options) Check(option.letter >= 'A' && option.letter <= 'D');
    const std::optional<std::size_t> answered = yz::AnsweredOption(body, framed.options);
    Check(!answered || *answered < framed.options.size());
  }
  return 0;
}
