// The system's Base64 (CryptBinaryToStringA) against the portable one.
#include "base/base64_win.h"

#include <gtest/gtest.h>

#include <string>

#include "base/base64.h"

namespace yz {
namespace {

TEST(Base64WinTest, BytesToBase64) {
  EXPECT_EQ(BytesToBase64("abc"), "YWJj");
  EXPECT_EQ(BytesToBase64("ab"), "YWI=");
  EXPECT_EQ(BytesToBase64(""), "");
  const std::string line = BytesToBase64(std::string(58, 'x'));
  EXPECT_EQ(line.size(), 80u);
  EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
}

TEST(Base64WinTest, AgreesWithThePortableBase64) {
  std::string bytes;
  for (int n = 0; n < 300; ++n) {
    EXPECT_EQ(BytesToBase64(bytes), EncodeBase64(bytes)) << "length " << n;
    bytes += static_cast<char>(n * 7919 % 256);
  }
  // A screenshot's size, far past the 76 characters where Base64 lines
  // usually break.
  const std::string big(600 * 1024, '\xA5');
  EXPECT_EQ(BytesToBase64(big), EncodeBase64(big));
}

}  // namespace
}  // namespace yz
