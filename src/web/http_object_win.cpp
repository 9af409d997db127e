/*
 * Sends one HTTP request through a WinHttpRequest COM object, either the caller's or a new one,
 * and drives it by name through IDispatch. The calls run in a fixed order: timeouts and proxy,
 * Open (asynchronous), then options and header lines, Send, and WaitForResponse, which carries the
 * time-out. The reply's body, status and headers are read after that. The outputs get an outcome,
 * the GBK headers with Set-Cookie respelled, and the received cookies, merged into the sent ones
 * when the caller asks.
 */
#include "web/http_object_win.h"

#include <algorithm>
#include <cstdint>

#include "base/base64.h"
#include "base/com_win.h"
#include "base/text.h"
#include "base/wide_win.h"
#include "web/cookies.h"

namespace yz {
namespace {

using Microsoft::WRL::ComPtr;

// WinHttpRequestOption numbers.
constexpr long kSslErrorIgnoreFlags = 4;
constexpr long kEnableRedirects = 6;
constexpr long kIgnoreAllCertificateErrors = 0x3300;
constexpr HRESULT kWinHttpTimeout = HRESULT_FROM_WIN32(12002);  // ERROR_WINHTTP_TIMEOUT

// HttpMethod::kPut, like kGet, is sent as GET.
const wchar_t* Verb(HttpMethod method) {
  switch (method) {
    case HttpMethod::kPost: return L"POST";
    case HttpMethod::kHead: return L"HEAD";
    case HttpMethod::kGet:
    case HttpMethod::kPut: break;
  }
  return L"GET";
}

}  // namespace

std::string HttpFetchObject(std::string_view url, const HttpObjectOptions& options, HttpObjectOutputs* out) {
  HttpObjectOutputs ignored;
  // With no out, results go to a local that is then discarded.
  HttpObjectOutputs& o = out ? *out : ignored;
  ComInit com;
  ComPtr<IDispatch> request =
      options.requestObject ? ComPtr<IDispatch>(options.requestObject) : CreateDispatchObject(L"WinHttp.WinHttpRequest.5.1");
  if (!request) {
    o.outcome = HttpObjectOutcome::kNoObject;
    o.error = REGDB_E_CLASSNOTREG;
    return {};
  }
  IDispatch* r = request.Get();
  // Clears the status and headers, so a failure leaves nothing from an earlier reply in the
  // outputs.
  auto failed = [&](HRESULT hr) {
    o.outcome = hr == kWinHttpTimeout ? HttpObjectOutcome::kTimedOut : HttpObjectOutcome::kNetworkFailed;
    o.error = hr;
    o.statusCode = 0;
    o.receivedHeaders.clear();
    return std::string();
  };

  // The object's own receive time-out is not honoured on a synchronous
  // request under Wine, so the request runs asynchronously and the wait for
  // its response carries the time-out.
  const long seconds = options.timeoutSeconds >= 1 ? options.timeoutSeconds : 15;
  // A timeoutSeconds of -1 sets no timeouts and waits with no bound; any other value below 1 uses
  // 15 seconds, e.g. 0 gives SetTimeouts(TimeoutMilliseconds(15)) on all four.
  if (options.timeoutSeconds != -1) {
    const auto ms = static_cast<long>(TimeoutMilliseconds(seconds));
    CallByName(r, L"SetTimeouts", {Variant(ms), Variant(ms), Variant(ms), Variant(ms)});
  }
  if (!options.proxy.empty()) CallByName(r, L"SetProxy", {Variant(2L), Variant(Wide(options.proxy))});
  const std::wstring wideUrl = Wide(url);
  if (HRESULT hr = CallByName(r, L"Open", {Variant(Verb(options.method)), Variant(wideUrl), Variant(true)});
      FAILED(hr)) {
    return failed(hr);
  }
  // Basic proxy credentials are sent only when proxyAuthorization is 1 and both a proxy and a user
  // are given.
  if (!options.proxy.empty() && !options.proxyUser.empty() && options.proxyAuthorization == 1) {
    const std::string credentials = EncodeBase64(options.proxyUser + ":" + options.proxyPassword);
    CallByName(r, L"SetRequestHeader", {Variant(L"Proxy-Authorization"), Variant(Wide("Basic " + credentials))});
  }
  if (options.noRedirect) PutByName(r, L"Option", Variant(false), {Variant(kEnableRedirects)});
  if (options.ignoreCertificateErrors) {
    PutByName(r, L"Option", Variant(kIgnoreAllCertificateErrors), {Variant(kSslErrorIgnoreFlags)});
  }
  const std::string headers = RequestObjectHeaders(options.extraHeaders, url);
  const std::string& sendCookies = options.sendCookies ? *options.sendCookies : std::string();
  // The Cookie line is set apart from the others, because RequestObjectHeaders adds none;
  // o.extraHeaders therefore never holds it.
  if (!sendCookies.empty()) CallByName(r, L"SetRequestHeader", {Variant(L"Cookie"), Variant(Wide(sendCookies))});
  ForEachPiece(headers, "\r\n", [&](std::string_view line) {
    CallByName(r, L"SetRequestHeader", {Variant(Wide(HeaderName(line))), Variant(Wide(HeaderValue(line)))});
  });
  o.extraHeaders = headers;

  // Non-empty bodyBytes go out as a byte array; otherwise the text body is sent as a wide string.
  const Variant body = options.bodyBytes.empty() ? Variant(Wide(options.body)) : Variant::Bytes(options.bodyBytes);
  if (HRESULT hr = CallByName(r, L"Send", {body}); FAILED(hr)) return failed(hr);
  Variant arrived;
  const HRESULT waited = options.timeoutSeconds == -1
                             ? CallByName(r, L"WaitForResponse", {}, &arrived)
                             : CallByName(r, L"WaitForResponse", {Variant(seconds)}, &arrived);
  if (FAILED(waited)) return failed(waited);
  // A false WaitForResponse result means the wait ran out: the request is aborted and reported as
  // a timeout.
  if (!arrived.AsLong()) {
    CallByName(r, L"Abort");
    return failed(kWinHttpTimeout);
  }

  Variant responseBody, allHeaders, status;
  GetByName(r, L"ResponseBody", &responseBody);
  GetByName(r, L"GetAllResponseHeaders", &allHeaders);
  GetByName(r, L"Status", &status);
  o.statusCode = static_cast<int>(status.AsLong());
  std::string bytes = responseBody.AsBytes();
  Variant announced;
  // A missing Content-Length makes the call fail and the body counts as whole; a negative value is
  // clamped to 0. Example: GET, status 200, Content-Length 1000, 600 bytes gives kIncomplete.
  const bool shortBody = SUCCEEDED(CallByName(r, L"GetResponseHeader", {Variant(L"Content-Length")}, &announced)) &&
                         LengthPromisesBody(options.method == HttpMethod::kHead, o.statusCode) &&
                         bytes.size() < static_cast<size_t>(std::max(announced.AsLong(), 0L));
  o.outcome = shortBody ? HttpObjectOutcome::kIncomplete : HttpObjectOutcome::kReplied;
  o.error = S_OK;
  o.receivedHeaders = WithSetCookieSpelled(GbkFromWide(allHeaders.AsText()));
  o.receivedCookies = ReadResponseHeaders(o.receivedHeaders).cookies;
  o.sendCookies = sendCookies;
  // Only then do both o.sendCookies and o.receivedCookies hold the merged set; otherwise
  // receivedCookies holds just this reply's pairs.
  if (options.sendCookies && options.mergeCookies) o.receivedCookies = MergeCookies(o.sendCookies, o.receivedCookies);
  return bytes;
}

}  // namespace yz
