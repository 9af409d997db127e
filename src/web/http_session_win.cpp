#include "web/http_session_win.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "base/wide_win.h"
#include "web/cookies.h"

namespace yz {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, at least 1 (0 would mean "none").
DWORD MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<DWORD>(std::clamp<long long>(left, 1, INT32_MAX));
}

// Every phase may take what is left of the exchange's time. WinHTTP's own
// receive time-out does not bound the wait for a silent server (not under
// Wine): the response time-out (option 7) does.
bool SetTimeouts(HINTERNET request, DWORD ms) {
  const auto timeout = static_cast<int>(ms);
  return WinHttpSetTimeouts(request, timeout, timeout, timeout, timeout) &&
         WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &ms, sizeof ms);
}

}  // namespace

std::string SessionFailureText(const SessionReply& reply) {
  std::string text = WinHttpFailureText(reply.failure);
  if (reply.overCap) text.append(" 回复过长");
  if (reply.systemError) text.append(" ").append(std::to_string(reply.systemError));
  return text;
}

HINTERNET HttpSession::Connection(const std::wstring& host, INTERNET_PORT port, DWORD* error) {
  const std::lock_guard lock(mutex_);
  if (!session_) {
    // The proxy WinHTTP is set to use on this system, as the request
    // object uses by default.
    session_.reset(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session_) {
      *error = GetLastError();
      return nullptr;
    }
  }
  const std::wstring key = host + L":" + std::to_wstring(port);
  UniqueInternet& connection = connections_[key];
  if (!connection) connection.reset(WinHttpConnect(session_.get(), host.c_str(), port, 0));
  if (!connection) *error = GetLastError();
  return connection.get();
}

SessionReply HttpSession::Exchange(std::string_view url, const SessionRequest& request) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(std::max(request.timeoutSeconds, 1));
  SessionReply reply;
  auto fail = [&](WinHttpFailure failure, DWORD error = GetLastError()) {
    reply.failure = failure;
    reply.systemError = error;
    // Wine names a time-out by the socket's error, 10060 (WSAETIMEDOUT).
    reply.timedOut = error == ERROR_WINHTTP_TIMEOUT || error == 10060 || Clock::now() >= deadline;
    return reply;
  };

  const std::optional<WinHttpAddress> address = CrackWinHttpAddress(url);
  if (!address || (address->scheme != INTERNET_SCHEME_HTTP && !address->Secure())) {
    return fail(WinHttpFailure::kBadUrl);
  }

  DWORD error = 0;
  const HINTERNET connection = Connection(address->host, address->port, &error);
  if (!connection) return fail(WinHttpFailure::kNoConnection, error);
  const UniqueInternet handle(WinHttpOpenRequest(connection, HttpVerb(request.method), address->object.c_str(),
                                                 nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                 address->Secure() ? WINHTTP_FLAG_SECURE : 0));
  if (!handle) return fail(WinHttpFailure::kNoRequest);
  // No cookies kept between the requests of different callers.
  DWORD noCookies = WINHTTP_DISABLE_COOKIES;
  if (!SetTimeouts(handle.get(), MsLeft(deadline)) ||
      !WinHttpSetOption(handle.get(), WINHTTP_OPTION_DISABLE_FEATURE, &noCookies, sizeof noCookies)) {
    return fail(WinHttpFailure::kTimeouts);
  }
  if (!AddWinHttpHeaders(handle.get(), Wide(request.headers))) return fail(WinHttpFailure::kHeaders);
  if (!SendWinHttpRequest(handle.get(), request.body)) return fail(WinHttpFailure::kSendFailed);
  // The response's wait gets what the connection and the upload left.
  if (!SetTimeouts(handle.get(), MsLeft(deadline))) return fail(WinHttpFailure::kTimeouts);
  if (!WinHttpReceiveResponse(handle.get(), nullptr)) return fail(WinHttpFailure::kNoResponse);
  reply.statusCode = static_cast<int>(WinHttpNumberHeader(handle.get(), WINHTTP_QUERY_STATUS_CODE).value_or(0));

  // The body, piece by piece, each read bounded by the time left: a server
  // that trickles its reply cannot hold the exchange past its deadline.
  for (;;) {
    if (Clock::now() >= deadline) return fail(WinHttpFailure::kReadFailed, ERROR_WINHTTP_TIMEOUT);
    SetTimeouts(handle.get(), MsLeft(deadline));
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(handle.get(), &available)) return fail(WinHttpFailure::kReadFailed);
    if (available == 0) break;
    const size_t at = reply.body.size();
    // One byte past the cap says there is more than it allows.
    const size_t room = request.replyCap + 1 - at;
    const DWORD wanted = static_cast<DWORD>(std::min<size_t>(available, room));
    reply.body.resize(at + wanted);
    DWORD read = 0;
    if (!WinHttpReadData(handle.get(), reply.body.data() + at, wanted, &read)) {
      reply.body.resize(at);
      return fail(WinHttpFailure::kReadFailed);
    }
    reply.body.resize(at + read);
    if (reply.body.size() > request.replyCap) {
      reply.body.resize(request.replyCap);
      reply.overCap = true;
      return fail(WinHttpFailure::kReadFailed, 0);
    }
  }
  // A body shorter than its Content-Length ends as if complete.
  const std::optional<DWORD> announced = WinHttpNumberHeader(handle.get(), WINHTTP_QUERY_CONTENT_LENGTH);
  if (announced && request.method != HttpMethod::kHead && reply.body.size() < *announced &&
      LengthPromisesBody(false, reply.statusCode)) {
    return fail(WinHttpFailure::kReadFailed, 0);
  }
  return reply;
}

}  // namespace yz
