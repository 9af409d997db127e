#include "web/http_wininet_win.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "toolkit/unique_win.h"
#include "web/cookies.h"
#include "web/http_request.h"
#include "web/url.h"

namespace yz {
namespace {

using UniqueInternet = Unique<HINTERNET, nullptr, &InternetCloseHandle>;

std::optional<DWORD> NumberHeader(HINTERNET request, DWORD query) {
  DWORD value = 0, size = sizeof value;
  if (!HttpQueryInfoA(request, query | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr)) return std::nullopt;
  return value;
}

}  // namespace

std::string HttpFetchWinInet(std::string_view url, const WinInetOptions& options, WinInetOutputs* out) {
  WinInetOutputs ignored;
  WinInetOutputs& o = out ? *out : ignored;
  o = {};
  const auto failed = [&] {
    o.systemError = GetLastError();
    return std::string();
  };
  const std::string agent(kClassicUserAgent);
  UniqueInternet internet(InternetOpenA(agent.c_str(), INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  if (!internet) return failed();
  const std::string host = UrlHost(url);
  UniqueInternet connection(InternetConnectA(internet.get(), host.c_str(), static_cast<INTERNET_PORT>(UrlPort(url)),
                                             "", "", INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return failed();
  const bool secure = UrlIsSecure(url);
  const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NEED_FILE |
                      (secure ? INTERNET_FLAG_SECURE : INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS);
  const std::string path = UrlPath(url);
  UniqueInternet request(HttpOpenRequestA(connection.get(), "GET", path.c_str(), "HTTP/1.1", nullptr, nullptr, flags, 0));
  if (!request) return failed();
  // WinINet honours the receive time-out only when it is set on the request.
  DWORD timeout = TimeoutMilliseconds(std::max(options.timeoutSeconds, 1));
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT}) {
    InternetSetOptionA(request.get(), option, &timeout, sizeof timeout);
  }
  const std::string headers = WinInetRequestHeaders(url);
  if (!HttpSendRequestA(request.get(), headers.c_str(), static_cast<DWORD>(headers.size()), nullptr, 0)) return failed();
  o.statusCode = static_cast<int>(NumberHeader(request.get(), HTTP_QUERY_STATUS_CODE).value_or(0));

  std::string body;
  char buffer[1024];
  bool broken = false;
  for (;;) {
    DWORD read = 0;
    if (!InternetReadFile(request.get(), buffer, sizeof buffer, &read)) {
      o.systemError = GetLastError();
      broken = true;
    }
    if (read == 0) break;
    body.append(buffer, read);
  }
  const std::optional<DWORD> announced = NumberHeader(request.get(), HTTP_QUERY_CONTENT_LENGTH);
  o.complete = o.statusCode != 0 && !broken && (!announced || body.size() >= *announced);
  return body;
}

}  // namespace yz
