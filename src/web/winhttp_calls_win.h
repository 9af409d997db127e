// The WinHTTP calls that both of the web module's WinHTTP routines make
// (http_winhttp_win.h, one request a session; http_session_win.h, a session
// kept): the handle's owner, the address in the parts a request is made of,
// the headers and the body sent, and a number header read back.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/unique_win.h"

namespace yz {

using UniqueInternet = Unique<HINTERNET, nullptr, &WinHttpCloseHandle>;

// An address as WinHTTP connects and asks: the host, the port, the path with
// its query ("/" for none), and whether it is https.
struct WinHttpAddress {
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring object;
  INTERNET_SCHEME scheme = INTERNET_SCHEME_HTTP;
  bool Secure() const { return scheme == INTERNET_SCHEME_HTTPS; }
};

// Nothing for a text WinHTTP cannot read as an address.
std::optional<WinHttpAddress> CrackWinHttpAddress(std::string_view url);

// Adds the header lines (CR LF between them), each replacing a default of
// its name; true when there are none.
bool AddWinHttpHeaders(HINTERNET request, const std::wstring& lines);

// Sends the request with the body as its bytes.
bool SendWinHttpRequest(HINTERNET request, std::string_view body);

// A number header such as the status code or Content-Length, if present.
std::optional<DWORD> WinHttpNumberHeader(HINTERNET request, DWORD query);

}  // namespace yz
