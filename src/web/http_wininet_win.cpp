#include "web/http_wininet_win.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "base/unique_win.h"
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

// The request's time-outs: each step's, and no longer than what is left
// until the deadline.
class Timeouts {
 public:
  explicit Timeouts(const WinInetOptions& options)
      : step_(TimeoutMilliseconds(std::max(options.timeoutSeconds, 1))),
        deadline_(options.deadlineMs > 0 ? GetTickCount64() + static_cast<ULONGLONG>(options.deadlineMs) : 0) {}

  bool Expired() const { return deadline_ != 0 && GetTickCount64() >= deadline_; }

  // Sets the time-outs of the next step on the request, where WinINet
  // honours them.
  void Apply(HINTERNET request, std::initializer_list<DWORD> which) const {
    DWORD timeout = step_;
    if (deadline_ != 0) {
      const ULONGLONG now = GetTickCount64();
      timeout = static_cast<DWORD>(std::min<ULONGLONG>(timeout, now < deadline_ ? deadline_ - now : 1));
    }
    for (DWORD option : which) InternetSetOptionA(request, option, &timeout, sizeof timeout);
  }

 private:
  DWORD step_;
  ULONGLONG deadline_;
};

}  // namespace

std::string HttpFetchWinInet(std::string_view url, const WinInetOptions& options, WinInetOutputs* out) {
  WinInetOutputs ignored;
  WinInetOutputs& o = out ? *out : ignored;
  o = {};
  const Timeouts timeouts(options);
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
  timeouts.Apply(request.get(),
                 {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT});
  const std::string headers = WinInetRequestHeaders(url);
  if (!HttpSendRequestA(request.get(), headers.c_str(), static_cast<DWORD>(headers.size()), nullptr, 0)) {
    o.timedOut = timeouts.Expired();
    return failed();
  }
  o.statusCode = static_cast<int>(NumberHeader(request.get(), HTTP_QUERY_STATUS_CODE).value_or(0));

  std::string body;
  // Pieces of up to 16 KB: a page of megabytes takes a hundred reads, not thousands.
  char buffer[16 * 1024];
  bool broken = false;
  for (;;) {
    // A server that sends a byte now and then never lets one wait time out:
    // the deadline is checked between the pieces too.
    if (timeouts.Expired()) {
      o.timedOut = broken = true;
      break;
    }
    timeouts.Apply(request.get(), {INTERNET_OPTION_RECEIVE_TIMEOUT});
    // InternetReadFile waits until it has filled what it was asked for:
    // ask only for what has arrived.
    DWORD available = 0;
    if (!InternetQueryDataAvailable(request.get(), &available, 0, 0)) {
      o.systemError = GetLastError();
      o.timedOut = timeouts.Expired();
      broken = true;
      break;
    }
    if (available == 0) break;
    // One byte past maxBytes tells whether the body goes on.
    DWORD wanted = std::min<DWORD>(available, sizeof buffer);
    if (options.maxBytes > 0) wanted = static_cast<DWORD>(std::min<size_t>(wanted, options.maxBytes + 1 - body.size()));
    DWORD read = 0;
    if (!InternetReadFile(request.get(), buffer, wanted, &read)) {
      o.systemError = GetLastError();
      o.timedOut = timeouts.Expired();
      broken = true;
    }
    if (read == 0) break;
    body.append(buffer, read);
    if (options.maxBytes > 0 && body.size() > options.maxBytes) {
      body.resize(options.maxBytes);
      o.cut = true;
      break;
    }
    if (options.stopWhen && options.stopWhen(body)) {
      o.stopped = true;
      break;
    }
  }
  const std::optional<DWORD> announced = NumberHeader(request.get(), HTTP_QUERY_CONTENT_LENGTH);
  o.complete = o.statusCode != 0 && !broken && !o.cut && !o.stopped && (!announced || body.size() >= *announced);
  return body;
}

}  // namespace yz
