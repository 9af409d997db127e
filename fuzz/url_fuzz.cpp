// UrlHost, UrlPort and UrlPath on arbitrary text: no crash, a port in range,
// a host without port or path, and a path that ends the address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "web/url.h"

using yz::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view url(reinterpret_cast<const char*>(data), size);
  const std::string host = yz::UrlHost(url);
  Check(host.find_first_of(":/?#") == std::string::npos);
  Check(host.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos);
  const int port = yz::UrlPort(url);
  Check(port >= 0 && port <= 65535);
  const std::string path = yz::UrlPath(url);
  Check(path.starts_with("/"));
  Check(url.ends_with(std::string_view(path).substr(1)));
  yz::UrlIsSecure(url);
  return 0;
}
