// The GET through WinINet, against the local test server.
#include "web/http_wininet_win.h"

#include <windows.h>

#include <gtest/gtest.h>


#include "support/server_test_win.h"

namespace yz {
namespace {

using test::TestServer;

class WinInetTest : public test::ServerTest {};

TEST_F(WinInetTest, GetWithItsHeaders) {
  WinInetOutputs out;
  const std::string url = Url("/echo?a=1&B=2");
  // /echo answers with the request head it got, so the body starts with the request line.
  const std::string body = HttpFetchWinInet(url, {}, &out);
  EXPECT_TRUE(body.starts_with("GET /echo?a=1&B=2 HTTP/1.1\r\n")) << body;
  EXPECT_EQ(out.statusCode, 200);
  // complete marks a body read to its end without a failure.
  EXPECT_TRUE(out.complete);
  const test::RecordedRequest request = LastRequest();
  EXPECT_EQ(request.Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  EXPECT_EQ(request.HeaderCount("User-Agent"), 1);
  EXPECT_EQ(request.Header("Accept"), "*/*");
  // The Referer sent is the requested URL itself.
  EXPECT_EQ(request.Header("Referer"), url);
  EXPECT_EQ(request.Header("Accept-Language"), "zh-cn");
  EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(WinInetTest, AnUpperCaseHostWithoutPath) {
  WinInetOutputs out;
  // Scheme and host in capitals, with no path: the request goes to '/', the Host header arrives in
  // lower case, and with no route for '/' the server answers 404 with "no route /".
  EXPECT_EQ(HttpFetchWinInet("HTTP://LOCALHOST:" + std::to_string(server().Port()), {}, &out), "no route /");
  EXPECT_EQ(out.statusCode, 404);
  EXPECT_EQ(LastRequest().target, "/");
  EXPECT_EQ(LastRequest().Header("Host"), "localhost:" + std::to_string(server().Port()));
}

TEST_F(WinInetTest, BodiesAsTheyCome) {
  WinInetOutputs out;
  const std::string big = HttpFetchWinInet(Url("/big"), {}, &out);
  ASSERT_EQ(big.size(), 5u * 1024 * 1024);
  EXPECT_TRUE(out.complete);
  // The last byte of the 5 MiB body must follow the same i % 251 pattern as the rest of /big.
  EXPECT_EQ(static_cast<unsigned char>(big[5u * 1024 * 1024 - 1]), (5u * 1024 * 1024 - 1) % 251);
  EXPECT_EQ(HttpFetchWinInet(Url("/missing"), {}, &out), "no such page");
  EXPECT_EQ(out.statusCode, 404);
  EXPECT_EQ(HttpFetchWinInet(Url("/chunked")), "chunk-1 chunk-2 chunk-3");
  EXPECT_TRUE(HttpFetchWinInet(Url("/redirect")).starts_with("GET /echo?from=redirect HTTP/1.1"));
  const std::string raw = test::ExchangeRaw(server().Port(), "GET /gzip HTTP/1.1\r\n\r\n");
  // The fetch must return the raw on-wire /gzip body unchanged, not decompressed.
  EXPECT_EQ(HttpFetchWinInet(Url("/gzip")), raw.substr(raw.find("\r\n\r\n") + 4));
}

TEST_F(WinInetTest, NeverFromTheCache) {
  // max-age=3600 would let a cache give back "one" again. Getting "two" shows the second fetch
  // reached the server.
  ASSERT_TRUE(server().SetRoute({.path = "/changing", .headers = {"Cache-Control: max-age=3600"}, .body = "one"}));
  EXPECT_EQ(HttpFetchWinInet(Url("/changing")), "one");
  ASSERT_TRUE(server().SetRoute({.path = "/changing", .headers = {"Cache-Control: max-age=3600"}, .body = "two"}));
  EXPECT_EQ(HttpFetchWinInet(Url("/changing")), "two");
}

TEST_F(WinInetTest, Failures) {
  struct Case {
    std::string url;
    std::string body;
  };
  // A refused port, a dropped connection, a short body and the untrusted HTTPS address all leave
  // complete false. Only /short returns bytes, the 40 it got.
  const Case cases[] = {
      {"http://127.0.0.1:" + std::to_string(TestServer::ClosedPort()) + "/", ""},
      {Url("/close"), ""},
      {Url("/short"), std::string(40, 's')},
      {server().UntrustedHttpsUrl() + "/echo", ""},
  };
  for (const Case& c : cases) {
    WinInetOutputs out;
    EXPECT_EQ(HttpFetchWinInet(c.url, {}, &out), c.body) << c.url;
    EXPECT_FALSE(out.complete) << c.url;
  }
}

TEST_F(WinInetTest, TimeOutHoldsAgainstASilentServer) {
  WinInetOutputs out;
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(HttpFetchWinInet(Url("/silent"), {.timeoutSeconds = 1}, &out), "");
  EXPECT_FALSE(out.complete);
  EXPECT_LT(GetTickCount64() - start, 10000u);

  // A body that trickles in slower than the time-out between its pieces.
  ASSERT_TRUE(server().SetRoute({.path = "/trickle", .body = "abcdef", .throttleBytes = 2, .throttleIntervalMs = 1500}));
  HttpFetchWinInet(Url("/trickle"), {.timeoutSeconds = 1}, &out);
  EXPECT_FALSE(out.complete);

  ASSERT_TRUE(server().SetRoute({.path = "/slow", .body = "late", .delayMs = 300}));
  EXPECT_EQ(HttpFetchWinInet(Url("/slow"), {.timeoutSeconds = 2}, &out), "late");
  // A time-out of INT_MAX seconds is accepted, and the 300 ms reply still arrives.
  EXPECT_EQ(HttpFetchWinInet(Url("/slow"), {.timeoutSeconds = INT_MAX}, &out), "late");
  EXPECT_TRUE(out.complete);
}

// The announcement page's bounds: its first bytes up to a cap, and a
// deadline over the whole request, however the server dawdles.
TEST_F(WinInetTest, ACapAndADeadlineBoundTheRead) {
  WinInetOutputs out;
  // maxBytes of 65536 cuts the 5 MiB body. cut is set and complete is not, because the body was
  // not read to its end.
  const std::string big = HttpFetchWinInet(Url("/big"), {.maxBytes = 65536}, &out);
  EXPECT_EQ(big.size(), 65536u);
  // Byte 65535 still follows the pattern, so what is kept is the body's first bytes.
  EXPECT_EQ(static_cast<unsigned char>(big[65535]), 65535 % 251);
  EXPECT_TRUE(out.cut);
  EXPECT_FALSE(out.complete);
  ASSERT_TRUE(server().SetRoute({.path = "/exact", .body = std::string(1000, 'e')}));
  // A body exactly as long as the cap counts as whole: it is not cut, and it is complete.
  EXPECT_EQ(HttpFetchWinInet(Url("/exact"), {.maxBytes = 1000}, &out).size(), 1000u);
  EXPECT_FALSE(out.cut);
  EXPECT_TRUE(out.complete);

  struct Case {
    const char* name;
    test::TestRoute route;
  } cases[] = {
      // Each piece comes well within the time-out of a step: only the deadline ends it.
      {"a trickle", {.path = "/dawdle", .body = std::string(100, 't'), .throttleBytes = 1, .throttleIntervalMs = 200}},
      {"no reply", {.path = "/dawdle", .body = "late", .delayMs = 20000}},
      {"silent after the first bytes", {.path = "/dawdle", .body = "abcdefgh", .throttleBytes = 4, .throttleIntervalMs = 20000}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(server().SetRoute(c.route));
    const ULONGLONG start = GetTickCount64();
    // A 30 s step time-out cannot end these; the 1500 ms deadline must. The trickle alone would
    // take 100 * 200 = 20000 ms.
    HttpFetchWinInet(Url("/dawdle"), {.timeoutSeconds = 30, .deadlineMs = 1500}, &out);
    EXPECT_TRUE(out.timedOut) << c.name;
    EXPECT_FALSE(out.complete) << c.name;
    EXPECT_LT(GetTickCount64() - start, 6000u) << c.name;
  }
  ASSERT_TRUE(server().SetRoute({.path = "/dawdle", .body = "soon", .delayMs = 200}));
  // A reply after 200 ms, well inside a 5000 ms deadline, completes and is not marked as timed
  // out.
  EXPECT_EQ(HttpFetchWinInet(Url("/dawdle"), {.deadlineMs = 5000}, &out), "soon");
  EXPECT_TRUE(out.complete);
  EXPECT_FALSE(out.timedOut);
}

TEST_F(WinInetTest, Https) {
  WinInetOutputs out;
  // The WinINet fetch sends a GET over HTTPS to the same echo route.
  EXPECT_TRUE(HttpFetchWinInet(server().HttpsUrl() + "/echo?s=1", {}, &out).starts_with("GET /echo?s=1 HTTP/1.1"));
  EXPECT_EQ(out.statusCode, 200);
}

}  // namespace
}  // namespace yz
