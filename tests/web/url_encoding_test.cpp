// URL text: form-URL escaping into a caller's buffer and into one sized
// for it, and URL decoding.
#include "web/url_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace yz {
namespace {

struct EscapeCase {
  std::string source;
  long capacity;
  int returned;
  std::string buffer;  // the buffer afterwards, up to and including the first zero
};

TEST(UrlEncodingTest, FormUrlEscapeIntoABuffer) {
  const EscapeCase cases[] = {
      {"a+b c", 100, 7, std::string("a%2Bb+c\0", 8)},
      {"ab", 2, 2, std::string("ab\0", 3)},
      {"abc", 2, 2, std::string("ab\0", 3)},  // plain bytes stop at capacity
      {"/", 4, 3, std::string("%2F\0", 4)},
      {"\xD6", 10, 3, std::string("%D6\0", 4)},
      {"+/=", 100, 9, std::string("%2B%2F%3D\0", 10)},
      // An escape that would reach capacity: 0, and the text still ends.
      {"/", 3, 0, std::string("\0", 1)},
      {"a/", 3, 0, std::string("a\0", 2)},
  };
  for (const EscapeCase& c : cases) {
    std::string buffer(static_cast<size_t>(c.capacity) + 1, '#');
    const int n = FormUrlEscape(c.source.data(), static_cast<long>(c.source.size()), buffer.data(), c.capacity);
    EXPECT_EQ(n, c.returned) << "source: " << c.source << " capacity: " << c.capacity;
    EXPECT_EQ(buffer.substr(0, c.buffer.size()), c.buffer) << "source: " << c.source << " capacity: " << c.capacity;
  }
}

TEST(UrlEncodingTest, FormUrlEscapeRejectsMissingArgumentsWithoutWriting) {
  char buffer[8] = "#######";
  EXPECT_EQ(FormUrlEscape(nullptr, 3, buffer, 7), 0);
  EXPECT_EQ(FormUrlEscape("abc", 3, nullptr, 7), 0);
  EXPECT_EQ(FormUrlEscape("abc", 0, buffer, 7), 0);
  EXPECT_EQ(FormUrlEscape("abc", -1, buffer, 7), 0);
  EXPECT_EQ(FormUrlEscape("abc", 3, buffer, 0), 0);
  EXPECT_STREQ(buffer, "#######");
}

TEST(UrlEncodingTest, FormUrlEscapeSizedFromTheSource) {
  EXPECT_EQ(FormUrlEscape("a+b c"), "a%2Bb+c");
  EXPECT_EQ(FormUrlEscape(""), "");
  // The worst case, every byte escaped, is never cut.
  EXPECT_EQ(FormUrlEscape(std::string(1000, '/')).size(), 3000u);
  EXPECT_EQ(FormUrlEscape(std::string("\x00\xFF", 2)), "%00%FF");
}

struct DecodeCase {
  std::string text;
  bool fromUtf8;
  std::string decoded;
};

TEST(UrlEncodingTest, UrlDecode) {
  const DecodeCase cases[] = {
      {"a%2Bb+c", false, "a+b+c"},
      {"%41%e4", false, "A\xE4"},
      {"%E4%B8%AD", true, "\xD6\xD0"},  // 中
      {"%00x", false, "x"},
      {"plain ascii text", true, "plain ascii text"},
      // A "%" without two hex digits after it stays as it is.
      {"50%", false, "50%"},
      {"%4", false, "%4"},
      {"%G1", false, "%G1"},
      {"{\"a\":\"%\"}", false, "{\"a\":\"%\"}"},
      {"%%41", false, "%A"},
      {"a%E4b", true, "a?b"},  // a broken UTF-8 sequence
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(UrlDecode(c.text, c.fromUtf8), c.decoded) << "text: " << c.text << " fromUtf8: " << c.fromUtf8;
  }
}

}  // namespace
}  // namespace yz
