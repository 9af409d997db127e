// The kept WinHTTP session against the local test server: connections the
// server keeps open carry the next requests, and every exchange ends at its
// reply cap and its time-out.
#include "web/http_session_win.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/stopwatch.h"
#include "support/server_test_win.h"

namespace yz {
namespace {

using test::TestRoute;

// Adds nothing to test::ServerTest; each test reaches the local server through server(), Url() and
// LastRequest() from there.
class HttpSessionTest : public test::ServerTest {};

// The connections the requests recorded came on, in order.
std::vector<int> ConnectionsOf(const std::vector<test::RecordedRequest>& requests) {
  // Equal values mark requests the server read from one connection, which is all the tests below
  // compare.
  std::vector<int> connections;
  for (const auto& request : requests) connections.push_back(request.connection);
  return connections;
}

// Three POSTs to /kept and one GET to /closed ride the first connection; /closed sends no
// keep-alive header, so only the fifth request needs a new one.
TEST_F(HttpSessionTest, AKeptConnectionCarriesTheNextRequests) {
  // One session serves both the HTTPS and the plain base. The Reset at each pass must clear the
  // recorded requests, or the count of five below would be ten on the second pass.
  HttpSession session;
  for (const std::string& base : {server().HttpsUrl(), server().BaseUrl()}) {
    ASSERT_TRUE(server().Reset());
    // The keep-alive header lets the connection stay open after /kept answers.
    ASSERT_TRUE(server().SetRoute({.path = "/kept", .headers = {"Connection: keep-alive"}, .body = "k"}));
    ASSERT_TRUE(server().SetRoute({.path = "/closed", .body = "c"}));
    for (int i = 0; i < 3; ++i) {
      // A POST with a body, so reuse is shown for requests that carry data, not only for empty
      // GETs.
      const SessionReply reply = session.Exchange(base + "/kept", {.method = HttpMethod::kPost, .body = "x"});
      ASSERT_EQ(reply.failure, WinHttpFailure::kNone) << base << " " << SessionFailureText(reply);
      EXPECT_EQ(reply.body, "k");
    }
    // A server that closes after its reply: the next request connects anew.
    EXPECT_EQ(session.Exchange(base + "/closed", {}).body, "c");
    // The /closed request before this still came on the kept connection; only this fifth request
    // finds it closed and connects again.
    EXPECT_EQ(session.Exchange(base + "/kept", {}).body, "k");
    const std::vector<int> connections = ConnectionsOf(server().Requests());
    // Five requests: indexes 0 to 2 are the POSTs, 3 is /closed and 4 is the last /kept.
    ASSERT_EQ(connections.size(), 5u) << base;
    EXPECT_EQ(connections[1], connections[0]) << base;
    EXPECT_EQ(connections[2], connections[0]) << base;
    EXPECT_EQ(connections[3], connections[0]) << base;
    // Only inequality with the fourth is required; the new connection's id is otherwise free.
    EXPECT_NE(connections[4], connections[3]) << base;
  }
}

// The service closes a connection left idle: the next request, a player's
// Home after a pause, opens a new one instead of failing on the old.
TEST_F(HttpSessionTest, AConnectionTheServerClosedIsOpenedAgain) {
  HttpSession session;
  for (const std::string& base : {server().HttpsUrl(), server().BaseUrl()}) {
    ASSERT_TRUE(server().Reset());
    // The second request comes 1000 ms after the first. The ids below can differ only if this idle
    // limit of 300 has already ended the first connection by then.
    ASSERT_TRUE(server().SetKeepAlive(300));
    ASSERT_TRUE(server().SetRoute({.path = "/kept", .headers = {"Connection: keep-alive"}, .body = "k"}));
    for (int i = 0; i < 2; ++i) {
      // The pause comes only before the second round, so the first request opens the connection
      // and the second meets it already closed by the server.
      if (i > 0) Sleep(1000);
      const SessionReply reply = session.Exchange(base + "/kept", {.method = HttpMethod::kPost, .body = "x"});
      // kNone is required even though the server closed the session's connection between the two
      // requests.
      EXPECT_EQ(reply.failure, WinHttpFailure::kNone) << base << " " << i << ": " << SessionFailureText(reply);
      EXPECT_EQ(reply.body, "k") << base << " " << i;
    }
    const std::vector<int> connections = ConnectionsOf(server().Requests());
    ASSERT_EQ(connections.size(), 2u) << base;
    // Two requests on two connections: the second did not go down the closed one.
    EXPECT_NE(connections[0], connections[1]) << base;
  }
}

TEST_F(HttpSessionTest, SendsTheBodyAndTheHeaderLines) {
  HttpSession session;
  // The body is "image=" (6 bytes) plus a NUL and a 0xFF byte, 8 in all. The explicit length keeps
  // the bytes after the NUL in the std::string.
  const SessionReply reply = session.Exchange(
      Url("/echo?a=1"), {.method = HttpMethod::kPost,
                         .headers = "Content-Type: application/x-www-form-urlencoded\r\nUser-Agent: Mozilla/4.0 (x)",
                         .body = std::string("image=\0\xFF", 8)});
  ASSERT_EQ(reply.failure, WinHttpFailure::kNone);
  EXPECT_EQ(reply.statusCode, 200);
  const test::RecordedRequest request = LastRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/echo?a=1");
  EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
  // Exactly one User-Agent line reaches the server, and it carries the caller's value.
  EXPECT_EQ(request.HeaderCount("User-Agent"), 1);
  EXPECT_EQ(request.Header("User-Agent"), "Mozilla/4.0 (x)");
  // The server gets all 8 bytes, so the body went out by its length and was not cut at the NUL.
  EXPECT_EQ(request.body, std::string("image=\0\xFF", 8));
  // The session adds no Cookie line of its own.
  EXPECT_FALSE(request.HasHeader("Cookie"));
}

// What each kind of reply, or its absence, comes to; a reply too long or
// too slow ends at the cap or the time-out, not at the server's pace.
TEST_F(HttpSessionTest, RepliesAndTheirBounds) {
  // 2000 bytes lets a cap of 2000 fall at the body's end and a cap of 1000 in its middle.
  const std::string body(2000, 'b');
  // One row per kind of reply. overCap and timedOut default to false, so only the rows that expect
  // them set them.
  struct Case {
    const char* name;
    TestRoute route;
    SessionRequest request;
    WinHttpFailure failure;
    int status;
    // The number of bytes kept in reply.body. It is checked only for rows that do not time out.
    std::size_t bodySize;
    bool overCap = false;
    bool timedOut = false;
  } cases[] = {
      {"within the cap", {.body = body}, {.replyCap = 2000}, WinHttpFailure::kNone, 200, 2000},
      {"a 404 with its body", {.status = "404 Not Found", .body = "none"}, {}, WinHttpFailure::kNone, 404, 4},
      {"chunked", {.body = body, .chunked = true, .throttleBytes = 300}, {}, WinHttpFailure::kNone, 200, 2000},
      {"past the cap", {.body = body}, {.replyCap = 1000}, WinHttpFailure::kReadFailed, 200, 1000, true},
      {"past the cap, chunked", {.body = body, .chunked = true, .throttleBytes = 100}, {.replyCap = 1000},
       WinHttpFailure::kReadFailed, 200, 1000, true},
      {"shorter than announced", {.body = "abc", .contentLength = "10"}, {}, WinHttpFailure::kReadFailed, 200, 3},
      {"closed without a reply", {.closeWithoutReply = true}, {}, WinHttpFailure::kNoResponse, 0, 0},
      {"silent", {.neverAnswer = true}, {.timeoutSeconds = 1}, WinHttpFailure::kNoResponse, 0, 0, false, true},
      {"late", {.body = "x", .delayMs = 3000}, {.timeoutSeconds = 1}, WinHttpFailure::kNoResponse, 0, 0, false, true},
      {"a trickle past the time-out", {.body = body, .throttleBytes = 10, .throttleIntervalMs = 200},
       {.timeoutSeconds = 1}, WinHttpFailure::kReadFailed, 200, 0, false, true},
  };
  // In the past-the-cap rows the session stops at 1000 bytes and reports kReadFailed with overCap
  // set. The short row gets 3 of the 10 bytes it announced. The trickle row sends 10 bytes every
  // 200 ms, so 2000 / 10 * 200 = 40000 ms, and only the one-second time-out can end it.
  HttpSession session;
  // Each row replaces the /reply route, and all rows run in turn on the same session.
  for (const Case& c : cases) {
    TestRoute route = c.route;
    route.path = "/reply";
    ASSERT_TRUE(server().SetRoute(route));
    // The stopwatch starts just before the exchange, so watch.Ms() measures that exchange alone.
    const Stopwatch watch;
    const SessionReply reply = session.Exchange(Url("/reply"), c.request);
    EXPECT_EQ(reply.failure, c.failure) << c.name << ": " << SessionFailureText(reply);
    EXPECT_EQ(reply.statusCode, c.status) << c.name;
    EXPECT_EQ(reply.overCap, c.overCap) << c.name;
    EXPECT_EQ(reply.timedOut, c.timedOut) << c.name << ": " << SessionFailureText(reply) << " " << watch.Ms();
    // Timed-out rows skip the size check: how many bytes arrive before the time-out depends on
    // timing.
    if (c.timedOut) {
      // The trickle alone would take 40 s.
      EXPECT_LT(watch.Ms(), 5000) << c.name;
    } else {
      EXPECT_EQ(reply.body.size(), c.bodySize) << c.name;
    }
  }
}

TEST_F(HttpSessionTest, AddressesThatCannotBeReached) {
  HttpSession session;
  // An empty address and a non-HTTP scheme fail at parsing, before any connection is tried.
  EXPECT_EQ(session.Exchange("", {}).failure, WinHttpFailure::kBadUrl);
  EXPECT_EQ(session.Exchange("ftp://127.0.0.1/x", {}).failure, WinHttpFailure::kBadUrl);
  // Nothing listens on ClosedPort, so the connection is refused. That counts as a send failure,
  // not as a time-out.
  const SessionReply closed =
      session.Exchange("http://127.0.0.1:" + std::to_string(test::TestServer::ClosedPort()) + "/x", {});
  EXPECT_EQ(closed.failure, WinHttpFailure::kSendFailed) << SessionFailureText(closed);
  EXPECT_FALSE(closed.timedOut);
  // The untrusted HTTPS address must fail at sending. The empty request list below shows that none
  // of these four addresses reached the server.
  const SessionReply untrusted = session.Exchange(server().UntrustedHttpsUrl() + "/echo", {});
  EXPECT_EQ(untrusted.failure, WinHttpFailure::kSendFailed) << SessionFailureText(untrusted);
  EXPECT_TRUE(server().Requests().empty());
}

}  // namespace
}  // namespace yz
