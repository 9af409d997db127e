// The test server the web tests stand on: run-time routes, the request log
// and its end.
#include "support/test_server_win.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace yz::test {
namespace {

// Checks a run-time route end to end: a custom status and header, a body holding a NUL byte, the
// parsed log entry with its case-blind header lookup, and that Reset drops both the log and the
// route, so /made then gets 404.
TEST(TestServerTest, RoutesSetAtRunTimeAndTheRequestLog) {
  TestServer server;
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(server.SetRoute({.path = "/made", .status = "201 Made", .headers = {"X-Mixed-Case: Yes"},
                               .body = std::string("a\0b", 3)}));
  const std::string reply = ExchangeRaw(server.Port(), "POST /made?q=1 HTTP/1.1\r\nHost: x\r\nX-One: 1\r\n"
                                                       "Content-Length: 4\r\n\r\nbody");
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 201 Made\r\n")) << reply;
  EXPECT_NE(reply.find("\r\nX-Mixed-Case: Yes\r\n"), std::string::npos) << reply;
  EXPECT_TRUE(reply.ends_with(std::string("\r\n\r\na\0b", 7))) << reply;

  const std::vector<RecordedRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/made?q=1");
  EXPECT_EQ(requests[0].Header("x-one"), "1");
  EXPECT_EQ(requests[0].HeaderCount("Host"), 1);
  EXPECT_FALSE(requests[0].HasHeader("Cookie"));
  EXPECT_EQ(requests[0].body, "body");

  ASSERT_TRUE(server.Reset());
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_TRUE(ExchangeRaw(server.Port(), "GET /made HTTP/1.1\r\n\r\n").starts_with("HTTP/1.1 404 "));
}

// Checks that the server is gone once its owner is destroyed: after half a second, a request with
// a one-second timeout gets no reply at all.
TEST(TestServerTest, EndsWithItsOwner) {
  int port = 0;
  {
    TestServer server;
    ASSERT_TRUE(server.Started());
    port = server.Port();
    // A reply here first proves that /echo answers, so the later empty reply means the server
    // stopped rather than that the route was missing.
    EXPECT_FALSE(ExchangeRaw(port, "GET /echo HTTP/1.1\r\n\r\n").empty());
  }
  Sleep(500);
  EXPECT_TRUE(ExchangeRaw(port, "GET /echo HTTP/1.1\r\n\r\n", 1000).empty());
}

}  // namespace
}  // namespace yz::test
