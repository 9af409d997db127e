// One GET through WinINet, returning the body bytes: the question-bank
// update check reads the announcement page with it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace yz {

struct WinInetOptions {
  // Bounds connecting, sending and each wait for data (also under Wine,
  // which ignores the receive time-out unless it is set on the request).
  int timeoutSeconds = 30;
  // Bounds the whole request, from connecting to the last byte, however
  // slowly the bytes trickle in; 0: only the steps are bounded.
  int deadlineMs = 0;
  // The body is read up to this many bytes and the rest left unread; 0:
  // all of it.
  size_t maxBytes = 0;
  // Asked with the body so far after each piece of it; true leaves the rest
  // unread (a page whose part that matters has arrived). None: read on.
  std::function<bool(std::string_view body)> stopWhen{};
};

struct WinInetOutputs {
  int statusCode = 0;     // 0 when no response arrived
  bool complete = false;  // the response arrived, with all of its announced body
  bool cut = false;       // the body went on past maxBytes: the first maxBytes came
  bool stopped = false;   // stopWhen ended the body: what it asked for came
  bool timedOut = false;  // the deadline ended the request
  // The system's error code (GetLastError) of the call that failed, 0 when
  // none did.
  unsigned long systemError = 0;
};

// The body at url, redirects followed, never from the cache. Empty when no
// connection could be set up; what arrived before a failure otherwise. An
// HTTP error status is no failure: its body is returned.
std::string HttpFetchWinInet(std::string_view url, const WinInetOptions& options = {},
                             WinInetOutputs* out = nullptr);

}  // namespace yz
