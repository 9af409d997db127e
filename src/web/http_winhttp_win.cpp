/*
 * Runs one request through the WinHTTP functions and turns the reply into GBK page text for
 * HttpFetchWinHttp. Each early step that fails returns at once through a lambda that records the
 * numbered failure and the system error. A body that breaks off or comes short of its
 * Content-Length still fills the outputs with what arrived, but it is marked as failure 713. Raw
 * headers give the status text, the cookies and the Location. The helpers at the top then decode
 * the body from the charset its meta tag declares, first with ADODB.Stream and then with mlang's
 * code page.
 */
#include "web/http_winhttp_win.h"

#include <windows.h>
#include <mlang.h>
#include <winhttp.h>

#include <algorithm>
#include <cstdint>

#include "base/com_win.h"
#include "base/pending_events_win.h"
#include "base/text.h"
#include "base/wide_win.h"
#include "web/cookies.h"
#include "web/regex_object_win.h"
#include "web/winhttp_calls_win.h"

// mingw declares this interface identifier but no library defines it.
extern "C" const IID IID_IMultiLanguage2 = {
    0xDCCFC164, 0x2B38, 0x11D2, {0xB7, 0xEC, 0x00, 0xC0, 0x4F, 0x8F, 0x5D, 0x9A}};

namespace yz {
namespace {

using Microsoft::WRL::ComPtr;

bool SetDword(HINTERNET handle, DWORD option, DWORD value) {
  return WinHttpSetOption(handle, option, &value, sizeof value);
}

std::wstring RawHeaders(HINTERNET request, bool* ok) {
  DWORD bytes = 0;
  // The first call has no buffer, so it only reports in bytes the size the headers need.
  WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &bytes,
                      WINHTTP_NO_HEADER_INDEX);
  // One extra wide character leaves room for the terminator that WinHTTP writes.
  std::wstring headers(bytes / sizeof(wchar_t) + 1, L'\0');
  *ok = bytes > 0 && WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                                         headers.data(), &bytes, WINHTTP_NO_HEADER_INDEX);
  // On success bytes excludes the terminator, so dividing it gives the exact text length; on
  // failure the result is empty.
  headers.resize(*ok ? bytes / sizeof(wchar_t) : 0);
  return headers;
}

// The body decoded by Adodb.Stream, as Windows does it; empty when the
// object is missing or cannot read text (Wine lacks ReadText).
std::wstring DecodeWithStream(std::string_view body, std::wstring_view charset) {
  ComPtr<IDispatch> stream = CreateDispatchObject(L"ADODB.Stream");
  if (!stream) return {};
  Variant text;
  // Type 1 writes the raw bytes, and switching to type 2 after rewinding to 0 makes ReadText
  // decode them with Charset; the first step that fails skips all the rest.
  const bool ok = SUCCEEDED(PutByName(stream.Get(), L"Type", Variant(1L))) &&
                  SUCCEEDED(PutByName(stream.Get(), L"Mode", Variant(3L))) &&
                  SUCCEEDED(CallByName(stream.Get(), L"Open")) &&
                  SUCCEEDED(CallByName(stream.Get(), L"Write", {Variant::Bytes(body)})) &&
                  SUCCEEDED(PutByName(stream.Get(), L"Position", Variant(0L))) &&
                  SUCCEEDED(PutByName(stream.Get(), L"Type", Variant(2L))) &&
                  SUCCEEDED(PutByName(stream.Get(), L"Charset", Variant(charset))) &&
                  SUCCEEDED(CallByName(stream.Get(), L"ReadText", {}, &text));
  // Close runs whether or not the steps succeeded.
  CallByName(stream.Get(), L"Close");
  return ok ? text.AsText() : std::wstring();
}

// The body decoded through the code page that mlang names for the charset.
std::wstring DecodeWithCodePage(std::string_view body, std::wstring_view charset) {
  ComPtr<IMultiLanguage2> languages;
  if (FAILED(CoCreateInstance(CLSID_CMultiLanguage, nullptr, CLSCTX_INPROC_SERVER, IID_IMultiLanguage2,
                              reinterpret_cast<void**>(languages.GetAddressOf())))) {
    return {};
  }
  Variant name(charset);
  MIMECSETINFO info{};
  // An empty body is turned away here, because MultiByteToWideChar with a length of zero returns 0
  // and would be read as a failure.
  if (FAILED(languages->GetCharsetInfo((*name).bstrVal, &info)) || body.empty()) return {};
  // uiInternetEncoding is the one to decode with: for utf-8 it is 65001,
  // where uiCodePage says 1200.
  const UINT page = info.uiInternetEncoding;
  const int size = static_cast<int>(body.size());
  // The first call only counts the UTF-16 units; the second fills a string of exactly that size.
  const int units = MultiByteToWideChar(page, 0, body.data(), size, nullptr, 0);
  if (units <= 0) return {};
  std::wstring text(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(page, 0, body.data(), size, text.data(), units);
  return text;
}

// The page in GBK when its <meta> names another charset; otherwise, or when
// that charset cannot be decoded, the page as received.
std::string DecodeDeclaredCharset(std::string_view body, const std::string& page) {
  RegexObject regex;
  // The search sees only what CutOnCharacter keeps of the first 1024 characters, so a meta tag
  // further down is not found.
  if (!regex.Execute("<meta.+?charset=[^\\w]?([-\\w]+)", CutOnCharacter(page, 1024))) return page;
  const std::string charset = regex.SubMatchText(1, 1);
  // GBK and GB2312 pages are already in the target form and are returned untouched, in any letter
  // case.
  if (charset.empty() || SameIgnoringAsciiCase(charset, "gbk") || SameIgnoringAsciiCase(charset, "gb2312")) return page;
  const std::wstring wideCharset = Wide(charset);
  // Only the body's first page.size() bytes are decoded, the same span the page text kept.
  const std::string_view text = body.substr(0, page.size());
  std::wstring decoded = DecodeWithStream(text, wideCharset);
  // When the stream gives nothing, as under Wine, the mlang code page is the fallback; if that
  // fails too, the page comes back as received.
  if (decoded.empty()) decoded = DecodeWithCodePage(text, wideCharset);
  return decoded.empty() ? page : GbkFromWide(decoded);
}

}  // namespace

std::string WinHttpFailureText(WinHttpFailure failure) {
  switch (failure) {
    // kNone and any value outside the enum both give an empty text.
    case WinHttpFailure::kNone: return {};
    case WinHttpFailure::kNoWinHttp: return "700 当前系统不支持网络请求!";
    case WinHttpFailure::kBadUrl: return "701 解析网址失败!";
    case WinHttpFailure::kNoSession: return "702 创建网络会话失败!";
    case WinHttpFailure::kNoConnection: return "703 创建网络连接失败!";
    case WinHttpFailure::kNoRequest: return "704 创建网络请求失败!";
    case WinHttpFailure::kTimeouts: return "705 设置超时时间失败!";
    case WinHttpFailure::kCredentials: return "707 设置代理凭证失败!";
    case WinHttpFailure::kCookieOption: return "708 禁止自动保存网站记录失败!";
    case WinHttpFailure::kRedirectOption: return "709 重定向设置失败!";
    case WinHttpFailure::kHeaders: return "710 设置协议头失败!";
    case WinHttpFailure::kSendFailed: return "711 发送请求失败!";
    case WinHttpFailure::kNoResponse: return "712 服务器未响应!";
    case WinHttpFailure::kReadFailed: return "713 读取数据失败!";
  }
  return {};
}

std::string HttpFetchWinHttp(std::string_view url, const WinHttpOptions& options, WinHttpOutputs* out) {
  WinHttpOutputs ignored;
  // With no outputs given, the results go to a local that is thrown away.
  WinHttpOutputs& o = out ? *out : ignored;
  auto fail = [&](WinHttpFailure failure, DWORD error = GetLastError()) {
    o.failure = failure;
    o.statusText = WinHttpFailureText(failure);
    o.systemError = error;
    return std::string();
  };
  // Only systemError is reset here; the other outputs keep their old values until a response
  // arrives.
  o.systemError = 0;

  if (!WinHttpCheckPlatform()) return fail(WinHttpFailure::kNoWinHttp);
  const std::optional<WinHttpAddress> address = CrackWinHttpAddress(url);
  if (!address) return fail(WinHttpFailure::kBadUrl);

  // "host:port" serves every scheme; Wine does not read the "http=host:port"
  // form, and for one request to one address it would mean the same.
  const std::wstring proxy = Wide(options.proxy);
  UniqueInternet session(WinHttpOpen(nullptr,
                                     proxy.empty() ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY,
                                     proxy.empty() ? WINHTTP_NO_PROXY_NAME : proxy.c_str(), WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return fail(WinHttpFailure::kNoSession);
  UniqueInternet connection(WinHttpConnect(session.get(), address->host.c_str(), address->port, 0));
  if (!connection) return fail(WinHttpFailure::kNoConnection);
  UniqueInternet request(WinHttpOpenRequest(connection.get(), HttpVerb(options.method), address->object.c_str(), nullptr,
                                            WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                            address->Secure() ? WINHTTP_FLAG_SECURE : 0));
  if (!request) return fail(WinHttpFailure::kNoRequest);

  // The receive time-out alone does not bound the wait for a silent server
  // (not under Wine, at least): the response time-out does.
  const DWORD timeout = TimeoutMilliseconds(options.timeoutSeconds > 0 ? options.timeoutSeconds : 30);
  // For example, a timeoutSeconds of 0 becomes 30, which gives 30000 ms for each of the four
  // phases and for the response wait.
  if (!WinHttpSetTimeouts(request.get(), timeout, timeout, timeout, timeout) ||
      !SetDword(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, timeout)) {
    return fail(WinHttpFailure::kTimeouts);
  }
  auto credentials = [&](DWORD target, const std::string& user, const std::string& password) {
    // When either the user or the password is empty, no credentials are set and the step counts as
    // done.
    if (user.empty() || password.empty()) return true;
    return WinHttpSetCredentials(request.get(), target, WINHTTP_AUTH_SCHEME_BASIC, Wide(user).c_str(),
                                 Wide(password).c_str(), nullptr) != FALSE;
  };
  if (!credentials(WINHTTP_AUTH_TARGET_SERVER, options.user, options.password) ||
      !credentials(WINHTTP_AUTH_TARGET_PROXY, options.proxyUser, options.proxyPassword)) {
    return fail(WinHttpFailure::kCredentials);
  }
  // Without cookies given, WinHTTP neither sends nor keeps any itself; with
  // them, its own handling (the default) carries cookies across redirects.
  if (!options.sendCookies && !SetDword(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, WINHTTP_DISABLE_COOKIES)) {
    return fail(WinHttpFailure::kCookieOption);
  }
  // Redirects stay on unless they are turned off, so Location holds the last header WinHTTP saw.
  if (options.noRedirect && !SetDword(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, WINHTTP_DISABLE_REDIRECTS)) {
    return fail(WinHttpFailure::kRedirectOption);
  }
  // A missing sendCookies gives an empty text, so no Cookie line is built.
  const std::wstring headers = Wide(WinHttpRequestHeaders(options.extraHeaders, options.sendCookies.value_or("")));
  if (!AddWinHttpHeaders(request.get(), headers)) return fail(WinHttpFailure::kHeaders);
  if (!SendWinHttpRequest(request.get(), options.body)) return fail(WinHttpFailure::kSendFailed);
  if (!WinHttpReceiveResponse(request.get(), nullptr)) return fail(WinHttpFailure::kNoResponse);

  std::string body;
  bool broken = false;
  DWORD readError = 0;
  // A read error ends the loop without returning, so the bytes already read are kept for the
  // outputs.
  for (;;) {
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request.get(), &available)) {
      readError = GetLastError();
      broken = true;
      break;
    }
    if (available == 0) break;
    const size_t at = body.size();
    // The string grows by what is announced and then shrinks to what was actually read.
    body.resize(at + available);
    DWORD read = 0;
    if (!WinHttpReadData(request.get(), body.data() + at, available, &read)) {
      readError = GetLastError();
      body.resize(at);
      broken = true;
      break;
    }
    body.resize(at + read);
  }
  const DWORD status = WinHttpNumberHeader(request.get(), WINHTTP_QUERY_STATUS_CODE).value_or(0);
  const std::optional<DWORD> announced = WinHttpNumberHeader(request.get(), WINHTTP_QUERY_CONTENT_LENGTH);
  // For example, Content-Length 5000 with 3000 bytes read marks the body broken, unless
  // LengthPromisesBody says that a HEAD request or this status carries no body.
  if (announced && LengthPromisesBody(options.method == HttpMethod::kHead, static_cast<int>(status)) && body.size() < *announced) {
    broken = true;
  }
  // The empty result is discarded, so the function goes on to fill the outputs; readError stays 0
  // when the only problem is a short body.
  if (broken) fail(WinHttpFailure::kReadFailed, readError);

  bool headersRead = false;
  const std::string received = GbkFromWide(RawHeaders(request.get(), &headersRead));
  // Without readable headers the outputs keep failure 713 or their old values, and the page is
  // empty.
  if (!headersRead) return {};
  o.statusCode = static_cast<int>(status);
  if (!broken) {
    const std::string_view statusLine = std::string_view(received).substr(0, received.find("\r\n"));
    const size_t space = statusLine.find(' ');
    // "HTTP/1.1 200 OK" gives "200 OK", and a status line with no space gives an empty text.
    o.statusText = space == std::string_view::npos ? std::string() : std::string(statusLine.substr(space + 1));
    o.failure = WinHttpFailure::kNone;
  }
  o.receivedHeaders = WithSetCookieSpelled(received);
  // The callback lets pending window events through while the header lines are read.
  const ResponseHeaderFacts facts = ReadResponseHeaders(o.receivedHeaders, [] { ProcessPendingEvents(); });
  o.receivedCookies = facts.cookies;
  o.location = facts.location;
  o.sendCookies = options.sendCookies.value_or("");
  // The cookies sent are merged with those received only when the caller gave cookies and asked
  // for merging.
  if (options.sendCookies && options.mergeCookies) o.receivedCookies = MergeCookies(o.sendCookies, o.receivedCookies);
  o.responseBytes = body;

  // The page is decoded even after failure 713, from whatever part of the body arrived.
  const std::string page = DecodeDeclaredCharset(body, TextFromBytes(body));
  ProcessPendingEvents();
  return page;
}

}  // namespace yz
