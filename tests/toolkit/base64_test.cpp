// Base64 in one line, as the OCR request and proxy credentials use it.
#include "toolkit/base64.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace yz
