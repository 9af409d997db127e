// Base64 in one line, as the OCR request and proxy credentials use it, and
// read back strictly, as a bank's signature and its public key are.
#include "base/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace yz {
namespace {

TEST(Base64Test, EncodesInOneLine) {
  EXPECT_EQ(EncodeBase64("abc"), "YWJj");
  EXPECT_EQ(EncodeBase64("ab"), "YWI=");
  EXPECT_EQ(EncodeBase64("a"), "YQ==");
  EXPECT_EQ(EncodeBase64(""), "");
  EXPECT_EQ(EncodeBase64(std::string("\xFB\xFF\x00", 3)), "+/8A");
  const std::string line = EncodeBase64(std::string(58, 'x'));
  EXPECT_EQ(line.size(), 80u);
  EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
}

TEST(Base64Test, DecodesWhatEncodingGives) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) {
    bytes += static_cast<char>(i * 37 % 256);
    EXPECT_EQ(DecodeBase64(EncodeBase64(bytes)), bytes) << i;
  }
}

TEST(Base64Test, DecodesOnlyTheOneSpellingOfEachByteString) {
  struct Case {
    const char* text;
    std::optional<std::string> bytes;
  } cases[] = {
      {"YWJj", "abc"},
      {"YWI=", "ab"},
      {"YQ==", "a"},
      {"", ""},
      {"+/8A", std::string("\xFB\xFF\x00", 3)},
      {"YW\r\nJj YQ\t==\n", "abca"},  // a PEM file's line breaks
      {"YWJ", std::nullopt},             // not a multiple of four
      {"YQ=", std::nullopt},
      {"YQ", std::nullopt},
      {"YR==", std::nullopt},            // bits left over: "YQ==" is the one spelling of "a"
      {"YWJ=", std::nullopt},            // likewise "YWI="
      {"Y===", std::nullopt},
      {"====", std::nullopt},
      {"YQ==YWJj", std::nullopt},        // padding only at the end
      {"Y=Jj", std::nullopt},
      {"YW-j", std::nullopt},            // the URL-safe alphabet is another one
      {"YW_j", std::nullopt},
      {"YWJj%", std::nullopt},
      {"YWJ\xD6", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeBase64(c.text), c.bytes) << "text: " << c.text;
}

}  // namespace
}  // namespace yz
