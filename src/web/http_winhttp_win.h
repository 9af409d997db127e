// One HTTP or HTTPS request through the WinHTTP functions, returning the page
// as GBK text. Failures are named by numbered texts, "700 …" to "713 …".
// Safe to run on the UI thread: it lets pending window events through once
// per response header line and after the charset step (the network calls
// themselves block).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "web/http_request.h"

namespace yz {

struct WinHttpOptions {
  HttpMethod method = HttpMethod::kGet;
  std::string body{};  // sent as its bytes
  // Given (even empty): WinHTTP's own cookie handling stays on, a non-empty
  // text goes out as a Cookie line, and the received cookies are merged in.
  std::optional<std::string> sendCookies{};
  std::string extraHeaders{};  // lines separated by CR LF; a line wins over the default of its name
  bool noRedirect = false;
  std::string user{};
  std::string password{};  // Basic authentication at the server, when both are given
  std::string proxy{};           // "host:port"; empty: no proxy
  std::string proxyUser{};
  std::string proxyPassword{};
  int timeoutSeconds = 0;  // 0 or less: 30
  bool mergeCookies = true;
};

// What the numbered texts stand for.
enum class WinHttpFailure {
  kNone = 0,
  kNoWinHttp = 700,
  kBadUrl = 701,
  kNoSession = 702,
  kNoConnection = 703,
  kNoRequest = 704,
  kTimeouts = 705,
  kCredentials = 707,
  kCookieOption = 708,
  kRedirectOption = 709,
  kHeaders = 710,
  kSendFailed = 711,
  kNoResponse = 712,
  kReadFailed = 713,
};

struct WinHttpOutputs {
  // "200 OK" (code and reason phrase of the status line), or the numbered
  // text of a failure.
  std::string statusText{};
  WinHttpFailure failure = WinHttpFailure::kNone;
  // The system's error code (GetLastError) of the call that failed, 0 when
  // none did: what a tool tip can name beside the numbered text.
  unsigned long systemError = 0;
  // Set only when a response arrived: a failure from 700 to 712 leaves the
  // fields below as they were. 713 (the body broke off, or came shorter
  // than its Content-Length) fills them with what did arrive.
  int statusCode = 0;
  std::string responseBytes{};    // the body as received
  std::string receivedHeaders{};  // GBK, every "Set-Cookie" spelled so
  std::string receivedCookies{};  // the name=value pairs set, joined by "; "
  std::string location{};         // the last Location header
  std::string sendCookies{};      // the cookies to send next time (merged when asked)
};

// The numbered text of a failure, in Chinese as a tool tip shows it, e.g.
// "712 服务器未响应!".
std::string WinHttpFailureText(WinHttpFailure failure);

// The page text: the body up to its first zero byte, converted to GBK from
// the charset its <meta> declares (GBK, GB2312 or none: as received). Empty
// on a failure from 700 to 712.
std::string HttpFetchWinHttp(std::string_view url, const WinHttpOptions& options = {},
                             WinHttpOutputs* out = nullptr);

}  // namespace yz
