/*
 * Thin helpers over WinHTTP calls that turn the API's pointer-and-length and flag results into
 * wide strings, std::optional or bool.
 */
#include "web/winhttp_calls_win.h"

#include "base/wide_win.h"

namespace yz {

std::optional<WinHttpAddress> CrackWinHttpAddress(std::string_view url) {
  const std::wstring wide = Wide(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // Lengths of -1 make WinHttpCrackUrl point each part into wide instead of copying it, so wide
  // must outlive the copies made below.
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = DWORD(-1);
  if (wide.empty() || !WinHttpCrackUrl(wide.c_str(), 0, 0, &parts)) return std::nullopt;
  // The parts point into the URL; the lengths say where each ends.
  WinHttpAddress address{.host = std::wstring(parts.lpszHostName, parts.dwHostNameLength),
                         .port = parts.nPort,
                         .object = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength),
                         .scheme = parts.nScheme};
  if (address.object.empty()) address.object = L"/";
  address.object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  return address;
}

bool AddWinHttpHeaders(HINTERNET request, const std::wstring& lines) {
  // No header lines returns true without calling WinHTTP.
  return lines.empty() || WinHttpAddRequestHeaders(request, lines.c_str(), static_cast<DWORD>(lines.size()),
                                                   WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE);
}

bool SendWinHttpRequest(HINTERNET request, std::string_view body) {
  const auto size = static_cast<DWORD>(body.size());
  // An empty body is sent as no data; otherwise the optional and total lengths are equal, so the
  // whole body goes with this one call.
  return WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                            size ? const_cast<char*>(body.data()) : WINHTTP_NO_REQUEST_DATA, size, size, 0);
}

std::optional<DWORD> WinHttpNumberHeader(HINTERNET request, DWORD query) {
  DWORD value = 0, size = sizeof value;
  // The NUMBER flag returns the header as a DWORD in value instead of text.
  if (!WinHttpQueryHeaders(request, query | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX, &value, &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace yz
