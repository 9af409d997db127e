// The request through the WinHttpRequest object, against the local test server.
#include "web/http_object_win.h"

#include <windows.h>

#include <gtest/gtest.h>


#include "base/com_win.h"
#include "support/com_balance_win.h"
#include "support/server_test_win.h"

namespace yz {
namespace {

using test::TestServer;

// Every test talks to the shared local server. ProxyAddress names that same server, so a request
// routed through the proxy still lands where LastRequest records it.
class HttpObjectTest : public test::ServerTest {
 protected:
  static std::string ProxyAddress() { return "127.0.0.1:" + std::to_string(server().Port()); }
};

TEST_F(HttpObjectTest, PostsAFormWithTheDefaultHeaders) {
  HttpObjectOutputs out;
  const std::string url = Url("/echo?k=1");
  const std::string reply = HttpFetchObject(url, {.method = HttpMethod::kPost, .body = "image=ab%2B%2F%3D"}, &out);
  EXPECT_EQ(out.outcome, HttpObjectOutcome::kReplied);
  EXPECT_EQ(out.statusCode, 200);
  EXPECT_TRUE(reply.starts_with("POST /echo?k=1 HTTP/1.1\r\n")) << reply;
  // extraHeaders reports the block the object was given, which puts the request URL in as Referer.
  EXPECT_EQ(out.extraHeaders,
            "Accept: */*\r\nReferer: " + url + "\r\nAccept-Language: zh-cn\r\n"
            "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n"
            "Content-Type: application/x-www-form-urlencoded");

  const test::RecordedRequest request = LastRequest();
  EXPECT_EQ(request.body, "image=ab%2B%2F%3D");
  EXPECT_EQ(request.Header("Accept"), "*/*");
  EXPECT_EQ(request.Header("Referer"), url);
  EXPECT_EQ(request.Header("Accept-Language"), "zh-cn");
  EXPECT_EQ(request.Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  // The object may name the charset of a string body after the type.
  EXPECT_TRUE(request.Header("Content-Type").starts_with("application/x-www-form-urlencoded")) << request.head;
  // With no cookies passed in, no Cookie header goes out.
  EXPECT_FALSE(request.HasHeader("Cookie"));
}

TEST_F(HttpObjectTest, MethodsAndBodies) {
  struct Case {
    HttpMethod method;
    std::string verb;
  };
  for (const Case& c : {Case{HttpMethod::kGet, "GET"}, {HttpMethod::kPost, "POST"}, {HttpMethod::kHead, "HEAD"},
                        {HttpMethod::kPut, "GET"}}) {
    HttpObjectOutputs out;
    HttpFetchObject(Url("/echo"), {.method = c.method}, &out);
    EXPECT_EQ(out.statusCode, 200) << "method " << static_cast<int>(c.method);
    EXPECT_EQ(LastRequest().method, c.verb) << "method " << static_cast<int>(c.method);
  }
  // When bodyBytes is set it goes out byte for byte, embedded zero and high bytes included, in
  // place of the text body.
  const std::string bytes("\x00\xFF\xD6\xD0", 4);
  HttpFetchObject(Url("/echo"), {.method = HttpMethod::kPost, .body = "text", .bodyBytes = bytes});
  EXPECT_EQ(LastRequest().body, bytes);
}

// Lower-case caller names still replace the defaults: only one User-Agent reaches the server, and
// the reported block drops its own.
TEST_F(HttpObjectTest, CallersHeaderLinesWinInAnyLetterCase) {
  HttpObjectOutputs out;
  HttpFetchObject(Url("/echo"), {.extraHeaders = "user-agent: Mine\r\nreferer: http://r/\r\nX-Extra: 1"}, &out);
  const test::RecordedRequest request = LastRequest();
  EXPECT_EQ(request.HeaderCount("User-Agent"), 1) << request.head;
  EXPECT_EQ(request.Header("User-Agent"), "Mine");
  EXPECT_EQ(request.Header("Referer"), "http://r/");
  EXPECT_EQ(request.Header("X-Extra"), "1");
  EXPECT_EQ(out.extraHeaders.find("User-Agent:"), std::string::npos) << out.extraHeaders;
}

// The response's cookie is merged ahead of the sent one, and the merged string is both reported as
// received and left in sendCookies for the next request.
TEST_F(HttpObjectTest, Cookies) {
  ASSERT_TRUE(server().SetRoute({.path = "/set-b", .headers = {"Set-Cookie: b=2; path=/"}}));
  HttpObjectOutputs out;
  HttpFetchObject(Url("/set-b"), {.sendCookies = "a=1"}, &out);
  EXPECT_EQ(LastRequest().Header("Cookie"), "a=1");
  EXPECT_EQ(out.receivedCookies, "b=2; a=1");
  EXPECT_EQ(out.sendCookies, "b=2; a=1");

  // The outputs are reused from the call above. The received header text arrives with Set-Cookie
  // spelled one way, so no lower-case spelling survives.
  HttpFetchObject(Url("/cookies"), {}, &out);
  EXPECT_EQ(out.receivedCookies, "a=1; b=2; c=3");
  EXPECT_NE(out.receivedHeaders.find("Set-Cookie: a=1; path=/"), std::string::npos) << out.receivedHeaders;
  EXPECT_EQ(out.receivedHeaders.find("set-cookie"), std::string::npos) << out.receivedHeaders;

  // With merging off, the received cookies are still read, but sendCookies keeps only what the
  // caller gave.
  HttpFetchObject(Url("/cookies"), {.sendCookies = "d=4", .mergeCookies = false}, &out);
  EXPECT_EQ(out.receivedCookies, "a=1; b=2; c=3");
  EXPECT_EQ(out.sendCookies, "d=4");
}

TEST_F(HttpObjectTest, Redirects) {
  HttpObjectOutputs out;
  std::string reply = HttpFetchObject(Url("/redirect"), {}, &out);
  EXPECT_TRUE(reply.starts_with("GET /echo?from=redirect HTTP/1.1")) << reply;
  EXPECT_EQ(out.statusCode, 200);
  // With redirects off, the 302 reply's own body and status come back.
  reply = HttpFetchObject(Url("/redirect"), {.noRedirect = true}, &out);
  EXPECT_EQ(reply, "moved");
  EXPECT_EQ(out.statusCode, 302);
}

// A 404 is still a reply with its body, and chunked parts come back joined.
TEST_F(HttpObjectTest, BodiesAsTheyCome) {
  HttpObjectOutputs out;
  EXPECT_EQ(HttpFetchObject(Url("/missing"), {}, &out), "no such page");
  EXPECT_EQ(out.statusCode, 404);
  EXPECT_EQ(out.outcome, HttpObjectOutcome::kReplied);
  EXPECT_EQ(HttpFetchObject(Url("/chunked")), "chunk-1 chunk-2 chunk-3");
  const std::string big = HttpFetchObject(Url("/big"));
  ASSERT_EQ(big.size(), 5u * 1024 * 1024);
  // Each byte of the big body is its offset modulo 251, so the last byte shows the whole 5 MiB
  // arrived in order.
  EXPECT_EQ(static_cast<unsigned char>(big[5u * 1024 * 1024 - 1]), (5u * 1024 * 1024 - 1) % 251);
  const std::string raw = test::ExchangeRaw(server().Port(), "GET /gzip HTTP/1.1\r\n\r\n");
  // The gzip body comes back exactly as sent on the wire, which ExchangeRaw reads with no
  // decoding.
  EXPECT_EQ(HttpFetchObject(Url("/gzip")), raw.substr(raw.find("\r\n\r\n") + 4));
}

TEST_F(HttpObjectTest, NetworkFailuresAreToldApartFromReplies) {
  struct Case {
    std::string url;
    HttpObjectOutcome outcome;
  };
  const Case cases[] = {
      {"http://127.0.0.1:" + std::to_string(TestServer::ClosedPort()) + "/", HttpObjectOutcome::kNetworkFailed},
      {Url("/close"), HttpObjectOutcome::kNetworkFailed},
      {"no scheme", HttpObjectOutcome::kNetworkFailed},
      // Certificates are checked: nothing asks to ignore their errors.
      {server().UntrustedHttpsUrl() + "/echo", HttpObjectOutcome::kNetworkFailed},
  };
  for (const Case& c : cases) {
    // Stale values are put in first so the checks below show a failure resets them rather than
    // leaving them.
    HttpObjectOutputs out{.statusCode = 9, .receivedHeaders = "old"};
    EXPECT_EQ(HttpFetchObject(c.url, {.method = HttpMethod::kPost, .body = "x"}, &out), "") << c.url;
    EXPECT_EQ(out.outcome, c.outcome) << c.url;
    EXPECT_TRUE(FAILED(out.error)) << c.url;
    EXPECT_EQ(out.statusCode, 0) << c.url;
    EXPECT_EQ(out.receivedHeaders, "") << c.url;
  }
}

TEST_F(HttpObjectTest, ABodyShorterThanItsLengthIsIncomplete) {
  HttpObjectOutputs out;
  // The route sends fewer bytes than its declared length. The 40 bytes that came are returned, but
  // the outcome marks them incomplete.
  EXPECT_EQ(HttpFetchObject(Url("/short"), {}, &out), std::string(40, 's'));
  EXPECT_EQ(out.outcome, HttpObjectOutcome::kIncomplete);
  EXPECT_EQ(out.statusCode, 200);
  // A HEAD reply announces a length without a body.
  HttpFetchObject(Url("/missing"), {.method = HttpMethod::kHead}, &out);
  // The outcome is set on each call: it returns to kReplied after the incomplete one above.
  EXPECT_EQ(out.outcome, HttpObjectOutcome::kReplied);
}

TEST_F(HttpObjectTest, TimeOutHoldsAgainstASilentServer) {
  HttpObjectOutputs out;
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(HttpFetchObject(Url("/silent"), {.timeoutSeconds = 1}, &out), "");
  EXPECT_EQ(out.outcome, HttpObjectOutcome::kTimedOut);
  EXPECT_LT(GetTickCount64() - start, 10000u);  // the default would be 15 s, or forever

  // Besides a short limit that holds, a negative limit and INT_MAX must still let a reply 300 ms
  // late arrive.
  ASSERT_TRUE(server().SetRoute({.path = "/slow", .body = "late", .delayMs = 300}));
  EXPECT_EQ(HttpFetchObject(Url("/slow"), {.timeoutSeconds = 2}, &out), "late");
  EXPECT_EQ(HttpFetchObject(Url("/slow"), {.timeoutSeconds = -1}, &out), "late");
  EXPECT_EQ(HttpFetchObject(Url("/slow"), {.timeoutSeconds = INT_MAX}, &out), "late");
  EXPECT_EQ(out.outcome, HttpObjectOutcome::kReplied);
}

TEST_F(HttpObjectTest, Https) {
  HttpObjectOutputs out;
  const std::string reply = HttpFetchObject(server().HttpsUrl() + "/echo", {.method = HttpMethod::kPost, .body = "image=x"}, &out);
  // On failure the error is printed in hex.
  EXPECT_TRUE(reply.starts_with("POST /echo HTTP/1.1")) << std::hex << out.error;
  EXPECT_EQ(out.statusCode, 200);
}

TEST_F(HttpObjectTest, ProxyAuthorisation) {
  // Wine's object does not route through a named proxy (Windows does): the
  // proxy here is the server itself, so the request reaches it either way.
  HttpObjectOutputs out;
  HttpFetchObject(Url("/echo"), {.proxy = ProxyAddress(), .proxyUser = "u", .proxyPassword = "p"}, &out);
  EXPECT_EQ(out.statusCode, 200);
  // The header is the Basic scheme carrying the user and password given.
  EXPECT_EQ(LastRequest().Header("Proxy-Authorization"), "Basic dTpw");
  // A proxyAuthorization of 0 keeps the header off, even with credentials set.
  HttpFetchObject(Url("/echo"), {.proxy = ProxyAddress(), .proxyUser = "u", .proxyPassword = "p", .proxyAuthorization = 0});
  EXPECT_FALSE(LastRequest().HasHeader("Proxy-Authorization"));
}

TEST_F(HttpObjectTest, UsesTheCallersObjectAndLeavesItUsable) {
  ComInit com;
  Microsoft::WRL::ComPtr<IDispatch> object = CreateDispatchObject(L"WinHttp.WinHttpRequest.5.1");
  ASSERT_TRUE(object);
  // The caller's object is used for the request and stays usable, so its Status can still be read
  // after the call.
  EXPECT_EQ(HttpFetchObject(Url("/missing"), {.requestObject = object.Get()}), "no such page");
  Variant status;
  ASSERT_TRUE(SUCCEEDED(GetByName(object.Get(), L"Status", &status)));
  EXPECT_EQ(status.AsLong(), 404);
}

TEST_F(HttpObjectTest, LeavesComAsItFoundIt) {
  // The three paths are a reply, a dropped connection and a URL that never connects. Each one must
  // leave the same COM readings, on a fresh thread and on the shared one alike.
  for (const std::string& url : {Url("/echo"), Url("/close"), std::string("no scheme")}) {
    const test::ComBalance balance = test::CheckComBalance([&] { HttpFetchObject(url, {.method = HttpMethod::kPost, .body = "x"}); });
    EXPECT_EQ(balance.freshThreadAfter, S_OK) << url;
    EXPECT_EQ(balance.sharedThreadAfter, S_FALSE) << url;
  }
}

}  // namespace
}  // namespace yz
