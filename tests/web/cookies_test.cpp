// Header lines, the default request headers, Set-Cookie lines and the cookie
// merge.
#include "web/cookies.h"

#include <gtest/gtest.h>

#include <string>

namespace yz {
namespace {

// HeaderName and HeaderValue split the line at its first colon and trim both sides. A line with no
// colon gives an empty name and an empty value, not the whole line as either.
TEST(CookiesTest, HeaderNameAndValue) {
  EXPECT_EQ(HeaderName("  Name :  value  "), "Name");
  EXPECT_EQ(HeaderValue("  Name :  value  "), "value");
  EXPECT_EQ(HeaderValue("Location: http://h:81/x"), "http://h:81/x");
  EXPECT_EQ(HeaderName("no colon"), "");
  EXPECT_EQ(HeaderValue("no colon"), "");
  EXPECT_EQ(HeaderValue("X:\xA1\xA1v\t\xA1\xA1"), "v\t");  // ideographic spaces, a tab stays
  EXPECT_EQ(HeaderValue("X:\xB0\xA1\xA1\xA1"), "\xB0\xA1");    // 啊 then an ideographic space
  EXPECT_EQ(HeaderValue("X:x\xB0\xA1\xA1"), "x\xB0\xA1\xA1");   // a trail byte and a lead are no space
}

// MergeCookies both returns the merged string and writes it back into sent, so one row holds the
// input pair and the one expected result for both.
struct MergeCase {
  std::string sent;
  std::string received;
  std::string merged;
};

// Received items come first and sent items follow unless the response named them. A received value
// of deleted drops the name from both sides. For example, sent "a=1; b=2" and received "b=3;
// c=deleted": b=3 leads, c goes, b=2 yields to b=3, and a=1 follows, giving "b=3; a=1".
TEST(CookiesTest, MergeCookies) {
  const MergeCase cases[] = {
      {"a=1; b=2", "b=3; c=deleted", "b=3; a=1"},
      {"a=1", "b=2", "b=2; a=1"},
      {"", "", ""},
      {"a=1; a=2", "", "a=1"},                   // the first sent item of a name
      {" a = 1 ;b=2", "", "a=1; b=2"},           // spaces go
      {"a\xA1\xA1=1", "", "a=1"},                // ideographic spaces too
      {"A=1", "a=2", "a=2; A=1"},                // names compare exactly
      {"x=1", "y=2; y=2", "y=2; x=1"},           // an exact repeat once
      {"flag", "flag=1", "flag=1"},              // a bare name is a name
      {"c=1", "c=deleted", ""},                  // deleted by the response
      // Empty items are dropped, not passed on as "; ;".
      {"a=1;;b=2;", ";c=3", "c=3; a=1; b=2"},
      {";", ";;", ""},
  };
  for (const MergeCase& c : cases) {
    // A copy, because MergeCookies rewrites its first argument in place; the second check confirms
    // that rewrite equals the returned string.
    std::string sent = c.sent;
    EXPECT_EQ(MergeCookies(sent, c.received), c.merged) << "sent: " << c.sent << " received: " << c.received;
    EXPECT_EQ(sent, c.merged) << "sent: " << c.sent << " received: " << c.received;
  }
}

// A pair is read only when the header name is exactly Set-Cookie, in any letter case. The value is
// cut at its first semicolon and trimmed. An empty pair is still a Set-Cookie line and so is not
// nullopt, while other names and lines without a colon are.
TEST(CookiesTest, SetCookiePairComesOnlyFromSetCookieLines) {
  struct Case {
    std::string line;
    std::optional<std::string> pair;
  };
  const Case cases[] = {
      {"Set-Cookie: a=1; path=/", "a=1"},
      {"set-cookie: b=2", "b=2"},
      {"SET-COOKIE:c=3;HttpOnly", "c=3"},
      {"Set-Cookie:  d=4  ", "d=4"},
      {"Set-Cookie:", ""},
      {"Vary: Set-Cookie", std::nullopt},
      {"X-Set-Cookie: z=1", std::nullopt},
      {"Set-Cookie2: e=5", std::nullopt},
      {"Set-Cookie e=5", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SetCookiePair(c.line), c.pair) << "line: " << c.line;
}

// Cookies from every Set-Cookie line are joined with "; " in their order, and an empty pair adds
// nothing. The later Location wins. The callback ran eight times here: the status line, six header
// lines and the closing blank line.
TEST(CookiesTest, ReadResponseHeaders) {
  const std::string headers =
      "HTTP/1.1 302 Found\r\nset-cookie: a=1; path=/\r\nVary: Set-Cookie\r\nSet-Cookie: b=2\r\n"
      "Set-Cookie: ;x\r\nLocation: /one\r\nlocation: /two\r\n\r\n";
  int lines = 0;
  const ResponseHeaderFacts facts = ReadResponseHeaders(headers, [&] { ++lines; });
  EXPECT_EQ(facts.cookies, "a=1; b=2");
  EXPECT_EQ(facts.location, "/two");
  EXPECT_EQ(lines, 8);
  // A header block with no closing blank line still reads, and a Set-Cookie that is only a value
  // does not count as a cookie line.
  EXPECT_EQ(ReadResponseHeaders("HTTP/1.1 200 OK\r\nVary: Set-Cookie\r\n").cookies, "");
}

// Every occurrence is respelled, not just header names: the Vary line's value changes too.
TEST(CookiesTest, SetCookieSpelledOneWay) {
  EXPECT_EQ(WithSetCookieSpelled("set-cookie: a\r\nSET-COOKIE: b\r\nVary: sEt-CoOkIe\r\n"),
            "Set-Cookie: a\r\nSet-Cookie: b\r\nVary: Set-Cookie\r\n");
}

// The cookie line is added only when cookies are given. Caller lines come first, and their
// trailing blank lines shrink to a single line end before the defaults.
TEST(CookiesTest, WinHttpDefaultHeaders) {
  const std::string defaults =
      "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"
      "Accept: text/html, application/xhtml+xml, */*\r\nAccept-Encoding: gbk, GB2312\r\n"
      "Accept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded\r\nCache-Control: no-cache";
  EXPECT_EQ(WinHttpRequestHeaders("", ""), defaults);
  EXPECT_EQ(WinHttpRequestHeaders("", "a=1; b=2"), defaults + "\r\nCookie: a=1; b=2");
  EXPECT_EQ(WinHttpRequestHeaders("X-A: 1\r\n\r\n", ""), "X-A: 1\r\n" + defaults);
  // A caller's line of the same name, in any letter case, wins.
  const std::string own = WinHttpRequestHeaders("user-agent: X\r\ncontent-type: text/plain\r\ncookie: z=9", "a=1");
  EXPECT_EQ(own.find("User-Agent:"), std::string::npos) << own;
  EXPECT_EQ(own.find("Content-Type:"), std::string::npos) << own;
  EXPECT_EQ(own.find("Cookie:"), std::string::npos) << own;
  EXPECT_NE(own.find("Accept: text/html"), std::string::npos) << own;
}

TEST(CookiesTest, RequestObjectAndWinInetDefaultHeaders) {
  EXPECT_EQ(RequestObjectHeaders("", "http://h/p"),
            "Accept: */*\r\nReferer: http://h/p\r\nAccept-Language: zh-cn\r\n"
            "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n"
            "Content-Type: application/x-www-form-urlencoded");
  // The first 31 characters are the caller's Accept line (19) and then the Referer line (12), so
  // caller lines precede the built ones.
  EXPECT_EQ(RequestObjectHeaders("Accept: text/html", "u").substr(0, 31), "Accept: text/html\r\nReferer: u\r\n");
  const std::string own = RequestObjectHeaders("user-agent: X\r\nreferer: r", "u");
  EXPECT_EQ(own.find("User-Agent:"), std::string::npos) << own;
  EXPECT_EQ(own.find("Referer:"), std::string::npos) << own;
  // The same block as the request object's, without a User-Agent line.
  EXPECT_EQ(WinInetRequestHeaders("http://h/p"),
            "Accept: */*\r\nReferer: http://h/p\r\nAccept-Language: zh-cn\r\n"
            "Content-Type: application/x-www-form-urlencoded");
}

// A true first argument never promises a body, and neither do 1xx, 204 or 304 statuses; other
// statuses, even errors such as 404, do.
TEST(CookiesTest, LengthPromisesBody) {
  EXPECT_TRUE(LengthPromisesBody(false, 200));
  EXPECT_TRUE(LengthPromisesBody(false, 404));
  EXPECT_FALSE(LengthPromisesBody(true, 200));
  EXPECT_FALSE(LengthPromisesBody(false, 204));
  EXPECT_FALSE(LengthPromisesBody(false, 304));
  EXPECT_FALSE(LengthPromisesBody(false, 100));
}

}  // namespace
}  // namespace yz
