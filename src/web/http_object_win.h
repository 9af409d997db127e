// One HTTP or HTTPS request through the system's scriptable request object
// "WinHttp.WinHttpRequest.5.1", returning the body bytes. Server
// certificates are verified unless the caller asks otherwise.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <optional>
#include <string>
#include <string_view>

#include "web/http_request.h"

namespace yz {

struct HttpObjectOptions {
  HttpMethod method = HttpMethod::kGet;  // PUT goes out as GET
  std::string body{};          // sent as a string when bodyBytes is empty
  // Given (even empty): the received cookies are merged in (see
  // HttpObjectOutputs::sendCookies); a non-empty text is sent as Cookie.
  std::optional<std::string> sendCookies{};
  std::string extraHeaders{};  // lines separated by CR LF; a line wins over the default of its name
  bool noRedirect = false;
  std::string bodyBytes{};     // when not empty, sent as bytes instead of body
  std::string proxy{};         // empty: the object's own proxy setting
  int timeoutSeconds = 0;    // -1: the object's own time-outs; below 1 otherwise: 15
  std::string proxyUser{};
  std::string proxyPassword{};
  int proxyAuthorization = 1;  // 1: send Basic proxy authorisation with the proxy user
  IDispatch* requestObject = nullptr;  // an existing request object to use instead of a new one
  bool mergeCookies = true;
  // Accept certificates of unknown authority, wrong name or date. No caller
  // of the tool asks: its requests carry an access token and screenshots.
  bool ignoreCertificateErrors = false;
};

enum class HttpObjectOutcome {
  kReplied,        // a response arrived (whatever its status)
  kNoObject,       // the request object could not be created
  kNetworkFailed,  // no connection, a broken one, or a certificate refused
  kTimedOut,       // no complete response within the time-out
  kIncomplete,     // a response whose body broke off before its Content-Length
};

struct HttpObjectOutputs {
  HttpObjectOutcome outcome = HttpObjectOutcome::kReplied;
  HRESULT error = S_OK;  // the failing call's result, when not replied
  int statusCode = 0;
  std::string receivedHeaders{};  // as the object reports them, every "Set-Cookie" spelled so
  std::string receivedCookies{};  // the name=value pairs set, joined by "; "
  std::string sendCookies{};      // the cookies to send next time (merged when asked)
  std::string extraHeaders{};     // the header lines sent, defaults included
};

// The response body, empty when no response arrived.
std::string HttpFetchObject(std::string_view url, const HttpObjectOptions& options = {},
                            HttpObjectOutputs* out = nullptr);

}  // namespace yz
