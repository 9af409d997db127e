// The request through the WinHTTP functions, against the local test server.
#include "web/http_winhttp_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <climits>

#include "support/com_balance_win.h"
#include "support/server_test_win.h"
#include "ui/ui_thread_win.h"

namespace yz {
namespace {

using test::TestRoute;
using test::TestServer;

// Adds a suite-wide UI setup in front of the shared server setup.
class WinHttpTest : public test::ServerTest {
 protected:
  // ui::Initialize runs before the base suite setup; LetsWindowEventsThrough relies on
  // ui::PostToUi, which this setup serves.
  static void SetUpTestSuite() {
    ui::Initialize();
    ServerTest::SetUpTestSuite();
  }
};

TEST_F(WinHttpTest, GetSendsTheQueryAndTheDefaultHeaders) {
  WinHttpOutputs out;
  // The /echo route answers with the request head it received, so the page itself shows the
  // request line that was sent.
  const std::string page = HttpFetchWinHttp(Url("/echo?a=1&B=2"), {}, &out);
  EXPECT_TRUE(page.starts_with("GET /echo?a=1&B=2 HTTP/1.1\r\n")) << page;
  EXPECT_EQ(out.statusText, "200 OK");
  EXPECT_EQ(out.statusCode, 200);
  EXPECT_EQ(out.failure, WinHttpFailure::kNone);
  // For this echo, the returned page and the raw responseBytes are the same. Pages that declare a
  // charset can differ; see the charset tests below.
  EXPECT_EQ(out.responseBytes, page);
  EXPECT_TRUE(out.receivedHeaders.starts_with("HTTP/1.1 200 OK\r\n")) << out.receivedHeaders;

  const test::RecordedRequest request = LastRequest();
  // With no extraHeaders, the fetch sends this fixed set of headers, each checked by its exact
  // value.
  EXPECT_EQ(request.Header("User-Agent"), "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)");
  EXPECT_EQ(request.Header("Accept"), "text/html, application/xhtml+xml, */*");
  EXPECT_EQ(request.Header("Accept-Encoding"), "gbk, GB2312");
  EXPECT_EQ(request.Header("Accept-Language"), "zh-cn");
  EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.Header("Cache-Control"), "no-cache");
  // No Cookie line is sent when sendCookies is empty.
  EXPECT_FALSE(request.HasHeader("Cookie"));
}

TEST_F(WinHttpTest, Methods) {
  struct Case {
    HttpMethod method;
    std::string verb;
  };
  // The last case casts 5 to HttpMethod, and it must go out as GET.
  for (const Case& c : {Case{HttpMethod::kGet, "GET"}, {HttpMethod::kPost, "POST"}, {HttpMethod::kHead, "HEAD"},
                        {HttpMethod::kPut, "PUT"}, {static_cast<HttpMethod>(5), "GET"}}) {
    WinHttpOutputs out;
    const bool post = c.method == HttpMethod::kPost;
    // Only POST carries a body. It holds two high bytes, to show they reach the server
    // unconverted.
    HttpFetchWinHttp(Url("/echo"), {.method = c.method, .body = post ? "a=\xD6\xD0&b" : ""}, &out);
    EXPECT_EQ(out.failure, WinHttpFailure::kNone) << "method " << c.verb;
    const test::RecordedRequest request = LastRequest();
    EXPECT_EQ(request.method, c.verb) << "method " << static_cast<int>(c.method);
    if (post) {
      EXPECT_EQ(request.body, "a=\xD6\xD0&b");  // the GBK bytes as they are
    }
  }
}

TEST_F(WinHttpTest, CallersHeaderLinesWinInAnyLetterCase) {
  // Lowercase names in extraHeaders still replace the default User-Agent and Content-Type. Lines
  // are split on \r\n, the last one needs no trailing \r\n, and an unknown header is added as
  // given.
  HttpFetchWinHttp(Url("/echo"), {.extraHeaders = "user-agent: Mine\r\ncontent-type: text/plain\r\nX-Extra: 1"});
  const test::RecordedRequest request = LastRequest();
  EXPECT_EQ(request.HeaderCount("User-Agent"), 1) << request.head;
  EXPECT_EQ(request.Header("User-Agent"), "Mine");
  EXPECT_EQ(request.HeaderCount("Content-Type"), 1) << request.head;
  EXPECT_EQ(request.Header("Content-Type"), "text/plain");
  EXPECT_EQ(request.Header("X-Extra"), "1");
}

TEST_F(WinHttpTest, CookiesSent) {
  // sendCookies goes out as a single Cookie header.
  HttpFetchWinHttp(Url("/echo"), {.sendCookies = "a=1; b=2"});
  EXPECT_EQ(LastRequest().Header("Cookie"), "a=1; b=2");
  // A cookie line in extraHeaders, in any letter case, wins over sendCookies: one Cookie header is
  // sent, holding z=9, and a=1 is dropped.
  HttpFetchWinHttp(Url("/echo"), {.sendCookies = "a=1", .extraHeaders = "cookie: z=9"});
  EXPECT_EQ(LastRequest().HeaderCount("Cookie"), 1) << LastRequest().head;
  EXPECT_EQ(LastRequest().Header("Cookie"), "z=9");
}

TEST_F(WinHttpTest, CookiesReceivedOnlyFromSetCookieLines) {
  WinHttpOutputs out;
  HttpFetchWinHttp(Url("/cookies"), {}, &out);
  // Only Set-Cookie lines feed receivedCookies, each cut at its first ';' so path and HttpOnly are
  // dropped. The raw lines stay in receivedHeaders.
  EXPECT_EQ(out.receivedCookies, "a=1; b=2; c=3");
  EXPECT_NE(out.receivedHeaders.find("Set-Cookie: a=1; path=/\r\n"), std::string::npos) << out.receivedHeaders;
  EXPECT_NE(out.receivedHeaders.find("Set-Cookie: c=3; HttpOnly\r\n"), std::string::npos) << out.receivedHeaders;

  // With merging, a sent cookie the reply sets again takes the reply's value (a=1 replaces a=0),
  // and one the reply does not set is appended (d=4). The merged list fills both receivedCookies
  // and sendCookies.
  HttpFetchWinHttp(Url("/cookies"), {.sendCookies = "a=0; d=4"}, &out);
  EXPECT_EQ(out.receivedCookies, "a=1; b=2; c=3; d=4");
  EXPECT_EQ(out.sendCookies, "a=1; b=2; c=3; d=4");

  // With mergeCookies false, sendCookies stays as passed and receivedCookies holds only what the
  // reply set; each call overwrites the outputs of the one before.
  HttpFetchWinHttp(Url("/cookies"), {.sendCookies = "a=0; d=4", .mergeCookies = false}, &out);
  EXPECT_EQ(out.receivedCookies, "a=1; b=2; c=3");
  EXPECT_EQ(out.sendCookies, "a=0; d=4");
}

TEST_F(WinHttpTest, Redirects) {
  WinHttpOutputs out;
  // Redirects are followed by default, so the page is /echo's view of the request sent to the
  // redirect target.
  std::string page = HttpFetchWinHttp(Url("/redirect"), {}, &out);
  EXPECT_TRUE(page.starts_with("GET /echo?from=redirect HTTP/1.1")) << page;
  EXPECT_EQ(out.statusCode, 200);

  // noRedirect returns the 302 itself: its body, its status and its Location value.
  page = HttpFetchWinHttp(Url("/redirect"), {.noRedirect = true}, &out);
  EXPECT_EQ(page, "moved");
  EXPECT_EQ(out.statusCode, 302);
  EXPECT_EQ(out.statusText, "302 Found");
  EXPECT_EQ(out.location, "/echo?from=redirect");
}

TEST_F(WinHttpTest, BodiesAsTheyCome) {
  WinHttpOutputs out;
  // A 404 is not a failure, and its body comes back as the page.
  EXPECT_EQ(HttpFetchWinHttp(Url("/missing"), {}, &out), "no such page");
  EXPECT_EQ(out.statusText, "404 Not Found");
  EXPECT_EQ(out.failure, WinHttpFailure::kNone);

  EXPECT_EQ(HttpFetchWinHttp(Url("/chunked"), {}, &out), "chunk-1 chunk-2 chunk-3");
  EXPECT_EQ(out.failure, WinHttpFailure::kNone);

  HttpFetchWinHttp(Url("/big"), {}, &out);
  // 5 * 1024 * 1024 = 5242880 bytes must arrive whole.
  ASSERT_EQ(out.responseBytes.size(), 5u * 1024 * 1024);
  EXPECT_EQ(out.failure, WinHttpFailure::kNone);
  // Byte i of /big must equal i % 251. Offsets 250 and 251 check the wrap from 250 to 0, and the
  // last offset checks the end of the body.
  for (size_t i : {0u, 250u, 251u, 5u * 1024 * 1024 - 1}) {
    EXPECT_EQ(static_cast<unsigned char>(out.responseBytes[i]), i % 251) << "byte " << i;
  }

  // Compressed bytes pass through untouched.
  const std::string raw = test::ExchangeRaw(server().Port(), "GET /gzip HTTP/1.1\r\n\r\n");
  HttpFetchWinHttp(Url("/gzip"), {}, &out);
  EXPECT_TRUE(out.responseBytes.starts_with("\x1F\x8B"));
  // The raw body starts after the first \r\n\r\n, so 4 is added to skip those bytes.
  EXPECT_EQ(out.responseBytes, raw.substr(raw.find("\r\n\r\n") + 4));
}

TEST_F(WinHttpTest, ABodyShorterThanItsLengthIsAFailedRead) {
  WinHttpOutputs out;
  // /short announces 100 bytes and sends 40. Those 40 are still returned and kept, statusCode
  // keeps the 200, and statusText takes the numbered failure text.
  const std::string page = HttpFetchWinHttp(Url("/short"), {}, &out);
  EXPECT_EQ(out.failure, WinHttpFailure::kReadFailed);
  EXPECT_EQ(out.statusText, "713 读取数据失败!");
  EXPECT_EQ(out.statusCode, 200);
  EXPECT_EQ(out.responseBytes, std::string(40, 's'));
  EXPECT_EQ(page, std::string(40, 's'));
  EXPECT_NE(out.receivedHeaders.find("Content-Length: 100"), std::string::npos);

  // A HEAD reply announces a length without a body.
  HttpFetchWinHttp(Url("/missing"), {.method = HttpMethod::kHead}, &out);
  // A HEAD reply that announces a length but has no body must not count as a short read.
  EXPECT_EQ(out.failure, WinHttpFailure::kNone);
  EXPECT_EQ(out.statusText, "404 Not Found");
}

TEST_F(WinHttpTest, NumberedFailuresLeaveTheOtherOutputs) {
  struct Case {
    std::string url;
    WinHttpOptions options;
    std::string statusText;
  };
  const Case cases[] = {
      {"no scheme", {}, "701 解析网址失败!"},
      {"http://127.0.0.1:" + std::to_string(TestServer::ClosedPort()) + "/", {}, "711 发送请求失败!"},
      {Url("/close"), {}, "712 服务器未响应!"},
      {server().UntrustedHttpsUrl() + "/echo", {}, "711 发送请求失败!"},
  };
  for (const Case& c : cases) {
    // Every other output is preset to a marker value. Each failure here returns an empty string
    // and must leave these outputs as they were.
    WinHttpOutputs out{.statusCode = 9, .responseBytes = "kept", .receivedHeaders = "kept", .receivedCookies = "kept",
                       .location = "kept"};
    EXPECT_EQ(HttpFetchWinHttp(c.url, c.options, &out), "") << c.url;
    EXPECT_EQ(out.statusText, c.statusText) << c.url;
    // The failure's enum value is the number that starts statusText; std::stoi reads that leading
    // number.
    EXPECT_EQ(static_cast<int>(out.failure), std::stoi(c.statusText)) << c.url;
    EXPECT_EQ(out.statusCode, 9) << c.url;
    EXPECT_EQ(out.responseBytes + out.receivedHeaders + out.receivedCookies + out.location, "keptkeptkeptkept");
  }
}

TEST_F(WinHttpTest, TimeOutHoldsAgainstASilentServer) {
  WinHttpOutputs out;
  // GetTickCount64 measures the wall time of one fetch against a route that never answers.
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(HttpFetchWinHttp(Url("/silent"), {.timeoutSeconds = 1}, &out), "");
  const ULONGLONG took = GetTickCount64() - start;
  EXPECT_EQ(out.failure, WinHttpFailure::kNoResponse);
  EXPECT_LT(took, 10000u);  // the default would be 30 s, or forever

  // A 300 ms delay lies well within a 2 s time-out, so the reply must arrive.
  ASSERT_TRUE(server().SetRoute({.path = "/slow", .body = "late", .delayMs = 300}));
  EXPECT_EQ(HttpFetchWinHttp(Url("/slow"), {.timeoutSeconds = 2}, &out), "late");
  // Seconds beyond what milliseconds in an int hold are capped, not wrapped.
  EXPECT_EQ(HttpFetchWinHttp(Url("/slow"), {.timeoutSeconds = INT_MAX}, &out), "late");
  EXPECT_EQ(out.failure, WinHttpFailure::kNone);
}

// Whether a page declares utf-8, gb2312, gbk, big5 or nothing, it must come back as the GBK form
// of its text.
TEST_F(WinHttpTest, PagesConvertedFromTheCharsetTheyDeclare) {
  struct Case {
    std::string path;
    std::string text;  // GBK
  };
  const Case cases[] = {
      {"/page/utf-8", "中文页面"}, {"/page/gb2312", "中文页面"}, {"/page/gbk", "中文页面"},
      {"/page/big5", "中文頁面"},  {"/page/plain", "中文页面"},
  };
  for (const Case& c : cases) {
    const std::string page = HttpFetchWinHttp(Url(c.path));
    EXPECT_NE(page.find("<p>" + c.text + "</p>"), std::string::npos) << c.path << ": " << page;
  }
}

// A GBK declaration in capitals and an unknown charset both leave the body byte for byte as
// received, including the trailing lone byte.
TEST_F(WinHttpTest, CharsetStepKeepsWhatItCannotOrNeedNotDecode) {
  // GBK in capitals is GBK: taken as received, even bytes that are no GBK.
  const std::string gbk = "<meta charset=\"GBK\"><p>\xD6\xD0\x81\x7F</p>\xD6";
  ASSERT_TRUE(server().SetRoute({.path = "/upper", .body = gbk}));
  EXPECT_EQ(HttpFetchWinHttp(Url("/upper")), gbk);
  const std::string unknown = "<meta charset=x-no-such-charset><p>\xD6\xD0</p>";
  ASSERT_TRUE(server().SetRoute({.path = "/unknown", .body = unknown}));
  EXPECT_EQ(HttpFetchWinHttp(Url("/unknown")), unknown);
}

TEST_F(WinHttpTest, Https) {
  WinHttpOutputs out;
  // A POST to the server's HTTPS endpoint; the echoed request line shows the method and target
  // survived TLS unchanged.
  const std::string page = HttpFetchWinHttp(server().HttpsUrl() + "/echo?s=1", {.method = HttpMethod::kPost, .body = "x=1"}, &out);
  EXPECT_TRUE(page.starts_with("POST /echo?s=1 HTTP/1.1\r\n")) << out.statusText;
  EXPECT_EQ(out.statusCode, 200);
}

TEST_F(WinHttpTest, ThroughAProxy) {
  // Nothing listens at the address itself: only the proxy can answer.
  const std::string url = "http://localhost:" + std::to_string(TestServer::ClosedPort()) + "/echo?p=1";
  WinHttpOutputs out;
  // Nothing listens on the target port, so a 200 can only come from the proxy. The proxy sees the
  // whole URL as the request target.
  HttpFetchWinHttp(url, {.proxy = "127.0.0.1:" + std::to_string(server().Port())}, &out);
  EXPECT_EQ(out.statusCode, 200) << out.statusText;
  EXPECT_EQ(LastRequest().target, url);
}

TEST_F(WinHttpTest, Credentials) {
  // The user and password go out as a Basic Authorization header, even though /echo issues no
  // challenge.
  HttpFetchWinHttp(Url("/echo"), {.user = "u", .password = "p"});
  EXPECT_EQ(LastRequest().Header("Authorization"), "Basic dTpw") << LastRequest().head;
  const std::string url = "http://localhost:" + std::to_string(TestServer::ClosedPort()) + "/echo";
  // WinHTTP answers a proxy's challenge with them; none comes here.
  WinHttpOutputs out;
  // Proxy credentials that are never asked for must not stop the request from succeeding.
  HttpFetchWinHttp(url, {.proxy = "127.0.0.1:" + std::to_string(server().Port()), .proxyUser = "u", .proxyPassword = "p"},
                   &out);
  EXPECT_EQ(out.statusCode, 200) << out.statusText;
}

TEST_F(WinHttpTest, LetsWindowEventsThrough) {
  int ran = 0;
  // The task is queued before the fetch, and ran being 1 afterwards shows it ran while the fetch
  // was waiting.
  ASSERT_TRUE(ui::PostToUi([&] { ++ran; }));
  HttpFetchWinHttp(Url("/page/utf-8"));
  EXPECT_EQ(ran, 1);
}

TEST_F(WinHttpTest, LeavesComAsItFoundIt) {
  // The four URLs cover two charsets, a parse failure and a dropped connection, so each way out of
  // the fetch is checked for COM state.
  for (const std::string& url : {Url("/page/utf-8"), Url("/page/gbk"), std::string("no scheme"), Url("/close")}) {
    const test::ComBalance balance = test::CheckComBalance([&] { HttpFetchWinHttp(url); });
    EXPECT_EQ(balance.freshThreadAfter, S_OK) << url;
    EXPECT_EQ(balance.sharedThreadAfter, S_FALSE) << url;
  }
}

}  // namespace
}  // namespace yz
