/*
 * Splits an address into host, port and path by plain text search. All three start from one helper
 * that finds the authority's byte range. Separate checks decide whether an address is downloadable
 * at all and, more strictly, whether it is secure.
 */
#include "web/url.h"

#include "base/text.h"

namespace yz {
namespace {

// Byte range of the authority: after "://" when the address has a scheme,
// up to the first "/", "?" or "#". Searching for the host name itself would
// find it inside the scheme ("s" in "https").
std::string_view Authority(std::string_view url, size_t* end = nullptr) {
  size_t begin = 0;
  const size_t scheme = url.find("://");
  if (scheme != std::string_view::npos && url.find_first_of("/?#") > scheme) begin = scheme + 3;
  const size_t stop = std::min(url.find_first_of("/?#", begin), url.size());
  if (end) *end = stop;
  return url.substr(begin, stop - begin);
}

}  // namespace

bool UrlIsSecure(std::string_view url) { return StartsWithIgnoringAsciiCase(url, "https://"); }

std::string UrlHost(std::string_view url) {
  const std::string_view authority = Authority(url);
  // The host stops at the first ":"; UrlPort reads the port after the last one.
  std::string host(authority.substr(0, authority.find(':')));
  for (char& c : host) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return host;
}

int UrlPort(std::string_view url) {
  const std::string_view authority = Authority(url);
  const size_t colon = authority.rfind(':');
  if (colon == std::string_view::npos || colon + 1 == authority.size()) return UrlIsSecure(url) ? 443 : 80;
  int port = 0;
  for (char c : authority.substr(colon + 1)) {
    if (c < '0' || c > '9') return 0;
    port = port * 10 + (c - '0');
    // Checking each digit keeps int from overflowing: "70000" returns 0 at its fifth digit.
    if (port > 65535) return 0;
  }
  return port;
}

std::string UrlPath(std::string_view url) {
  size_t end = 0;
  Authority(url, &end);
  const std::string_view rest = url.substr(end);
  std::string path = rest.starts_with('/') ? "" : "/";
  path += rest;
  return path;
}

std::optional<std::string> DownloadableAddress(std::string_view address) {
  address = Trim(address);
  const auto hasScheme = [&](std::string_view scheme) {
    return address.size() > scheme.size() && StartsWithIgnoringAsciiCase(address, scheme);
  };
  const size_t schemeLength = hasScheme("http://") ? 7 : hasScheme("https://") ? 8 : 0;
  if (schemeLength == 0) return std::nullopt;
  const char host = address[schemeLength];
  // The byte after the scheme must begin a host, not a path, port, query or fragment.
  if (host == '/' || host == ':' || host == '?' || host == '#') return std::nullopt;
  for (char c : address) {
    // Every byte up to 0x20 is refused, spaces and control characters alike; GBK bytes above 0x7F
    // pass.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return std::nullopt;
  }
  return std::string(address);
}

std::optional<std::string> SecureAddress(std::string_view address) {
  std::optional<std::string> downloadable = DownloadableAddress(address);
  if (!downloadable || !UrlIsSecure(*downloadable)) return std::nullopt;
  return downloadable;
}

}  // namespace yz
