// Header lines and cookies, as the three HTTP routines read and write them:
// header names and values, the default request headers, the cookies a
// response sets and their merge with the ones a caller sends.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace yz {

// The text before the line's first ":", and the text after it, both trimmed;
// empty when the line has no ":".
std::string HeaderName(std::string_view line);
std::string HeaderValue(std::string_view line);

// The header lines (CR LF separated, empty lines dropped), then every default
// line whose header name none of them has, in any letter case, so a caller's
// "user-agent:" line keeps its own value. Joined by CR LF, none at the end.
std::string WithDefaultHeaders(std::string_view headers, std::initializer_list<std::string_view> defaults);

// The agent the request object and WinINet name themselves with.
inline constexpr std::string_view kClassicUserAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// The request headers of each routine: the caller's lines and its defaults.
// A non-empty sendCookies adds a Cookie line unless the caller has one.
std::string WinHttpRequestHeaders(std::string_view extraHeaders, std::string_view sendCookies);
std::string RequestObjectHeaders(std::string_view extraHeaders, std::string_view url);
std::string WinInetRequestHeaders(std::string_view url);

// The name=value of a header line named Set-Cookie in any letter case (the
// attributes after the first ";" dropped, trimmed); nothing for any other
// line, such as "Vary: Set-Cookie".
std::optional<std::string> SetCookiePair(std::string_view line);

struct ResponseHeaderFacts {
  std::string cookies;   // the Set-Cookie pairs, joined by "; "
  std::string location;  // the value of the last Location line
};
// Reads the CR LF separated response headers line by line, calling
// afterEachLine (when given) after each one.
ResponseHeaderFacts ReadResponseHeaders(std::string_view headers,
                                        const std::function<void()>& afterEachLine = {});

// The headers with every "Set-Cookie", in whatever letter case the server
// wrote it, spelled so.
std::string WithSetCookieSpelled(std::string_view headers);

// Whether a reply's Content-Length promises body bytes: not for a HEAD
// request, nor for a status without a body (1xx, 204, 304). A body that came
// shorter than promised was cut off, though the connection ended quietly.
bool LengthPromisesBody(bool headRequest, int status);

// Merges the cookies a response set into the ones sent, both "name=value"
// items joined by ";": spaces are dropped, a new item replaces a sent one of
// the same name (names compare exactly), only the first of several sent items
// with one name stays, empty items and items ending in "=deleted" go, and an
// item repeated exactly is kept once. sendCookies receives the result, which
// is also returned.
std::string MergeCookies(std::string& sendCookies, std::string_view newCookies);

}  // namespace yz
