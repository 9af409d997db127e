// A local HTTP and HTTPS server for the Windows tests: it runs
// tests/servers/http_test_server.py (Linux's python3, started from inside
// Wine) on 127.0.0.1 with ports of its own choosing, serves that script's
// built-in routes, replies set at run time with SetRoute, and records every
// request for Requests(). The destructor always stops it; so does the test
// process ending in any way, and a lifetime of five minutes.
//
//   test::TestServer server;
//   ASSERT_TRUE(server.Started());
//   server.SetRoute({.path = "/token", .headers = {"Content-Type: application/json"},
//                    .body = R"({"access_token":"t"})"});
//   ... request server.BaseUrl() + "/token" ...
//   EXPECT_EQ(server.Requests().back().method, "POST");
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yz::test {

// A reply for a path (matched without its query).
struct TestRoute {
  std::string path{};
  std::string status = "200 OK";
  std::vector<std::string> headers{};  // "Name: value" lines, sent as spelled, in order
  std::string body{};                  // bytes
  // "auto": the body's length; "none": no Content-Length, the body ends when
  // the connection closes; a number: that length is announced instead.
  std::string contentLength = "auto";
  bool chunked = false;
  int delayMs = 0;  // before the reply starts
  // The body in pieces of throttleBytes, throttleIntervalMs apart.
  int throttleBytes = 0;
  int throttleIntervalMs = 0;
  std::optional<long> cutAfter{};  // close the connection after this many body bytes
  bool closeWithoutReply = false;
  bool neverAnswer = false;  // hold the connection without replying
};

// One request as the server received it.
struct RecordedRequest {
  std::string method{};
  std::string target{};  // path with query, as sent
  std::string head{};    // request line and header lines, each ended by CR LF
  std::string body{};    // de-chunked when it came chunked
  int connection = 0;    // the connection it came on, numbered from 1 as the server accepted them

  // The value of the first header line of that name (any letter case), and
  // whether there is one.
  std::string Header(std::string_view name) const;
  bool HasHeader(std::string_view name) const;
  // How many header lines carry that name.
  int HeaderCount(std::string_view name) const;
};

class TestServer {
 public:
  TestServer();
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  bool Started() const { return port_ != 0; }
  int Port() const { return port_; }
  // "http://127.0.0.1:PORT"
  std::string BaseUrl() const;
  // "https://localhost:PORT", with the certificate that TrustTestCertificate
  // makes trusted.
  std::string HttpsUrl() const;
  // "https://localhost:PORT", with a certificate nobody trusts.
  std::string UntrustedHttpsUrl() const;

  // Sets (or replaces) the reply for route.path. False when the server
  // refused it.
  bool SetRoute(const TestRoute& route);
  // Every request but the control ones, oldest first.
  std::vector<RecordedRequest> Requests() const;
  // Forgets the routes set and the requests recorded.
  bool Reset();
  // Makes every new connection to the HTTPS ports wait that long before its
  // TLS handshake: what a real network's TCP and TLS handshakes cost. A route
  // with the header "Connection: keep-alive" keeps its connection open.
  bool SetConnectionDelay(int ms);
  // How long a kept connection may idle before the server closes it (30 s
  // unless set; Reset sets it back).
  bool SetKeepAlive(int ms);

  // Adds the trusted test certificate to the Root store of the Wine prefix
  // the test runs in (that prefix's registry keeps it). Never run it
  // against a real Windows.
  static bool TrustTestCertificate();
  // A loopback port on which nothing listens.
  static int ClosedPort();

 private:
  // One of the server's settings (POST /__settings).
  bool Setting(std::string_view name, int value);

  int port_ = 0;
  int httpsPort_ = 0;
  int untrustedPort_ = 0;
  std::uintptr_t lifeline_ = ~std::uintptr_t{0};
};

// The whole reply to one raw request sent to 127.0.0.1:port, read until the
// server closes; empty when no connection could be made.
std::string ExchangeRaw(int port, std::string_view request, int timeoutMs = 10000);

}  // namespace yz::test
