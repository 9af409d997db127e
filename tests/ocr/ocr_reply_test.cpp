// The OCR service's replies read as JSON, whatever the member order and
// spacing: the token, the recognised lines and the service's refusals.
#include "ocr/ocr_reply.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include <string>

#include "ocr/framed_question.h"

namespace yz {
namespace {

// Each case checks three results of one body: whether it read as a JSON object, the access_token
// string and the error member. A JSON body whose access_token is missing or not a string gives an
// empty token with json still true. The bodies here that are no JSON object (HTML, one cut short,
// an array, an empty one) read with json false.
TEST(TokenReplyTest, Table) {
  struct Case {
    const char* name;
    std::string body;
    bool json;
    std::string token, error;
  } cases[] = {
      {"spaced, session_key after the token",
       R"({"access_token": "24.abc", "session_key": "s", "expires_in": 2592000})", true, "24.abc", ""},
      {"compact", R"({"access_token":"24.abc","session_key":"s"})", true, "24.abc", ""},
      {"members in the order the service sends them today",
       R"({"refresh_token":"25.r","expires_in":2592000,"session_key":"9m","access_token":"24.tok-en.1","scope":"public brain_all_scope","session_secret":"x"})",
       true, "24.tok-en.1", ""},
      {"no access_token", R"({"refresh_token":"25.r","expires_in":2592000})", true, "", ""},
      {"escaped characters", R"({"access_token":"a\/b\u0041\"q"})", true, "a/bA\"q", ""},
      {"access_token not a string", R"({"access_token":42})", true, "", ""},
      {"a refusal", R"({"error":"invalid_client","error_description":"unknown client id"})", true, "", "invalid_client"},
      {"garbage", "<html>502 Bad Gateway</html>", false, "", ""},
      {"truncated", R"({"access_token":"24.ab)", false, "", ""},
      {"an array", R"(["access_token"])", false, "", ""},
      {"empty", "", false, "", ""},
  };
  for (const Case& c : cases) {
    const TokenReply reply = ReadTokenReply(c.body);
    EXPECT_EQ(reply.json, c.json) << c.name;
    EXPECT_EQ(reply.token, c.token) << c.name;
    EXPECT_EQ(reply.error, c.error) << c.name;
  }
  // errorDescription is checked once, outside the table, because only the refusal carries
  // error_description.
  EXPECT_EQ(ReadTokenReply(R"({"error":"invalid_client","error_description":"unknown client id"})").errorDescription,
            "unknown client id");
  // The token's life, when it names one a token can have.
  const std::pair<const char*, std::int64_t> lives[] = {
      {R"({"access_token":"t","expires_in":2592000})", 2592000},
      {R"({"access_token":"t"})", 0},
      {R"({"access_token":"t","expires_in":-5})", 0},
      {R"({"access_token":"t","expires_in":"2592000"})", 0},
      {R"({"access_token":"t","expires_in":1.5})", 0},
      {R"({"access_token":"t","expires_in":18446744073709551615})", std::numeric_limits<std::int64_t>::max()},
  };
  // expiresIn keeps a positive whole number as sent. It reads 0 when the member is missing,
  // negative, a string or a fraction. A number past int64's range gives int64's maximum instead of
  // wrapping or failing.
  for (const auto& [body, life] : lives) EXPECT_EQ(ReadTokenReply(body).expiresIn, life) << body;
}

// The lines are compared through ReadFramedQuestion's searchText, so what is checked is the text
// the search would get. It is GBK, with JSON escapes undone, raw UTF-8 converted and a character
// GBK lacks turned into "?". An entry whose words is missing or not a string adds nothing.
TEST(RecognitionReplyTest, SearchText) {
  struct Case {
    const char* name;
    std::string body;
    std::string text;  // GBK
  } cases[] = {
      {"three lines give the first two",
       R"({"log_id": 1, "words_result_num": 3, "words_result": [{"words": "A"}, {"words": "B"}, {"words": "C"}]})",
       "AB"},
      {"one line", R"({"words_result":[{"words":"A"}],"words_result_num":1,"log_id":2})", "A"},
      {"no line", R"({"words_result":[],"words_result_num":0,"log_id":3})", ""},
      {"compact", R"({"words_result":[{"words":"x"},{"words":"y"}]})", "xy"},
      {"another member after words",
       R"({"words_result":[{"words":"A","location":{"top":1}},{"words":"B","probability":{"average":0.9}}]})", "AB"},
      {"escapes undone", R"({"words_result":[{"words":"say \"\u4e2d\" \\ ok"}]})", "say \"中\" \\ ok"},
      {"raw UTF-8 Chinese", "{\"words_result\":[{\"words\":\"\xE9\x95\xBF\xE6\xB1\x9F\"},{\"words\":\"\xE5\x8F\x91\xE6\xBA\x90\"}]}",
       "长江发源"},
      {"a percent sign stays", R"({"words_result":[{"words":"50%"},{"words":"%E4%B8%AD"}]})", "50%%E4%B8%AD"},
      {"an empty line", R"({"words_result":[{"words":""},{"words":"B"}]})", "B"},
      {"a character GBK lacks", R"({"words_result":[{"words":"a\ud83d\ude00b"}]})", "a?b"},
      {"an entry without words is skipped", R"({"words_result":[{"w":"A"},{"words":7},{"words":"B"}]})", "B"},
  };
  // Every body in this table is well-formed, so json must be true and no error code set, whatever
  // members come before, around or after "words".
  for (const Case& c : cases) {
    const RecognitionReply reply = ReadRecognitionReply(c.body);
    EXPECT_TRUE(reply.json) << c.name;
    EXPECT_FALSE(reply.errorCode) << c.name;
    EXPECT_EQ(ReadFramedQuestion(reply.lines).searchText, c.text) << c.name;
  }
}

TEST(RecognitionReplyTest, RefusalsAndBrokenReplies) {
  // A refusal still parses as JSON: its code and message are kept, and it has no lines and no
  // words_result.
  const RecognitionReply refused =
      ReadRecognitionReply(R"({"error_code":17,"error_msg":"Open api daily request limit reached","log_id":5})");
  EXPECT_TRUE(refused.json);
  EXPECT_EQ(refused.errorCode, 17);
  EXPECT_EQ(refused.errorMessage, "Open api daily request limit reached");
  EXPECT_TRUE(refused.lines.empty());
  EXPECT_FALSE(refused.hasWords);

  // A code written as a string is still the service's code; one that is no
  // number still says it refused.
  struct Code {
    const char* body;
    std::optional<std::int64_t> code;
    bool hasWords;
  } codes[] = {
      {R"({"error_code":"18","error_msg":"qps"})", 18, false},
      {R"({"error_code":"x1"})", -1, false},
      {R"({"error_code":null,"words_result":[]})", -1, true},
      {R"({"words_result":{}})", std::nullopt, false},
      {R"({"log_id":1})", std::nullopt, false},
      {R"({"words_result":[]})", std::nullopt, true},
  };
  for (const Code& c : codes) {
    const RecognitionReply reply = ReadRecognitionReply(c.body);
    EXPECT_EQ(reply.errorCode, c.code) << c.body;
    EXPECT_EQ(reply.hasWords, c.hasWords) << c.body;
  }

  // A body cut short, an empty one, the literal null and plain text all read as not JSON and give
  // no lines, so nothing half-read reaches the search.
  for (const char* body : {R"({"words_result":[{"words":"A"},{"wor)", "", "null", "garbage"}) {
    const RecognitionReply broken = ReadRecognitionReply(body);
    EXPECT_FALSE(broken.json) << body;
    EXPECT_TRUE(broken.lines.empty()) << body;
  }
}

}  // namespace
}  // namespace yz
