// Requests through one WinHTTP session kept for the life of the process.
// WinHTTP keeps a connection the server leaves open in the session's pool,
// and the next request to the same host goes out over it: no new TCP or TLS
// handshake. The OCR search sends its token request and its recognitions
// this way, so the token fetched at start leaves the connection open for the
// first Home.
//
// Every exchange is bounded twice: its reply is read up to a cap, and the
// whole exchange, from connecting to the reply's last byte, ends at its
// time-out. Any thread; exchanges may overlap.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "web/http_request.h"
#include "web/http_winhttp_win.h"
#include "web/winhttp_calls_win.h"

namespace yz {

struct SessionRequest {
  HttpMethod method = HttpMethod::kGet;
  // Header lines, CR LF between them, each replacing a header WinHTTP
  // would send of its name; none when empty.
  std::string_view headers{};
  std::string_view body{};
  int timeoutSeconds = 30;           // the whole exchange; below 1: 1
  std::size_t replyCap = 1 << 20;    // bytes of the reply's body read at most
};

struct SessionReply {
  // The numbered failures of HttpFetchWinHttp (701 to 713), kNone when a
  // whole reply arrived within the cap and the time-out.
  WinHttpFailure failure = WinHttpFailure::kNone;
  unsigned long systemError = 0;  // GetLastError of the call that failed
  bool timedOut = false;          // the time-out ran out first
  bool overCap = false;           // the body went on past the cap (failure 713)
  int statusCode = 0;             // 0 until a response arrived
  std::string body{};             // as much as was read
};

// The detail of a failure for a tool tip: "712 服务器未响应! 12002".
std::string SessionFailureText(const SessionReply& reply);

class HttpSession {
 public:
  HttpSession() = default;
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

  // One request to an http:// or https:// address. The system's proxy
  // setting for WinHTTP applies; server certificates are verified.
  SessionReply Exchange(std::string_view url, const SessionRequest& request);

 private:
  // The session, made at the first exchange, and a connection handle for
  // each host and port (a handle only: the sockets are the session's).
  HINTERNET Connection(const std::wstring& host, INTERNET_PORT port, DWORD* error);

  std::mutex mutex_;
  UniqueInternet session_;
  std::map<std::wstring, UniqueInternet> connections_;
};

}  // namespace yz
